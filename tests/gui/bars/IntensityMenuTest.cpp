// The intensity popup bound to a transcription view: its rows per display
// mode, switched-off layers disabled but still showing their value, the
// extremes of each slider, and in the program the display manager's popup
// following the current view.

#include "ViewControlsScene.h"

#include "menus/IntensityMenu.h"
#include "managers/DisplayManager.h"
#include "slider/QSliderX.h"

#include <QAction>
#include <QLabel>

#include <gtest/gtest.h>

namespace intensitymenutest {

// A document and a view on it. The view is built from doc.get(), so doc has to be declared first;
// destruction runs in reverse, and the view goes before its document.
struct Bound
{
    std::unique_ptr<RecogDoc> doc = viewtest::makeDoc();
    std::unique_ptr<RecogView> view = viewtest::makeView(doc.get(), QSize(900, 600), false);
};

// Looks a label up by object name. The result is null if the menu has no such label, so callers
// have to pass a name that exists.
QLabel* label(IntensityMenu& menu, const char* name)
{
    return menu.findChild<QLabel*>(QLatin1String(name));
}

} // namespace intensitymenutest

// The same menu goes through all five modes, so a row hidden for one mode has to come back for a
// later one: the tone row is hidden in mode 0, shown in 1 and 2 and hidden again in 3.
TEST(IntensityMenu, RowsPerModeAndSwitchedOffLayers)
{
    intensitymenutest::Bound b;
    IntensityMenu menu;
    EXPECT_FALSE(menu.isEnabled());
    struct Rows
    {
        int mode;
        bool tones;
        const char* backgr;
    };
    const Rows rows[] = { { 0, false, "Tonteppich:" }, { 1, true, "Tonteppich:" }, { 2, true, "Tonteppich:" },
                          { 3, false, "Tonteppich:" }, { 4, false, "Spektrum:" } };
    for (const Rows& r : rows) {
        b.view->setDisplayMode(r.mode);
        // Bound after the mode is set, so the loop checks what setView() reads from the view, not
        // whether a bound menu hears of later changes.
        menu.setView(b.view.get());
        SCOPED_TRACE(r.mode);
        EXPECT_TRUE(menu.isEnabled());
        EXPECT_EQ(intensitymenutest::label(menu, "lbBackgr")->text(), QLatin1String(r.backgr));
        for (const char* name : { "icTones", "lbTones", "slTones", "hfTones" })
            EXPECT_EQ(!menu.findChild<QWidget*>(QLatin1String(name))->isHidden(), r.tones) << name;
        EXPECT_FALSE(menu.slider(RecogView::IntensBeat)->isHidden());
    }

    // A layer switched off: label and slider disabled, the value still shown.
    b.view->setDisplayMode(1);
    b.view->setIntensity(RecogView::IntensBeat, 0.6, false);
    // Edited as a local copy; the view sees nothing of it until setViewSettings().
    RecogViewSettings s = b.view->viewSettings();
    s.showBackgr = true;
    s.showBeat = false;
    s.showTones = true;
    b.view->setViewSettings(s);
    menu.setView(b.view.get());
    EXPECT_FALSE(menu.slider(RecogView::IntensBeat)->isEnabled());
    EXPECT_FALSE(intensitymenutest::label(menu, "lbBeat")->isEnabled());
    // The expected position comes from the view's own conversion, so the check is that 0.6
    // survives the switch-off, whatever the scale of the slider.
    EXPECT_EQ(menu.slider(RecogView::IntensBeat)->value(), RecogView::intensityToSlider(RecogView::IntensBeat, 0.6));
    EXPECT_TRUE(menu.slider(RecogView::IntensBackgr)->isEnabled());
    EXPECT_TRUE(menu.slider(RecogView::IntensTones)->isEnabled());
    menu.setView(nullptr);
    EXPECT_FALSE(menu.isEnabled());
}

TEST(IntensityMenu, SlidersReachTheExtremes)
{
    intensitymenutest::Bound b;
    RecogViewSettings s = b.view->viewSettings();
    // A disabled slider takes no keys, so all three layers have to be on before Home and End are
    // sent.
    s.showBackgr = s.showBeat = s.showTones = true;
    b.view->setViewSettings(s);
    IntensityMenu menu;
    menu.setView(b.view.get());
    menu.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    struct Case
    {
        int kind;
        double lowest;
        double highest;
    };
    const Case cases[] = { { RecogView::IntensBackgr, 0.1, 10000.0 }, { RecogView::IntensBeat, 0.2, 1.0 },
                           { RecogView::IntensTones, 0.0, 1.0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        VezEdaviv::QSliderX* slider = menu.slider(c.kind);
        EXPECT_EQ(slider->maximum(), 200);
        slider->setFocus();
        // Reset for each slider; otherwise the opacity restored by one case would still be there
        // when the next is checked.
        b.view->setMouseFadeOpacity(0.0);
        QTest::keyClick(slider, Qt::Key_Home);
        EXPECT_NEAR(b.view->intensity(c.kind), c.lowest, 1e-9);
        QTest::keyClick(slider, Qt::Key_End);
        EXPECT_NEAR(b.view->intensity(c.kind), c.highest, 1e-9);
        // Only the tone boxes' slider brings the faded overlays back at once.
        EXPECT_EQ(b.view->mouseFadeOpacity() == 1.0, c.kind == RecogView::IntensTones);
    }
    // A click in the middle of the groove sets the middle directly.
    VezEdaviv::QSliderX* beat = menu.slider(RecogView::IntensBeat);
    // The loop left this slider at its top end, so 0.6, the middle of 0.2 to 1.0, is reached by a
    // real jump. The tolerance of 0.03 allows for the pixel the click lands on.
    QTest::mouseClick(beat, Qt::LeftButton, Qt::NoModifier, beat->rect().center());
    EXPECT_NEAR(b.view->intensity(RecogView::IntensBeat), 0.6, 0.03);
}

TEST(IntensityMenu, FollowsTheCurrentViewInTheProgram)
{
    viewcontrolstest::ShellScene scene;
    RecogView* view = scene.view();
    ASSERT_NE(view, nullptr);
    DisplayManager* display = scene.gui->displayManager();
    // The test does not call setView(): the popup has to be bound to the scene's view already when
    // it is fetched.
    IntensityMenu* menu = display->intensityMenu();
    QAction* action = display->action(DisplayManager::ActIntensity);
    ASSERT_NE(action->menu(), nullptr);
    EXPECT_TRUE(menu->isEnabled());
    // Changed elsewhere (a drag in the view): the popup follows.
    view->setIntensity(RecogView::IntensBeat, 1.0, false);
    // 1.0 is the highest beat intensity and so corresponds to the last slider position, 200.
    EXPECT_EQ(menu->slider(RecogView::IntensBeat)->value(), 200);
    view->setDisplayMode(4);
    EXPECT_EQ(intensitymenutest::label(*menu, "lbBackgr")->text(), QStringLiteral("Spektrum:"));
    RecogViewSettings s = view->viewSettings();
    s.showBeat = false;
    view->setViewSettings(s);
    EXPECT_FALSE(menu->slider(RecogView::IntensBeat)->isEnabled());
    scene.gui->setWizardMode(true);
    // The view is still there, so it is the wizard mode that disables the popup.
    EXPECT_FALSE(menu->isEnabled());
}
