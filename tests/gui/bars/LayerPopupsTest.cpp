// The layer popups of the transcription view, opened from the menus of the
// view's display actions: which are usable in which display mode, for which
// recognition method and with the tone boxes on or off; every control
// writing exactly its field of the view's settings; the intensity sliders'
// extremes; the harmony notation as an undo step; the voice selector.

#include "../views/ViewTestDoc.h"

#include "menus/ShowBackgrMenu.h"
#include "menus/ShowBeatMenu.h"
#include "menus/ShowHarmoniesMenu.h"
#include "menus/ShowTonesMenu.h"
#include "menus/ShowVoicesMenu.h"
#include "bars/VoiceSelWidget.h"
#include "buttons/Switch.h"
#include "edit/RecogEditor.h"
#include "slider/QSliderX.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

namespace layerpopupstest {

// A document with three voices and a view on it, plus access to the popups the view owns or hands
// out by action id. Members are initialised in declaration order, not in the order of the
// initialiser list, so doc has to stay declared before view, whose initialiser uses doc.get(). On
// destruction the view goes first.
struct Bound
{
    // The method is handed on to the document. The default of 5 leaves the background controls
    // usable that are disabled for method 3.
    explicit Bound(int method = 5)
        : doc(viewtest::makeDoc(viewtest::threeVoices(), method))
        , view(viewtest::makeView(doc.get(), QSize(900, 600)))
    {
    }
    QWidget* popup(int id) const { return view->layerPopup(id); }
    // Needs the popup's id as well as the name, because names such as grpMain occur in several
    // popups. The result is null if that popup has no child of type T with the name.
    template <typename T>
    T* control(int id, const char* name) const
    {
        return popup(id)->findChild<T*>(QLatin1String(name));
    }
    // Opens the action's menu, which shows the popup.
    QWidget* open(int id) const
    {
        QMenu* menu = view->action(id)->menu();
        // EXPECT instead of ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns a pointer.
        EXPECT_NE(menu, nullptr);
        // popup() returns at once, whereas exec() would block the test in its own event loop. The
        // wait that follows lets the window appear before the caller sends clicks or keys.
        menu->popup(QPoint(10, 10));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        EXPECT_TRUE(popup(id)->isVisible());
        return popup(id);
    }
    // Hides the menus of all display actions, whichever was opened, so the next case starts with
    // none open. This relies on every one of these actions having a menu.
    void closeMenus() const
    {
        for (int id = 0; id < RecogView::ActionCount; ++id)
            view->action(id)->menu()->hide();
    }

    std::unique_ptr<RecogDoc> doc;
    std::unique_ptr<RecogView> view;
};

// Settings in which every switch of the popups can change.
RecogViewSettings baseline(RecogViewSettings s)
{
    // Works on a copy passed by value; fields not set here keep the view's current value.
    s.showBackgr = s.showBeat = s.showTones = s.showHarmonies = true;
    // The legend switch can be used only while the colours are on, so both start as true.
    s.backgrColors = true;
    s.colorLegend = true;
    s.rawTones = s.onsets = false;
    s.barNumbers = s.barLines = s.beatLines = true;
    s.beatsAlwaysEditable = false;
    s.blobs = true;
    s.onlyOnMouseMove = false;
    // The default selection is in neither of the modes set by rbSingle and rbCustom, so a click on
    // either makes a change.
    s.voiceSel = VoiceSel();
    return s;
}

// A click on the button's indicator (a wide button's middle may lie beyond
// its text and take no click).
void clickButton(QAbstractButton* button)
{
    // A failing ASSERT leaves just this helper; the calling test goes on with the failure
    // recorded.
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
}

// Space toggles a checkable group box that has the focus. This avoids having to work out where the
// current style draws the check box in the title.
void toggleGroup(QGroupBox* group)
{
    group->setFocus();
    QTest::keyClick(group, Qt::Key_Space);
}

} // namespace layerpopupstest

TEST(LayerPopups, DisabledWithoutAView)
{
    ShowBackgrMenu backgr;
    ShowBeatMenu beat;
    ShowTonesMenu tones;
    ShowVoicesMenu voices;
    ShowHarmoniesMenu harmonies;
    // The element type is spelled out because a braced list of pointers to five different classes
    // has no common type to deduce.
    for (QWidget* w : std::initializer_list<QWidget*>{ &backgr, &beat, &tones, &voices, &harmonies })
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    layerpopupstest::Bound b;
    backgr.setView(b.view.get());
    EXPECT_TRUE(backgr.isEnabled());
    // b is declared after the popups and is therefore destroyed before them, so this also leaves
    // backgr without a view that is about to go.
    backgr.setView(nullptr);
    EXPECT_FALSE(backgr.isEnabled());
}

// Runs through 20 combinations: two methods, five modes, tones off and on. The view and its popups
// are kept for all ten passes of a method, so the popups have to follow the view in both
// directions, for example usable in mode 2 and disabled again in mode 3.
TEST(LayerPopups, UsableByModeTonesAndMethod)
{
    for (int method : { 3, 5 }) {
        layerpopupstest::Bound b(method);
        for (int mode = 0; mode <= 4; ++mode) {
            for (bool tonesOn : { false, true }) {
                SCOPED_TRACE(testing::Message() << "method " << method << " mode " << mode << " tones " << tonesOn);
                b.view->setDisplayMode(mode);
                RecogViewSettings s = layerpopupstest::baseline(b.view->viewSettings());
                s.showTones = tonesOn;
                // Tying the colours to the opposite of the tones covers both states of the legend
                // switch without a fourth loop.
                s.backgrColors = !tonesOn; // the legend switch follows the colours
                b.view->setViewSettings(s);
                // Modes 1 and 2 are the ones in which the tone, voice and harmony popups can be
                // used.
                const bool recog = mode == 1 || mode == 2;
                EXPECT_TRUE(b.popup(RecogView::ActShowBackgr)->isEnabled());
                EXPECT_TRUE(b.popup(RecogView::ActShowBeat)->isEnabled());
                EXPECT_EQ(b.popup(RecogView::ActShowTones)->isEnabled(), recog);
                // The voice filter acts on the tone boxes, so it needs them switched on in
                // addition to a suitable mode.
                EXPECT_EQ(b.popup(RecogView::ActShowVoices)->isEnabled(), recog && tonesOn);
                EXPECT_EQ(b.popup(RecogView::ActShowHarmonies)->isEnabled(), recog);
                auto* grp = b.control<QGroupBox>(RecogView::ActShowBackgr, "grpMain");
                EXPECT_EQ(grp->title(), mode == 4 ? QStringLiteral("Spektrum") : QStringLiteral("Tonteppich"));
                EXPECT_EQ(b.control<QWidget>(RecogView::ActShowBackgr, "wiCarpet")->isHidden(), mode == 4);
                // Of the two methods tried, 5 reaches the limit of 4 and 3 does not, so the three
                // controls are disabled for method 3 in every mode.
                for (const char* name : { "rbGray", "rbColors", "chkRawTones" })
                    EXPECT_EQ(b.control<QWidget>(RecogView::ActShowBackgr, name)->isEnabled(), method >= 4) << name;
                EXPECT_TRUE(b.control<QWidget>(RecogView::ActShowBackgr, "chkOnsets")->isEnabled());
                // Switched off but still showing its value.
                auto* legend = b.control<VezEdaviv::Switch>(RecogView::ActShowBackgr, "chkColLegend");
                // This depends on the colour setting alone. With method 3 the colour buttons are
                // disabled, yet the legend switch stays usable while the colours are on.
                EXPECT_EQ(legend->isEnabled(), !tonesOn);
                EXPECT_TRUE(legend->isChecked());
                EXPECT_EQ(b.control<QRadioButton>(RecogView::ActShowBackgr, "rbColors")->isChecked(), !tonesOn);
                // The actions show what the popups show.
                EXPECT_EQ(b.view->action(RecogView::ActShowTones)->isVisible(), recog);
            }
        }
    }
}

// Each row starts from the baseline, applies prepare, operates one control and compares the
// complete settings with the state before plus expect. Comparing all fields also catches a control
// that writes a second field by mistake. For rbSingle, voiceSel.mode becomes CursorVoice, one
// change is announced and the overlay opacity goes from 0 to 1.
TEST(LayerPopups, EachControlWritesItsField)
{
    using Change = std::function<void(RecogViewSettings&)>;
    // How the control is operated: a group box by the space key, a button by a mouse click.
    enum How { Group, Click };
    struct Row
    {
        int popup;
        const char* name;
        How how;
        // Needed where the baseline already is what the control would set. rbColors starts out
        // checked, and clicking a checked radio button changes nothing, so its row switches the
        // colours off first.
        Change prepare; // from the baseline
        Change expect;  // what the control changes
        bool fade;      // the faded overlays show at once
    };
    const Change none = [](RecogViewSettings&) {};
    const Row rows[] = {
        { RecogView::ActShowBackgr, "grpMain", Group, none, [](RecogViewSettings& s) { s.showBackgr = false; }, false },
        { RecogView::ActShowBackgr, "rbGray", Click, none, [](RecogViewSettings& s) { s.backgrColors = false; }, false },
        { RecogView::ActShowBackgr, "rbColors", Click, [](RecogViewSettings& s) { s.backgrColors = false; },
          [](RecogViewSettings& s) { s.backgrColors = true; }, false },
        { RecogView::ActShowBackgr, "chkColLegend", Click, none, [](RecogViewSettings& s) { s.colorLegend = false; }, false },
        { RecogView::ActShowBackgr, "chkRawTones", Click, none, [](RecogViewSettings& s) { s.rawTones = true; }, false },
        { RecogView::ActShowBackgr, "chkOnsets", Click, none, [](RecogViewSettings& s) { s.onsets = true; }, false },
        { RecogView::ActShowBeat, "grpMain", Group, none, [](RecogViewSettings& s) { s.showBeat = false; }, false },
        { RecogView::ActShowBeat, "chkBarNumbers", Click, none, [](RecogViewSettings& s) { s.barNumbers = false; }, false },
        { RecogView::ActShowBeat, "chkBarLines", Click, none, [](RecogViewSettings& s) { s.barLines = false; }, false },
        { RecogView::ActShowBeat, "chkBeatLines", Click, none, [](RecogViewSettings& s) { s.beatLines = false; }, false },
        { RecogView::ActShowBeat, "chkAlways", Click, none,
          [](RecogViewSettings& s) { s.beatsAlwaysEditable = true; }, false },
        { RecogView::ActShowTones, "grpMain", Group, none, [](RecogViewSettings& s) { s.showTones = false; }, true },
        { RecogView::ActShowTones, "chkOnlyMouseMove", Click, none,
          [](RecogViewSettings& s) { s.onlyOnMouseMove = true; }, false },
        { RecogView::ActShowTones, "chkBlobs", Click, none, [](RecogViewSettings& s) { s.blobs = false; }, false },
        { RecogView::ActShowVoices, "rbSingle", Click, none,
          [](RecogViewSettings& s) { s.voiceSel.mode = VoiceSel::CursorVoice; }, true },
        { RecogView::ActShowVoices, "rbCustom", Click, none,
          [](RecogViewSettings& s) { s.voiceSel.mode = VoiceSel::Custom; }, true },
        { RecogView::ActShowVoices, "rbAll", Click, [](RecogViewSettings& s) { s.voiceSel.mode = VoiceSel::Custom; },
          [](RecogViewSettings& s) { s.voiceSel.mode = VoiceSel::All; }, true },
        { RecogView::ActShowHarmonies, "grpMain", Group, none,
          [](RecogViewSettings& s) { s.showHarmonies = false; }, false },
    };
    layerpopupstest::Bound b;
    b.view->setDisplayMode(1);
    int announced = 0;
    QObject::connect(b.view.get(), &RecogView::si_viewSettingsChanged, [&announced] { ++announced; });
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.popup << " " << r.name);
        // Starting from the baseline again undoes what the previous row changed, so the rows do
        // not depend on their order.
        RecogViewSettings before = layerpopupstest::baseline(b.view->viewSettings());
        r.prepare(before);
        b.view->setViewSettings(before);
        // Starting at 0 means that an opacity of 1.0 further down was set by an action of this
        // row.
        b.view->setMouseFadeOpacity(0.0);
        QWidget* popup = b.open(r.popup);
        // Cleared after the settings are applied and the popup is open, so that signals from the
        // preparation are not counted.
        announced = 0;
        if (r.how == Group) {
            layerpopupstest::toggleGroup(popup->findChild<QGroupBox*>(QLatin1String(r.name)));
        } else {
            auto* button = popup->findChild<QAbstractButton*>(QLatin1String(r.name));
            ASSERT_TRUE(button && button->isEnabled());
            layerpopupstest::clickButton(button);
        }
        RecogViewSettings expected = before;
        r.expect(expected);
        // Guards the table itself: if expect changed nothing, a control without any effect would
        // pass the comparison below.
        ASSERT_NE(expected, before);
        EXPECT_EQ(b.view->viewSettings(), expected);
        // Exactly one announcement. Choosing a radio button also unchecks its neighbour, and a
        // handler reacting to both toggles would announce twice.
        EXPECT_EQ(announced, 1);
        // Checked in both directions: rows with fade set to false must leave the overlays faded.
        EXPECT_EQ(b.view->mouseFadeOpacity() == 1.0, r.fade);
        // The popup shows the new state (bound again by the view).
        if (r.how == Group)
            EXPECT_FALSE(popup->findChild<QGroupBox*>(QLatin1String(r.name))->isChecked());
        b.closeMenus();
    }
}

TEST(LayerPopups, IntensitySlidersReachTheExtremes)
{
    layerpopupstest::Bound b;
    b.view->setDisplayMode(1);
    // Switches every layer on, since the slider of a disabled layer would not take the keys.
    b.view->setViewSettings(layerpopupstest::baseline(b.view->viewSettings()));
    struct Case
    {
        int popup;
        int kind;
        double lowest;
        double highest;
        bool fade;
    };
    const Case cases[] = { { RecogView::ActShowBackgr, RecogView::IntensBackgr, 0.1, 10000.0, false },
                           { RecogView::ActShowBeat, RecogView::IntensBeat, 0.2, 1.0, false },
                           { RecogView::ActShowTones, RecogView::IntensTones, 0.0, 1.0, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        QWidget* popup = b.open(c.popup);
        auto* slider = popup->findChild<VezEdaviv::QSliderX*>(QStringLiteral("slIntens"));
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->maximum(), 200);
        // Set again for each popup, so the check after the two keys sees the effect of this slider
        // alone.
        b.view->setMouseFadeOpacity(0.0);
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Home);
        EXPECT_NEAR(b.view->intensity(c.kind), c.lowest, 1e-9);
        QTest::keyClick(slider, Qt::Key_End);
        EXPECT_NEAR(b.view->intensity(c.kind), c.highest, 1e-9);
        EXPECT_EQ(b.view->mouseFadeOpacity() == 1.0, c.fade);
        // Set elsewhere, shown here.
        b.view->setIntensity(c.kind, c.lowest, false);
        // End left the slider at 200, and the lowest intensity belongs to position 0, so the popup
        // must have followed the change made in the view.
        EXPECT_EQ(slider->value(), 0);
        b.closeMenus();
    }
}

// Clicks through both pairs of notation buttons and counts the editor's steps. If the document
// starts as international and simple, rbInternat adds no step, rbGerman adds the first and
// rbCorrect the second; going back to the starting index restores international and simple.
TEST(LayerPopups, HarmonyNotationIsAnUndoStep)
{
    layerpopupstest::Bound b;
    b.view->setDisplayMode(2);
    QWidget* popup = b.open(RecogView::ActShowHarmonies);
    RecogEditor* editor = b.doc->editor();
    // A copy, not a reference, because the document's own settings change below and are compared
    // with these at the end.
    const RecogHarmoniesDisplaySett start = b.doc->harmonies().displaySett;
    const int steps = editor->stepCount();
    const auto radio = [popup](const char* name) { return popup->findChild<QRadioButton*>(QLatin1String(name)); };
    // The current notation: no step.
    layerpopupstest::clickButton(radio(start.international ? "rbInternat" : "rbGerman"));
    EXPECT_EQ(editor->stepCount(), steps);
    // The other one: one step, the other byte kept.
    layerpopupstest::clickButton(radio(start.international ? "rbGerman" : "rbInternat"));
    // ASSERT, because last() on the next line needs at least one step in the list.
    ASSERT_EQ(editor->stepCount(), steps + 1);
    EXPECT_EQ(editor->steps().last().description, QStringLiteral("Ansichtsoptionen Harmonien"));
    EXPECT_EQ(b.doc->harmonies().displaySett.international, !start.international);
    EXPECT_EQ(b.doc->harmonies().displaySett.correct, start.correct);
    layerpopupstest::clickButton(radio(start.correct ? "rbSimple" : "rbCorrect"));
    ASSERT_EQ(editor->stepCount(), steps + 2);
    EXPECT_EQ(b.doc->harmonies().displaySett.correct, !start.correct);
    // Undo: the notation of before, shown by the popup.
    RecogSel sel;
    // Two steps were added, so moving to the index from the start undoes both at once.
    editor->setIndex(steps, &sel);
    EXPECT_EQ(b.doc->harmonies().displaySett, start);
    // Lets pending events run before the buttons are read.
    QApplication::processEvents();
    EXPECT_TRUE(radio(start.international ? "rbInternat" : "rbGerman")->isChecked());
    EXPECT_TRUE(radio(start.correct ? "rbCorrect" : "rbSimple")->isChecked());
}

TEST(LayerPopups, VoiceSelectorOnlyForTheChosenSet)
{
    layerpopupstest::Bound b;
    b.view->setDisplayMode(1);
    b.view->setViewSettings(layerpopupstest::baseline(b.view->viewSettings()));
    QWidget* popup = b.open(RecogView::ActShowVoices);
    auto* selector = popup->findChild<VoiceSelWidget*>(QStringLiteral("wiCustomSel"));
    ASSERT_NE(selector, nullptr);
    // The baseline's voice mode is not Custom, so the selector is shown but cannot be used yet.
    EXPECT_FALSE(selector->isEnabled());
    ASSERT_NE(selector->voiceSwitch(2), nullptr);
    EXPECT_FALSE(selector->voiceSwitch(2)->isHidden()); // three voices
    EXPECT_TRUE(selector->voiceSwitch(3)->isHidden());

    layerpopupstest::clickButton(popup->findChild<QRadioButton*>(QStringLiteral("rbCustom")));
    ASSERT_EQ(b.view->viewSettings().voiceSel.mode, VoiceSel::Custom);
    ASSERT_TRUE(selector->isEnabled());
    VezEdaviv::Switch* second = selector->voiceSwitch(1);
    // Read from the switch, not assumed, so the test holds whichever flags the selector starts
    // with.
    const bool wasOn = second->isChecked();
    b.view->setMouseFadeOpacity(0.0);
    layerpopupstest::clickButton(second);
    // Kept as a copy: the steps below compare against it after the mode has changed away and back.
    const VoiceSel chosen = b.view->viewSettings().voiceSel;
    EXPECT_EQ(chosen.mode, VoiceSel::Custom);
    EXPECT_EQ(chosen.contains(1, 0), !wasOn);
    EXPECT_EQ(b.view->mouseFadeOpacity(), 1.0);

    // Another mode keeps the chosen flags; the selector is then not usable.
    layerpopupstest::clickButton(popup->findChild<QRadioButton*>(QStringLiteral("rbSingle")));
    EXPECT_EQ(b.view->viewSettings().voiceSel.mode, VoiceSel::CursorVoice);
    // The flags alone are compared here because the mode differs; after the return to Custom the
    // whole selection must match again.
    EXPECT_EQ(b.view->viewSettings().voiceSel.voices, chosen.voices);
    EXPECT_FALSE(selector->isEnabled());
    layerpopupstest::clickButton(popup->findChild<QRadioButton*>(QStringLiteral("rbCustom")));
    EXPECT_EQ(b.view->viewSettings().voiceSel, chosen);
    EXPECT_EQ(selector->voiceSwitch(1)->isChecked(), !wasOn);

    // The tone boxes switched off: the filter is not usable, whatever its mode.
    RecogViewSettings s = b.view->viewSettings();
    s.showTones = false;
    b.view->setViewSettings(s);
    // The mode is still Custom at this point, so it is the missing tone boxes that disable the
    // whole popup, including the mode buttons.
    EXPECT_FALSE(popup->isEnabled());
}
