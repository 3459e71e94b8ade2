// The sound bar's place in the main window and what it shows: its actions'
// visibility, enabling, checks and icons over the assistant mode, the
// display modes and the playback state; the tool tips with their keys; and
// the settings it hands to the sound manager, adjusted to the view's mode
// while the view's own settings stay as they are.

#include "SoundBarScene.h"

#include "bars/SoundSlider.h"
#include "bars/SoundTimeLabel.h"
#include "slider/VolumeSlider.h"

#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>

namespace soundbaractionstest {

using soundbartest::SoundBarScene;

QStringList actionNames(const QList<QAction*>& actions)
{
    // The list keeps the order of the actions, so an index in it is also an index into
    // bar->actions(). The window test relies on that when it looks up the embedded widgets by
    // position.
    QStringList names;
    for (QAction* a : actions)
        names.append(a->isSeparator() ? QStringLiteral("|") : a->objectName());
    return names;
}

// Presses the time slider's handle (held until released).
void pressSlider(SoundSlider* slider, bool down)
{
    // Press and release both go to the middle of the slider, so with an unchanged slider size the
    // release adds no movement of its own.
    const QPoint at(slider->width() / 2, slider->height() / 2);
    // QTest::mousePress sends no release, so the button counts as held when this returns. Each
    // call with true needs a later one with false, with whatever is to happen during the hold
    // placed between them.
    if (down)
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, at);
    else
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace soundbaractionstest

using soundbartest::SoundBarScene;

// Checks the fixed layout first, then lets playback run into each pair of assistant mode and start
// page to see whether the bar stays and the sound goes on.
TEST(SoundBarWindow, SitsBelowTheViewAndFollowsTheAssistantPage)
{
    SoundBarScene scene;
    SoundBar* bar = scene.bar();
    // Ends the test on null, because the lines below dereference bar.
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->objectName(), QStringLiteral("toolBarSound"));
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("Vorspiel"));
    EXPECT_EQ(scene.window()->toolBarArea(bar), Qt::BottomToolBarArea);
    EXPECT_FALSE(bar->isFloatable());
    EXPECT_FALSE(bar->isMovable());
    EXPECT_EQ(bar->playAction(0), scene.action("actPlay"));
    EXPECT_EQ(bar->playAction(1), scene.action("actMouse"));
    // Index 0 is start/stop and index 1 the mouse mode; 2 is the first index past them and has to
    // give null.
    EXPECT_EQ(bar->playAction(2), nullptr);

    // The bar's contents in their order; the slider and the label sit in it.
    QStringList names = soundbaractionstest::actionNames(bar->actions());
    // The positions in this list matter: 7 is the mixer, 13 the time slider and 14 the time label.
    // An action inserted before one of them shifts the indices used below and in the next test.
    const QStringList expected = { "actRewind", "actRewindLastPlay", "actPlay",   "actRecordBeats", "actMouse",
                                   "|",         "actWave",           "",          "actMidi",        "actMidiMenu",
                                   "|",         "actPlayVoices",     "|",         "",               "",
                                   "actTempo",  "actVolume" };
    EXPECT_EQ(names, expected);
    EXPECT_EQ(bar->widgetForAction(bar->actions().at(7)), bar->mixer());
    EXPECT_EQ(bar->mixer()->objectName(), QStringLiteral("sliderWaveMidi"));
    EXPECT_EQ(bar->widgetForAction(bar->actions().at(13)), static_cast<QWidget*>(bar->timeSlider()));
    EXPECT_EQ(bar->widgetForAction(bar->actions().at(14)), static_cast<QWidget*>(bar->timeLabel()));

    struct Case {
        bool wizard;
        bool startVisible;
        bool barShown;
    };
    // All four pairs of the two flags. Just the last one hides the bar: the assistant mode alone
    // or the start page alone leaves it shown.
    const Case cases[] = { { false, false, true }, { false, true, true }, { true, false, true }, { true, true, false } };
    for (const Case& c : cases) {
        // Both flags go back first so that the bar is shown before playback starts. Any stop seen
        // afterwards then comes from the flags of this case and not from the one before.
        scene.gui->setWizardMode(false);
        scene.gui->setStartVisible(false);
        ASSERT_TRUE(scene.sound()->setSoundState(SoundManager::SoundPlay)) << scene.sound()->lastError().toStdString();
        scene.gui->setWizardMode(c.wizard);
        scene.gui->setStartVisible(c.startVisible);
        // QWidget::isVisible also asks whether the parents are shown, so this holds only while the
        // main window itself is on screen.
        EXPECT_EQ(bar->isVisible(), c.barShown) << c.wizard << c.startVisible;
        // Hiding the bar stops playback; otherwise it plays on.
        EXPECT_EQ(scene.sound()->soundState() == SoundManager::SoundPlay, c.barShown) << c.wizard << c.startVisible;
        // Where the bar stayed, the sound is still playing; the next case has to begin from stop.
        scene.sound()->setSoundState(SoundManager::SoundStop);
    }
}

// Walks 2 assistant settings, 5 display modes and 3 sound states, 30 combinations, and works out
// each expected value from wizard, r and now. Every combination starts from stop, because the loop
// body ends with it.
TEST(SoundBarActions, FollowAssistantModeDisplayModeAndState)
{
    SoundBarScene scene;
    RecogView* view = scene.view();
    ASSERT_TRUE(view);
    SoundBar* bar = scene.bar();
    // The mixer is a widget placed in the bar, and a tool bar shows or hides such a widget through
    // its action. The action is therefore fetched by position, and the assertion below makes sure
    // that it is the right one.
    QAction* mixerAction = bar->actions().at(7);
    ASSERT_EQ(bar->widgetForAction(mixerAction), bar->mixer());
    const SoundManager::SoundState states[] = { SoundManager::SoundStop, SoundManager::SoundPlay,
                                                 SoundManager::SoundMouse };
    for (bool wizard : { false, true }) {
        scene.gui->setWizardMode(wizard);
        for (int mode = 0; mode <= 4; ++mode) {
            view->setDisplayMode(mode);
            // Makes sure that the view took the mode, since every expectation below is derived
            // from it.
            ASSERT_EQ(view->displayMode(), mode);
            for (SoundManager::SoundState state : states) {
                const std::string at = "wizard " + std::to_string(wizard) + " mode " + std::to_string(mode)
                    + " state " + std::to_string(state);
                // The call has to succeed even for the mouse state in the assistant mode. The
                // state is accepted first and falls back to stop afterwards, which is why the
                // checks below use now and not state.
                ASSERT_TRUE(scene.sound()->setSoundState(state)) << scene.sound()->lastError().toStdString();
                // In the assistant mode the hidden mouse action ends the
                // mouse mode at once.
                const SoundManager::SoundState now =
                    wizard && state == SoundManager::SoundMouse ? SoundManager::SoundStop : state;
                EXPECT_EQ(scene.sound()->soundState(), now) << at;
                // r holds for modes 1 and 2. It decides on the original, the notes, the voice
                // filter and the mixer, and wizard narrows it further: in mode 2 with the
                // assistant, actWave, actMidi and the mixer show, while actMidiMenu and
                // actPlayVoices do not.
                const bool r = mode == 1 || mode == 2;

                QAction* play = scene.action("actPlay");
                EXPECT_TRUE(play->isEnabled()) << at;
                EXPECT_EQ(play->isChecked(), now == SoundManager::SoundPlay) << at;
                EXPECT_EQ(scene.iconName("actPlay"), now == SoundManager::SoundPlay ? "soundStop" : "soundPlay") << at;

                // Recording beats depends on the display mode alone; the assistant mode does not
                // take it away.
                EXPECT_EQ(scene.action("actRecordBeats")->isVisible(), mode == 0) << at;
                EXPECT_FALSE(scene.action("actRecordBeats")->isChecked()) << at;

                QAction* mouse = scene.action("actMouse");
                EXPECT_EQ(mouse->isVisible(), !wizard) << at;
                EXPECT_EQ(mouse->isChecked(), now == SoundManager::SoundMouse) << at;
                EXPECT_EQ(scene.iconName("actMouse"), now == SoundManager::SoundMouse ? "soundStop" : "soundMouse")
                    << at;

                for (const char* name : { "actRewind", "actRewindLastPlay", "actTempo", "actVolume" })
                    EXPECT_TRUE(scene.action(name)->isEnabled()) << at << " " << name;

                EXPECT_EQ(scene.action("actWave")->isVisible(), r) << at;
                // The two note buttons take turns and are never visible together: the plain one in
                // the assistant mode, the one with the drop-down menu otherwise.
                EXPECT_EQ(scene.action("actMidi")->isVisible(), r && wizard) << at;
                EXPECT_EQ(scene.action("actMidiMenu")->isVisible(), r && !wizard) << at;
                // These are the entries of the drop-down menu, so they are checked for being
                // enabled. Disabling them matters beyond the menu, because Qt does not fire the
                // shortcut of a disabled action, such as Ctrl+L of actMidiVel.
                for (const char* name : { "actMidiNotQuant", "actMidiQuant", "actMidiVel" })
                    EXPECT_EQ(scene.action(name)->isEnabled(), r && !wizard) << at << " " << name;
                EXPECT_EQ(scene.action("actPlayVoices")->isVisible(), r && !wizard) << at;
                // The mixer only in the recognition modes (the bar shows or
                // hides it when it lays itself out).
                EXPECT_EQ(mixerAction->isVisible(), r) << at;
                EXPECT_TRUE(soundbartest::waitFor([bar, r] { return bar->mixer()->isVisible() == r; })) << at;
                EXPECT_TRUE(bar->timeSlider()->isEnabled()) << at;

                scene.sound()->setSoundState(SoundManager::SoundStop);
            }
        }
    }
    // The separators go with the buttons they part.
    scene.gui->setWizardMode(false);
    // In mode 0 the original, the notes and the voice filter are all gone, and all 3 separators go
    // too, although the slider, the label and the tempo remain.
    int shownSeparators = 0;
    for (int mode : { 0, 1 }) {
        view->setDisplayMode(mode);
        shownSeparators = 0;
        for (QAction* a : bar->actions())
            shownSeparators += a->isSeparator() && a->isVisible() ? 1 : 0;
        EXPECT_EQ(shownSeparators, mode == 1 ? 3 : 0) << mode;
    }
}

TEST(SoundBarActions, WithoutAViewOnlyTheBarIsThere)
{
    SoundBarScene scene(false, false);
    ASSERT_FALSE(scene.view());
    // Two ways of being unavailable: these actions are disabled, while the ones in the next loop,
    // which depend on the mode, are hidden.
    for (const char* name : { "actPlay", "actRewind", "actRewindLastPlay", "actTempo", "actVolume" })
        EXPECT_FALSE(scene.action(name)->isEnabled()) << name;
    for (const char* name : { "actRecordBeats", "actMouse", "actWave", "actMidi", "actMidiMenu", "actPlayVoices" })
        EXPECT_FALSE(scene.action(name)->isVisible()) << name;
    EXPECT_FALSE(scene.bar()->timeSlider()->isEnabled());
    EXPECT_TRUE(scene.bar()->timeSlider()->markers().isEmpty());
    // Triggered anyway, start/stop does nothing.
    scene.action("actPlay")->trigger();
    EXPECT_EQ(scene.sound()->soundState(), SoundManager::SoundStop);
}

TEST(SoundBarActions, NoteIconsChecksFilterAndTempo)
{
    SoundBarScene scene;
    RecogView* view = scene.view();
    view->setDisplayMode(RecogView::DisplayRecog);

    struct NoteCase {
        int waveMidi;
        bool quantised;
        bool velocities;
        const char* icon;
    };
    // The four rows cover every pair of quantised and velocities, and the mix runs over both ends
    // and two values between. The icon follows the two options even at waveMidi 0, where no notes
    // sound.
    const NoteCase notes[] = { { 100, true, false, "soundMidiQuant" },
                               { 50, true, true, "soundMidiQuantVel" },
                               { 0, false, false, "soundMidiNotQuant" },
                               { 30, false, true, "soundMidiNotQuantVel" } };
    for (const NoteCase& c : notes) {
        scene.changeSettings([&c](SoundSettings& s) {
            s.waveMidi = c.waveMidi;
            s.quantised = c.quantised;
            s.velocities = c.velocities;
        });
        // Both note buttons carry the same icon, so it is right whichever of them the assistant
        // mode shows.
        EXPECT_EQ(scene.iconName("actMidiMenu"), c.icon) << c.waveMidi;
        EXPECT_EQ(scene.iconName("actMidi"), c.icon) << c.waveMidi;
        // The two checks overlap: at 50 both the original and the notes are checked, at 100 just
        // the notes, at 0 just the original.
        EXPECT_EQ(scene.action("actWave")->isChecked(), c.waveMidi < 100) << c.waveMidi;
        EXPECT_EQ(scene.action("actMidiMenu")->isChecked(), c.waveMidi > 0) << c.waveMidi;
        EXPECT_EQ(scene.action("actMidiQuant")->isChecked(), c.quantised) << c.waveMidi;
        EXPECT_EQ(scene.action("actMidiNotQuant")->isChecked(), !c.quantised) << c.waveMidi;
        EXPECT_EQ(scene.action("actMidiVel")->isChecked(), c.velocities) << c.waveMidi;
        EXPECT_EQ(scene.bar()->mixer()->value(), c.waveMidi);
    }

    QWidget* filterButton = scene.bar()->widgetForAction(scene.action("actPlayVoices"));
    ASSERT_TRUE(filterButton);
    // All comes again at the end to see that the green icon and the highlight go away once a
    // filter is taken off. The comparisons with 0 below count on All having the value 0.
    for (int mode : { VoiceSel::All, VoiceSel::CursorVoice, VoiceSel::Custom, VoiceSel::All }) {
        scene.changeSettings([mode](SoundSettings& s) { s.playVoices.mode = mode; });
        EXPECT_EQ(scene.iconName("actPlayVoices"), mode == 0 ? "soundFilter" : "soundFilter-greenDark") << mode;
        EXPECT_EQ(filterButton->property("highlighted").toBool(), mode != 0) << mode;
    }

    struct TempoCase {
        double tempo;
        const char* icon;
    };
    // The neutral tempo comes last, so its icon has to replace the one for a changed tempo.
    for (const TempoCase& c : { TempoCase{ 1.2, "tempoUp" }, TempoCase{ 0.8, "tempoDown" }, TempoCase{ 1.0, "tempo" } }) {
        scene.changeSettings([&c](SoundSettings& s) { s.tempo = c.tempo; });
        EXPECT_EQ(scene.iconName("actTempo"), c.icon) << c.tempo;
    }
}

TEST(SoundBarActions, TipsCarryTheirKeys)
{
    // The tips do not depend on a view, so none is opened here.
    SoundBarScene scene(false, false);
    struct Case {
        const char* action;
        const char* tip;
        const char* status;
    };
    // A null status means that the status tip is not compared in this table. Keys stand in
    // brackets after the text, along with mouse gestures where there are some; an action without
    // either, such as actTempo, has no brackets.
    const Case cases[] = {
        { "actPlay", "Vorspiel Start / Stopp [Space; Doppelklick]", "Vorspiel starten / stoppen" },
        { "actRecordBeats", "Taktschläge klopfen [Ctrl+Shift+Space]",
          "Taktstriche aufzeichnen durch Klopfen von Schlägen" },
        { "actMouse", "Mausmodus [Tab; mittlere Maustaste]", nullptr },
        { "actRewind", "Zum Stückanfang [Ctrl+Home]", "Zurück zum Stückanfang" },
        { "actRewindLastPlay", "Zum letzten Vorspielanfang [Home]", "Zurück zum letzten Vorspielanfang" },
        { "actWave", "Spiele Original [Ctrl+D]", "Original vorspielen" },
        { "actMidiMenu", "Spiele Erkennung [Ctrl+R]", "Erkennung vorspielen" },
        { "actMidiVel", "Mit individuellem Anschlag (Dynamik) [Ctrl+L]", nullptr },
        { "actMidiQuant", "Notenbild", "Erkennung: Notenbild, d.h. ins rhythmische Raster quantisiert" },
        { "actPlayVoices", "Stimmenfilter", "Nur bestimmte Stimmen vorspielen" },
        { "actTempo", "Tempo", "Tempo einstellen" },
        { "actVolume", "Lautstärke", "Lautstärke regeln" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scene.action(c.action)->toolTip(), QString::fromUtf8(c.tip)) << c.action;
        // Without this test a null status would turn into an empty string and demand an empty
        // status tip.
        if (c.status) {
            EXPECT_EQ(scene.action(c.action)->statusTip(), QString::fromUtf8(c.status)) << c.action;
        }
    }
    EXPECT_TRUE(scene.action("actMidiVel")->statusTip().endsWith(QStringLiteral("gleichem Anschlag 100.")));
    EXPECT_EQ(scene.bar()->mixer()->toolTip(), QStringLiteral("Mixer Original / Erkennung"));
    EXPECT_EQ(scene.bar()->timeSlider()->toolTip(), QStringLiteral("Vorspielposition"));
}

TEST(SoundBarActions, TheManagerHearsTheViewsSettingsAdjustedToItsMode)
{
    SoundBarScene scene;
    RecogView* view = scene.view();
    // The view gets these settings once, before the loop, and none of the cases sets them again.
    // What the manager hears afterwards has to come from the changes of mode alone.
    SoundSettings own;
    own.waveMidi = 60;
    own.beatClicks = true;
    own.tempo = 1.5;
    own.playVoices = VoiceSel(VoiceSel::Custom, { true, false, true });
    view->setSoundSettings(own);
    struct Case {
        bool wizard;
        int mode;
        int waveMidi;
        bool clicks;
        bool filtered;
    };
    // Mode 0 keeps the beat clicks but sets the mix to 0; modes 1 and 2 keep the mix of 60 and
    // drop the clicks; modes 3 and 4 drop both. The filter passes in modes 1 and 2 without the
    // assistant. The last row returns to mode 0 after the clicks were off, so the adjustment has
    // to start from the view's own settings and not from the last ones heard.
    const Case cases[] = {
        { false, 0, 0, true, false },  { false, 1, 60, false, true }, { false, 2, 60, false, true },
        { false, 3, 0, false, false }, { false, 4, 0, false, false }, { true, 1, 60, false, false },
        { true, 0, 0, true, false },
    };
    for (const Case& c : cases) {
        scene.gui->setWizardMode(c.wizard);
        view->setDisplayMode(c.mode);
        const SoundSettings heard = scene.sound()->soundSettings();
        EXPECT_EQ(heard.waveMidi, c.waveMidi) << c.wizard << " " << c.mode;
        EXPECT_EQ(heard.beatClicks, c.clicks) << c.wizard << " " << c.mode;
        EXPECT_EQ(heard.playVoices, c.filtered ? own.playVoices : VoiceSel()) << c.wizard << " " << c.mode;
        // The tempo passes unchanged in every case.
        EXPECT_DOUBLE_EQ(heard.tempo, 1.5);
        EXPECT_EQ(view->soundSettings(), own) << "the view's own settings stay";
    }
}

// Hides the mouse action twice, once after the mouse mode was started by the action and once while
// the held slider has started it. Who started the mode decides whether it survives.
TEST(SoundBarActions, HiddenMouseActionEndsTheMouseModeUnlessTheSliderHoldsIt)
{
    SoundBarScene scene;
    SoundBar* bar = scene.bar();
    // The mouse action, then the assistant mode hides it: the mouse mode ends.
    scene.action("actMouse")->trigger();
    ASSERT_EQ(scene.sound()->soundState(), SoundManager::SoundMouse) << scene.sound()->lastError().toStdString();
    scene.gui->setWizardMode(true);
    EXPECT_EQ(scene.sound()->soundState(), SoundManager::SoundStop);

    // The held slider keeps the mouse mode through the change; its release
    // goes back to the state before the press.
    scene.gui->setWizardMode(false);
    // The sound is stopped at this point, so stop is the state that the release has to bring back.
    soundbaractionstest::pressSlider(bar->timeSlider(), true);
    ASSERT_EQ(scene.sound()->soundState(), SoundManager::SoundMouse);
    scene.gui->setWizardMode(true);
    // The mouse action is hidden again here, as in the first half, yet the mode has to last as
    // long as the button is down.
    EXPECT_EQ(scene.sound()->soundState(), SoundManager::SoundMouse);
    soundbaractionstest::pressSlider(bar->timeSlider(), false);
    EXPECT_EQ(scene.sound()->soundState(), SoundManager::SoundStop);
}

TEST(SoundBarActions, ButtonTipsShowAboveTheBar)
{
    SoundBarScene scene;
    // The button of actWave, one of the three tried below, shows only in the recognition modes.
    scene.view()->setDisplayMode(RecogView::DisplayRecog);
    SoundBar* bar = scene.bar();
    // One fixed point serves for all widgets. How far Qt sets a tip from the point can differ by
    // platform, so the test compares tips with each other and not with absolute positions.
    const QPoint global(300, 400);
    // The tip's position for a tool tip event at the same global point: the
    // label's tips (not moved) and the play button's (moved up).
    const auto tipAt = [&global](QWidget* widget) {
        QToolTip::hideText();
        // The event carries a local and a global position. Sending it directly handles it before
        // sendEvent returns, without waiting for the mouse to hover.
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), global);
        QApplication::sendEvent(widget, &event);
        QWidget* tip = nullptr;
        // Qt shows tool tips in an internal top-level widget that has no public accessor, so it is
        // found by its class name.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->inherits("QTipLabel") && w->isVisible())
                tip = w;
        }
        // The position (-1, -1) stands for no visible tip.
        return std::make_pair(tip ? tip->pos() : QPoint(-1, -1), QToolTip::text());
    };
    const auto label = tipAt(bar->timeLabel());
    // The label's tip is the reference for the buttons; without it the differences below would
    // mean nothing.
    ASSERT_NE(label.first, QPoint(-1, -1));
    EXPECT_EQ(label.second, QStringLiteral("Vorspielposition"));
    for (const char* name : { "actPlay", "actMouse", "actWave" }) {
        QWidget* button = bar->widgetForAction(scene.action(name));
        ASSERT_TRUE(button) << name;
        const auto moved = tipAt(button);
        EXPECT_EQ(moved.second, scene.action(name)->toolTip()) << name;
        // Screen y grows downwards, so subtracting 60 means 60 pixels higher with x unchanged: a
        // label tip at (302, 416) asks for a button tip at (302, 356).
        EXPECT_EQ(moved.first, label.first - QPoint(0, 60)) << name;
    }
    // Takes the last tip down so that it does not linger into a following test.
    QToolTip::hideText();
}
