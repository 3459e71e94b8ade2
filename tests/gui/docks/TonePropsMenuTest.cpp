// The tone-duration popup: its buttons mirror the edit manager's duration
// actions, and the transcription view's context menu embeds it for selected
// tones in the quantised mode only.
#include "QuantAndInputScene.h"

#include "bars/TonePropsMenuWidget.h"
#include "buttons/ActionToolButton.h"
#include "settings/SoundSettings.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWidgetAction>

#include <gtest/gtest.h>

using quantandinputscene::PanelScene;

namespace {

// Ties a button of the popup, found by its object name, to the id under which the edit manager
// keeps the matching action.
struct Binding {
    const char* button;
    int action;
};

// The ids count upwards from the whole note while the note value halves: ActToneDur1 + 3 is
// buDur8, since 2 to the power of 3 is 8. The 32nd has an id of its own outside this run. A change
// in the order of these ids breaks the pairs.
const Binding kBindings[] = {
    { "buDur32", EditManager::ActToneDur32 },  { "buDur16", EditManager::ActToneDur1 + 4 },
    { "buDur8", EditManager::ActToneDur1 + 3 }, { "buDur4", EditManager::ActToneDur1 + 2 },
    { "buDur2", EditManager::ActToneDur1 + 1 }, { "buDur1", EditManager::ActToneDur1 },
    { "buDot", EditManager::ActToneDot },       { "buTriplet", EditManager::ActToneTriplet },
};

// Null if no child has both this name and this type, so callers assert on the result before they
// use it.
VezEdaviv::ActionToolButton* durationButton(TonePropsMenuWidget& popup, const char* name)
{
    return popup.findChild<VezEdaviv::ActionToolButton*>(QLatin1String(name));
}

// Runs the view's context menu and tells whether it embeds a duration popup
// (closed again at once).
bool contextMenuHasDurations(RecogView* view)
{
    bool found = false;
    bool menuSeen = false;
    // Declared after the two flags its handler writes by reference, so it is destroyed before
    // them.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A tick may come before the menu is up; it leaves everything as it is and the next one
        // looks again.
        if (!menu)
            return;
        menuSeen = true;
        for (QAction* a : menu->actions()) {
            auto* widgetAction = qobject_cast<QWidgetAction*>(a);
            if (widgetAction && qobject_cast<TonePropsMenuWidget*>(widgetAction->defaultWidget()))
                found = true;
        }
        // Closing the menu lets the blocked showContextMenu call below return.
        menu->close();
    });
    // Must run before the menu opens: the handler gets its turn only in the event loop that runs
    // while showContextMenu is busy.
    poll.start();
    view->showContextMenu();
    // A result of false alone could also mean that no menu opened at all; this tells the two
    // apart.
    EXPECT_TRUE(menuSeen);
    return found;
}

} // namespace

TEST(TonePropsMenu, ButtonsMirrorTheDurationActions)
{
    PanelScene s;
    ASSERT_TRUE(s.open(quantandinputscene::threeVoicesText()));
    TonePropsMenuWidget popup;
    EXPECT_EQ(popup.objectName(), QStringLiteral("TonePropsMenuWidget"));

    // Nothing selected: every button disabled.
    for (const Binding& b : kBindings) {
        VezEdaviv::ActionToolButton* button = durationButton(popup, b.button);
        ASSERT_TRUE(button) << b.button;
        // The pointers are compared, so a button has to hold the manager's own action and not one
        // that merely looks alike.
        EXPECT_EQ(button->action(), s.edit()->action(b.action)) << b.button;
        EXPECT_FALSE(button->keepAmpersand()) << b.button;
        EXPECT_FALSE(button->isEnabled()) << b.button;
    }
    // "&Halbe" without its mnemonic.
    EXPECT_EQ(s.edit()->action(EditManager::ActToneDur1 + 1)->text(), QStringLiteral("&Halbe"));
    EXPECT_EQ(durationButton(popup, "buDur2")->text(), QStringLiteral("Halbe"));

    // A quarter selected (voice 0, tone 0): enabled and checked as the
    // actions are.
    s.selectTones({ RecogSelTone(0, 0) });
    int checked = 0;
    for (const Binding& b : kBindings) {
        VezEdaviv::ActionToolButton* button = durationButton(popup, b.button);
        QAction* action = s.edit()->action(b.action);
        EXPECT_TRUE(action->isEnabled()) << b.button;
        EXPECT_EQ(button->isEnabled(), action->isEnabled()) << b.button;
        EXPECT_EQ(button->isCheckable(), action->isCheckable()) << b.button;
        EXPECT_EQ(button->isChecked(), action->isChecked()) << b.button;
        EXPECT_EQ(button->text(), QString(action->text()).remove(QLatin1Char('&'))) << b.button;
        checked += button->isChecked() ? 1 : 0;
    }
    // A plain quarter checks its duration alone, so neither the dot nor the triplet may add to the
    // count.
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(durationButton(popup, "buDur4")->isChecked());

    // A click sets the duration through the action: one step.
    RecogDoc* doc = s.view()->recogDoc();
    const int steps = PanelScene::steps(doc);
    QTest::mouseClick(durationButton(popup, "buDur8"), Qt::LeftButton);
    EXPECT_EQ(PanelScene::steps(doc), steps + 1);
    EXPECT_TRUE(durationButton(popup, "buDur8")->isChecked());
    EXPECT_FALSE(durationButton(popup, "buDur4")->isChecked());
}

TEST(TonePropsMenu, InTheContextMenuOfSelectedTonesInQuantisedModeOnly)
{
    PanelScene s;
    ASSERT_TRUE(s.open(quantandinputscene::threeVoicesText()));
    RecogView* view = s.view();
    // Both conditions are made sure of first, so that the refusals below can come only from the
    // selection or from the mode.
    ASSERT_TRUE(view->soundSettings().quantised);
    ASSERT_TRUE(view->canEdit());

    EXPECT_FALSE(contextMenuHasDurations(view)) << "no tones selected";
    s.selectTones({ RecogSelTone(0, 0), RecogSelTone(1, 0) });
    EXPECT_TRUE(contextMenuHasDurations(view));
    // Only the quantised flag differs from the call before, which did find the durations.
    SoundSettings settings = view->soundSettings();
    settings.quantised = false;
    view->setSoundSettings(settings);
    EXPECT_FALSE(contextMenuHasDurations(view)) << "unquantised mode";
}
