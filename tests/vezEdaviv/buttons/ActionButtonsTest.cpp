/*
 * Checks the four button classes that mirror a QAction: tool button, push button, check box and
 * switch. Binding copies the action's text, tips, icon and state into the button, later changes of
 * the action follow by its signals, and a click on the button triggers the action. Ignore flags
 * and the ampersand setting filter what is copied, and the bit values differ between the classes.
 * Much depends on order: flags set before setAction() protect the button's own values, and the
 * trigger flag counts only when the action is bound.
 */
#include "buttons/ActionButtonSync.h"
#include "buttons/ActionCheckBox.h"
#include "buttons/ActionPushButton.h"
#include "buttons/ActionSwitch.h"
#include "buttons/ActionToolButton.h"

#include <QAction>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One solid colour makes a single pixel enough to tell which icon a button shows.
QIcon colourIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(8, 8);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// The colour of the top left pixel of an icon: tells icons apart.
QRgb iconColour(const QIcon& icon)
{
    // 0 is fully transparent, so a missing icon cannot be mistaken for one of the opaque colours.
    if (icon.isNull())
        return 0;
    return icon.pixmap(8, 8).toImage().pixel(0, 0);
}

} // namespace

// Every ampersand is removed, not just the mnemonic one, and the blanks around it stay: "Tempo &&
// Takt" becomes "Tempo  Takt" with two blanks.
TEST(toolkit_forms_ActionButtons, AmpersandsGoWithoutKeepAmpersandOnEveryClass)
{
    struct Case {
        const char* actionText;
        bool keep;
        const char* shown;
    };
    const Case cases[] = {
        {"&Datei", false, "Datei"},
        {"Tempo && Takt", false, "Tempo  Takt"},
        {"&&", false, ""},
        {"&Datei", true, "&Datei"},
        {"Tempo && Takt", true, "Tempo && Takt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actionText);
        QAction action(QString::fromUtf8(c.actionText), nullptr);
        VezEdaviv::ActionToolButton tool(nullptr, &action);
        VezEdaviv::ActionPushButton push;
        VezEdaviv::ActionCheckBox box(nullptr, &action);
        VezEdaviv::ActionSwitch sw(nullptr, &action);
        push.setAction(&action);
        // The setting is changed after binding, so the setter itself has to fetch the action's
        // text again; no change of the action would do it.
        tool.setKeepAmpersand(c.keep);
        push.setKeepAmpersand(c.keep);
        box.setKeepAmpersand(c.keep);
        sw.setKeepAmpersand(c.keep);
        const QString shown = QString::fromUtf8(c.shown);
        EXPECT_EQ(tool.text(), shown);
        EXPECT_EQ(push.text(), shown);
        EXPECT_EQ(box.text(), shown);
        EXPECT_EQ(sw.text(), shown);
    }
}

TEST(toolkit_forms_ActionButtons, IconBitKeepsTheShownIconAndClearingItCopiesTheCurrentOne)
{
    QAction action(colourIcon(Qt::red), QStringLiteral("Spielen"), nullptr);
    VezEdaviv::ActionToolButton button(nullptr, &action);
    EXPECT_EQ(iconColour(button.icon()), QColor(Qt::red).rgb());

    // The flag freezes the icon at red while the text still follows the action.
    button.setIgnoreFlags(VezEdaviv::ActionIgnoreIcon);
    action.setIcon(colourIcon(Qt::green));
    action.setText(QStringLiteral("Stopp"));
    EXPECT_EQ(iconColour(button.icon()), QColor(Qt::red).rgb());
    EXPECT_EQ(button.text(), QStringLiteral("Stopp"));

    // The action does not change here, so the green icon can only come from setIgnoreFlags()
    // copying the action's present values.
    button.setIgnoreFlags(0);
    EXPECT_EQ(iconColour(button.icon()), QColor(Qt::green).rgb());
}

TEST(toolkit_forms_ActionButtons, ChangesArriveThroughChanged)
{
    QAction action(QStringLiteral("Metronom"), nullptr);
    VezEdaviv::ActionToolButton tool(nullptr, &action);
    VezEdaviv::ActionPushButton push;
    push.setAction(&action);
    VezEdaviv::ActionCheckBox box(nullptr, &action);
    VezEdaviv::ActionSwitch sw(nullptr, &action);

    action.setText(QStringLiteral("Klick"));
    action.setIcon(colourIcon(Qt::blue));
    action.setStatusTip(QStringLiteral("status"));
    action.setToolTip(QStringLiteral("tip"));
    action.setEnabled(false);
    // Checkable has to come before checked, since an action that is not checkable does not count
    // as checked.
    action.setCheckable(true);
    action.setChecked(true);
    const QList<QAbstractButton*> buttons = {&tool, &push, &box, &sw};
    for (QAbstractButton* b : buttons) {
        SCOPED_TRACE(b->metaObject()->className());
        EXPECT_EQ(b->text(), QStringLiteral("Klick"));
        EXPECT_EQ(iconColour(b->icon()), QColor(Qt::blue).rgb());
        EXPECT_EQ(b->statusTip(), QStringLiteral("status"));
        EXPECT_EQ(b->toolTip(), QStringLiteral("tip"));
        EXPECT_FALSE(b->isEnabled());
        EXPECT_TRUE(b->isChecked());
    }
    // Qt's tool and push buttons are not checkable by themselves, so this property must have come
    // from the action.
    EXPECT_TRUE(tool.isCheckable());
    EXPECT_TRUE(push.isCheckable());
    action.setChecked(false);
    for (QAbstractButton* b : buttons)
        EXPECT_FALSE(b->isChecked()) << b->metaObject()->className();
}

TEST(toolkit_forms_ActionButtons, EachClassLeavesAloneWhatItsIgnoreBitsName)
{
    // Bit table per class: which bit guards text, status tip, tool tip, icon
    // (0: the class has no bit for it and always mirrors).
    QAction action(colourIcon(Qt::blue), QStringLiteral("action"), nullptr);
    action.setStatusTip(QStringLiteral("action status"));
    action.setToolTip(QStringLiteral("action tip"));

    // Gives a button values that differ from the action's in each property, so that a look at the
    // button tells which ones the binding replaced.
    auto prepare = [](QAbstractButton* b) {
        b->setText(QStringLiteral("own"));
        b->setStatusTip(QStringLiteral("own status"));
        b->setToolTip(QStringLiteral("own tip"));
        b->setIcon(colourIcon(Qt::red));
    };
    struct Bits {
        int text, status, tip, icon;
    };
    // Expects the button's own value where the flag bit is set and the action's value elsewhere.
    // Flag 0x02, for example, keeps the icon of the tool and push buttons but the status tip of
    // the check box and the switch.
    auto check = [&](QAbstractButton* b, const Bits& bits, int flags) {
        SCOPED_TRACE(testing::Message() << b->metaObject()->className() << " flags " << flags);
        EXPECT_EQ(b->text(), (flags & bits.text) ? QStringLiteral("own") : QStringLiteral("action"));
        EXPECT_EQ(b->statusTip(), (flags & bits.status) ? QStringLiteral("own status") : QStringLiteral("action status"));
        EXPECT_EQ(b->toolTip(), (flags & bits.tip) ? QStringLiteral("own tip") : QStringLiteral("action tip"));
        const bool ownIcon = bits.icon && (flags & bits.icon);
        EXPECT_EQ(iconColour(b->icon()), QColor(ownIcon ? Qt::red : Qt::blue).rgb());
    };
    for (int flags : {0x01, 0x02, 0x04, 0x08, 0x0f}) {
        // New buttons for each flag value, because binding overwrites the prepared values.
        VezEdaviv::ActionToolButton tool;
        VezEdaviv::ActionPushButton push;
        VezEdaviv::ActionCheckBox box;
        VezEdaviv::ActionSwitch sw;
        // The list type is spelled out because the four pointers have different types and none
        // could be deduced.
        for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{&tool, &push, &box, &sw})
            prepare(b);
        // The flags precede setAction(): binding copies at once, and a flag set later would find
        // the button's own values already gone.
        tool.setIgnoreFlags(flags);
        push.setIgnoreFlags(flags);
        box.setIgnoreFlags(flags);
        sw.setIgnoreFlags(flags);
        tool.setAction(&action);
        push.setAction(&action);
        box.setAction(&action);
        sw.setAction(&action);
        check(&tool, {1, 4, 8, 2}, flags);
        check(&push, {1, 4, 8, 2}, flags);
        // With 0x08 the check box keeps nothing of its own, as none of its bits match; for the
        // switch the same flag guards the icon.
        check(&box, {1, 2, 4, 0}, flags); // the check box always shows the icon
        check(&sw, {1, 2, 4, 8}, flags);
    }
}

TEST(toolkit_forms_ActionButtons, ToolButtonReboundWithTheTriggerBitMirrorsButDoesNotTrigger)
{
    QAction action(QStringLiteral("Aufnahme"), nullptr);
    QSignalSpy triggered(&action, &QAction::triggered);
    VezEdaviv::ActionToolButton tool(nullptr, &action);
    VezEdaviv::ActionPushButton push;
    push.setAction(&action);
    tool.show();
    push.show();
    QTest::mouseClick(&tool, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);

    // The bit alone changes nothing until the action is bound again.
    tool.setIgnoreFlags(VezEdaviv::ActionIgnoreTrigger);
    QTest::mouseClick(&tool, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 2);

    // Binding again drops that connection and, with the bit set, makes no new one for triggering;
    // the count stays at 2 while text changes still arrive.
    tool.setAction(&action);
    push.setIgnoreFlags(VezEdaviv::ActionIgnoreTrigger);
    // The push button gets the same bit and the same new binding, yet its click still triggers:
    // the bit has an effect on the tool button only.
    push.setAction(&action);
    QTest::mouseClick(&tool, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 2);
    action.setText(QStringLiteral("Aufnahme läuft"));
    EXPECT_EQ(tool.text(), QStringLiteral("Aufnahme läuft"));
    QTest::mouseClick(&push, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 3);
}

// A connection left over from an earlier binding would trigger the checkable action twice per
// click and so toggle it back; the count and the changed state below both catch that.
TEST(toolkit_forms_ActionButtons, AnActionBoundTwiceTriggersOncePerClickAndMirrorsOncePerChange)
{
    QAction action(QStringLiteral("Schleife"), nullptr);
    action.setCheckable(true);
    QSignalSpy triggered(&action, &QAction::triggered);
    VezEdaviv::ActionToolButton tool(nullptr, &action);
    tool.setAction(&action);
    tool.setAction(&action);
    VezEdaviv::ActionPushButton push;
    push.setAction(&action);
    push.setAction(&action);
    VezEdaviv::ActionCheckBox box(nullptr, &action);
    box.setAction(&action);
    VezEdaviv::ActionSwitch sw(nullptr, &action);
    sw.setAction(&action);
    sw.setCheckbox(false); // switch mode: its own click handling
    const QList<QAbstractButton*> buttons = {&tool, &push, &box, &sw};
    for (QAbstractButton* b : buttons)
        b->show();

    int expected = 0;
    for (QAbstractButton* b : buttons) {
        SCOPED_TRACE(b->metaObject()->className());
        const bool before = action.isChecked();
        // Each button in turn toggles the one shared action. The count grows from 1 to 4, and
        // after each click all four buttons have to show the new state.
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
        ++expected;
        EXPECT_EQ(triggered.count(), expected);
        EXPECT_NE(action.isChecked(), before);
        for (QAbstractButton* other : buttons)
            EXPECT_EQ(other->isChecked(), action.isChecked()) << other->metaObject()->className();
    }
}

// Unbinding keeps what the button last showed: the text stays "Zoom" when the action is renamed,
// and a click no longer reaches the action.
TEST(toolkit_forms_ActionButtons, ANullActionOnlyDisconnects)
{
    QAction action(QStringLiteral("Zoom"), nullptr);
    QSignalSpy triggered(&action, &QAction::triggered);
    VezEdaviv::ActionToolButton tool(nullptr, &action);
    tool.setAction(nullptr);
    EXPECT_EQ(tool.text(), QStringLiteral("Zoom"));
    action.setText(QStringLiteral("Lupe"));
    EXPECT_EQ(tool.text(), QStringLiteral("Zoom"));
    tool.click();
    EXPECT_EQ(triggered.count(), 0);
    EXPECT_EQ(tool.action(), nullptr);
}
