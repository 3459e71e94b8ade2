/*
 * Exercises several small widgets and the menu walker by setting values, sending synthetic mouse
 * and key input, and reading back text, signals and active menu entries. The focus test builds a
 * real dialog, because the reported reason depends on which widget takes the focus, and it needs a
 * display that activates windows. The menu tests build a menu, hand the walker a byte path and
 * then run the event loop, since the walk takes effect through events delivered later. The last
 * test deletes the menu in the middle of a walk to check that the walker notices.
 */
#include "small/MenuSelector.h"
#include "small/QSliderComboBox.h"
#include "small/QTempLineEdit.h"
#include "small/TransposeListWidget.h"
#include "small/VolPanSlider.h"
#include "small/mySpinBox.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(toolkit_forms_SmallClasses, SliderComboSpinBoxListAndSlider)
{
    VezEdaviv::QSliderComboBox combo;
    for (int value : {0, 250}) {
        combo.setValue(value);
        EXPECT_EQ(combo.currentText(), QString::number(value) + QStringLiteral(" ms"));
    }

    VezEdaviv::mySpinBox spin;
    spin.setValue(42);
    // The line edit inside the spin box is found as its child. Text is selected first, so that the
    // later check for no selection proves something.
    spin.findChild<QLineEdit*>()->selectAll();
    ASSERT_TRUE(spin.findChild<QLineEdit*>()->hasSelectedText());
    spin.deselectText();
    EXPECT_FALSE(spin.findChild<QLineEdit*>()->hasSelectedText());

    VezEdaviv::TransposeListWidget list;
    QAction action(nullptr);
    // Passing the list to the constructor appends the item and gives the list ownership, so
    // nothing is deleted here.
    auto* up = new QListWidgetItem(QStringLiteral("+2"), &list);
    up->setData(Qt::UserRole, 2);
    auto* down = new QListWidgetItem(QStringLiteral("-3"), &list);
    down->setData(Qt::UserRole, -3);
    list.setCurrentItem(down); // no action yet: nothing
    EXPECT_FALSE(action.data().isValid());
    list.setAction(&action);
    // The current item must really change, here from "-3" to "+2": setting the same item again
    // would emit no change signal and the action would stay empty.
    list.setCurrentItem(up);
    EXPECT_EQ(action.data().toInt(), 2);
    // A null current item, as when the selection vanishes, must leave the last value in the
    // action: it stays 2.
    list.onCurItemChanged(nullptr, up);
    EXPECT_EQ(action.data().toInt(), 2);

    VezEdaviv::VolPanSlider slider;
    // Set by name on purpose: if the property were not declared, setProperty would only create a
    // dynamic one and the getter below would not return 6.
    slider.setProperty("numAreas", 6);
    slider.setProperty("colorTriangle", QColor(Qt::blue));
    EXPECT_EQ(slider.numAreas(), 6);
    EXPECT_EQ(slider.colorTriangle(), QColor(Qt::blue));
    slider.resize(120, 30);
    slider.show();
    EXPECT_FALSE(slider.grab().isNull());
    QSignalSpy doubleClicked(&slider, &VezEdaviv::VolPanSlider::doubleClicked);
    QTest::mouseDClick(&slider, Qt::LeftButton);
    EXPECT_EQ(doubleClicked.count(), 1);
}

TEST(toolkit_forms_SmallClasses, TempLineEditReportsTheFocusLossOnce)
{
    struct Case {
        QDialogButtonBox::StandardButton to; // NoButton: a plain line edit
        int reason;
    };
    // The focus going to Cancel is reported as 8, to Ok as 4, and to a widget that is no dialog
    // button as 0.
    const Case cases[] = {{QDialogButtonBox::Cancel, 8}, {QDialogButtonBox::Ok, 4}, {QDialogButtonBox::NoButton, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        // Created without a parent: the layout hands these widgets to the dialog, which deletes
        // them at the end of the loop round.
        auto* edit = new VezEdaviv::QTempLineEdit;
        auto* other = new QLineEdit;
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        layout->addWidget(edit);
        layout->addWidget(other);
        layout->addWidget(buttons);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // The skip returns from the whole test, so the remaining cases are not run either.
        if (!QTest::qWaitForWindowActive(&dialog, 1000))
            GTEST_SKIP() << "this display activates no windows (no window manager)";
        edit->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 20000));

        QSignalSpy lost(edit, &VezEdaviv::QTempLineEdit::focusLost);
        // Connected only once the edit has the focus; otherwise gaining it would already reach the
        // slot.
        QObject::connect(qApp, &QApplication::focusChanged, edit, &VezEdaviv::QTempLineEdit::onFocusChanged);
        // The cast gives both branches one type, as a QLineEdit pointer and a QPushButton pointer
        // have no common one.
        QWidget* target = c.to == QDialogButtonBox::NoButton ? static_cast<QWidget*>(other) : buttons->button(c.to);
        target->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return target->hasFocus(); }, 20000));
        ASSERT_EQ(lost.count(), 1);
        EXPECT_EQ(lost.at(0).at(0).toInt(), c.reason);
        // Later focus changes say nothing more: the slot disconnected itself.
        edit->setFocus();
        other->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(lost.count(), 1);
    }
}

TEST(toolkit_forms_SmallClasses, TempLineEditEscape)
{
    VezEdaviv::QTempLineEdit edit;
    QSignalSpy escape(&edit, &VezEdaviv::QTempLineEdit::escapePressed);
    // The key goes straight to the widget, so the edit needs neither to be shown nor to have the
    // focus.
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_EQ(escape.count(), 1);
}

namespace {

// A menu of four entries (a separator after the first) whose second entry
// has a submenu of two.
struct SmallClassesTestMenu {
    // The submenu is created by this menu and goes with it, so sub must not be deleted or used
    // after the struct is gone.
    QMenu menu;
    QMenu* sub = nullptr;
    SmallClassesTestMenu()
    {
        menu.addAction(QStringLiteral("Eins"));
        menu.addSeparator();
        sub = menu.addMenu(QStringLiteral("Zwei"));
        sub->addAction(QStringLiteral("Zwei-Eins"));
        sub->addAction(QStringLiteral("Zwei-Zwei"));
        menu.addAction(QStringLiteral("Drei"));
        menu.addAction(QStringLiteral("Vier"));
    }
    // Counts from 0 and leaves separators out: entry(2) is "Drei", while actions().at(2) would be
    // "Zwei". Valid for 0 to 3.
    QAction* entry(int i) const
    {
        QList<QAction*> entries;
        for (QAction* a : menu.actions())
            if (!a->isSeparator())
                entries << a;
        return entries.at(i);
    }
};

void menuSelectorTestRun(QWidget* menu, const QByteArray& path)
{
    VezEdaviv::MenuSelector selector(menu, path);
    // Called by name and in the same thread, so it runs at once. The loop after it gives about 100
    // ms for events that are still queued or timed.
    QMetaObject::invokeMethod(&selector, "select");
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(10);
    }
}

} // namespace

TEST(toolkit_forms_SmallClasses, MenuSelectorWalksARealMenu)
{
    {
        SmallClassesTestMenu m;
        m.menu.popup(QPoint(10, 10));
        // The 2 must lead to the third entry, "Drei", which shows that the separator is not
        // counted.
        menuSelectorTestRun(&m.menu, QByteArray("\x02\xff", 2));
        EXPECT_EQ(m.menu.activeAction(), m.entry(2));
        EXPECT_FALSE(m.sub->isVisible());
        m.menu.close();
    }
    {
        SmallClassesTestMenu m;
        m.menu.popup(QPoint(10, 10));
        // The length is given because the path holds a zero byte, at which a plain C string would
        // end. 1 opens "Zwei", then 0 picks "Zwei-Eins" in its submenu.
        menuSelectorTestRun(&m.menu, QByteArray("\x01\x00\xff", 3));
        EXPECT_EQ(m.menu.activeAction(), m.entry(1));
        EXPECT_TRUE(m.sub->isVisible());
        EXPECT_EQ(m.sub->activeAction(), m.sub->actions().at(0));
        m.sub->close();
        m.menu.close();
    }
}

TEST(toolkit_forms_SmallClasses, MenuSelectorStopsWhenItsMenuGoesDuringAWait)
{
    auto* menu = new QMenu;
    menu->addAction(QStringLiteral("Eins"));
    QPointer<QMenu> guard(menu);
    // The menu is never shown and is deleted during the wait: the walk ends
    // there, without keys posted to the destroyed menu.
    QTimer::singleShot(30, qApp, [menu] { delete menu; });
    VezEdaviv::MenuSelector selector(menu, QByteArray("\x00\xff", 2));
    // The call must return only after the 30 ms timer has run, since the guard is checked right
    // after it: the walk therefore processes events while it waits.
    QMetaObject::invokeMethod(&selector, "select");
    EXPECT_TRUE(guard.isNull());
    QCoreApplication::processEvents();
}
