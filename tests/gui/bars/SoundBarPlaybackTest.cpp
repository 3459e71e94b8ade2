// The sound bar driven by its keys and widgets with the real sound manager
// (sound into a capture folder): start and stop, the mouse mode by key,
// middle button and held time slider, rewinding, the mixer and the note
// options, a refused start, and the carpet's double click.

#include "SoundBarScene.h"

#include "bars/SoundSlider.h"
#include "bars/SoundTimeLabel.h"
#include "slider/VolumeSlider.h"
#include "views/ObjManagerInst.h"
#include "views/ToneWidget.h"

#include <QMenu>
#include <QToolButton>

namespace soundbarplaybacktest {

using soundbartest::SoundBarScene;

// Voice 0 in half notes (4/4 at 120: a whole note lasts 2 s), the others
// held, so that the tone cursor shows where the view followed the play
// position.
QString steppingVoice()
{
    return QStringLiteral("staves treble:2 bass\n"
                          "voice 0: 72@0-1/2 74@1/2-1 76@1-3/2 77@3/2-2 79@2-6\n"
                          "voice 1: 64@0-6\n"
                          "voice 2: 48@0-6\n");
}

// A tone selection in voice 0 (the tone at index), the view in a
// recognition mode.
void selectTone(RecogView* view, int index)
{
    RecogSel sel = view->selection();
    sel.setTone(*view->recogDoc(), 0, index);
    view->setSelection(sel, false);
    ASSERT_TRUE(view->selection().isTones());
}

// Four seconds of the twelve in view, from start on.
void showFourSeconds(RecogView* view, double start)
{
    ScrollZoomWidget* time = view->scrollZoomWidget(RecogView::ZoomTime);
    QApplication::processEvents();
    double from = 0.0;
    double to = 0.0;
    view->visibleTimeRange(0.0, from, to);
    view->setZoom(RecogView::ZoomTime, time->zoomF() * (to - from) / 4.0);
    QApplication::processEvents();
    time->setX1(view->timeToColumn(start));
    QApplication::processEvents();
}

} // namespace soundbarplaybacktest

using soundbartest::SoundBarScene;

TEST(SoundBarPlayback, SpaceStartsFromTheCursorAndStopsAgain)
{
    SoundBarScene scene;
    RecogView* view = scene.view();
    ASSERT_TRUE(view);
    view->setDisplayMode(RecogView::DisplayRecog);
    soundbarplaybacktest::showFourSeconds(view, 2.0);
    double from = 0.0;
    double to = 0.0;
    view->visibleTimeRange(2.0, from, to);
    ASSERT_LT(to - from, 6.0);
    ASSERT_GT(from, 1.0);

    struct Case {
        double cursor;
        Qt::KeyboardModifiers modifiers; // Space, or its second key Ctrl+Space
        double expectedStart;            // -1: the range's start
    };
    const Case cases[] = { { (from + to) / 2, Qt::NoModifier, (from + to) / 2 },
                           { 0.2, Qt::NoModifier, -1.0 },
                           { to + 2.0, Qt::ControlModifier, -1.0 } };
    for (const Case& c : cases) {
        soundbarplaybacktest::selectTone(view, 0);
        const RecogSel before = view->selection();
        // Stopped in a recognition mode the view does not follow the cursor.
        scene.sound()->setPlayCursor(c.cursor);
        ASSERT_DOUBLE_EQ(scene.sound()->playCursor(), c.cursor);
        view->visibleTimeRange(2.0, from, to);

        QTest::keyClick(scene.window(), Qt::Key_Space, c.modifiers);
        ASSERT_EQ(scene.sound()->soundState(), SoundManager::SoundPlay) << scene.sound()->lastError().toStdString();
        const double start = c.expectedStart < 0 ? from : c.expectedStart;
        EXPECT_NEAR(view->recogDoc()->playStart(), start, 1e-9) << c.cursor;
        EXPECT_TRUE(scene.action("actPlay")->isChecked());
        EXPECT_EQ(scene.iconName("actPlay"), "soundStop");
        // The tones are no longer selected; the tone cursor's voice stays.
        EXPECT_FALSE(view->selection().isTones()) << c.cursor;
        EXPECT_EQ(view->selection().anchorVoice, before.anchorVoice);

        QTest::keyClick(scene.window(), Qt::Key_Space, c.modifiers);
        EXPECT_EQ(scene.sound()->soundState(), SoundManager::SoundStop) << c.cursor;
        EXPECT_FALSE(scene.action("actPlay")->isChecked());
        EXPECT_EQ(scene.iconName("actPlay"), "soundPlay");
    }
}

TEST(SoundBarPlayback, PlayPositionShowsOnSliderAndLabel)
{
    SoundBarScene scene;
    SoundBar* bar = scene.bar();
    RecogDoc* doc = scene.view()->recogDoc();
    const double total = doc->duration();
    EXPECT_DOUBLE_EQ(bar->timeSlider()->length(), total);
    EXPECT_DOUBLE_EQ(bar->timeLabel()->length(), total);
    // One mark per beat (the first of each bar of kind 1) and the last play
    // start.
    const QVector<SoundSliderMarker> marks = bar->timeSlider()->markers();
    ASSERT_EQ(marks.size(), doc->beatTable().beats.size() + 1);
    EXPECT_EQ(marks.at(0), (SoundSliderMarker{ 0.0, 1 }));
    EXPECT_EQ(marks.at(1), (SoundSliderMarker{ 0.5, 0 }));
    EXPECT_EQ(marks.at(4), (SoundSliderMarker{ 2.0, 1 }));
    EXPECT_EQ(marks.last().kind, 2);

    scene.sound()->setPlayCursor(3.25);
    EXPECT_DOUBLE_EQ(bar->timeSlider()->position(), 3.25);
    EXPECT_DOUBLE_EQ(bar->timeLabel()->position(), 3.25);

    // Playing, the position runs on; the play start is marked.
    QTest::keyClick(scene.window(), Qt::Key_Space);
    ASSERT_EQ(scene.sound()->soundState(), SoundManager::SoundPlay) << scene.sound()->lastError().toStdString();
    EXPECT_EQ(bar->timeSlider()->markers().last(), (SoundSliderMarker{ doc->playStart(), 2 }));
    EXPECT_TRUE(soundbartest::waitFor([bar] { return bar->timeSlider()->position() > 3.5; }));
    EXPECT_DOUBLE_EQ(bar->timeLabel()->position(), scene.sound()->playCursor());

    // The slider's keys move the play position (right goes back a second).
    QTest::keyClick(scene.window(), Qt::Key_Space);
    const double at = scene.sound()->playCursor();
    bar->timeSlider()->setFocus();
    QTest::keyClick(bar->timeSlider(), Qt::Key_Right);
    EXPECT_NEAR(scene.sound()->playCursor(), at - 1.0, 0.011);
}

TEST(SoundBarPlayback, HeldSliderSoundsTheMomentAndReturns)
{
    SoundBarScene scene;
    SoundSlider* slider = scene.bar()->timeSlider();
    QApplication::processEvents();
    struct Case {
        SoundManager::SoundState before;
        double target;
    };
    const Case cases[] = { { SoundManager::SoundStop, 4.0 }, { SoundManager::SoundPlay, 8.0 } };
    for (const Case& c : cases) {
        ASSERT_TRUE(scene.sound()->setSoundState(c.before)) << scene.sound()->lastError().toStdString();
        const QPoint at(slider->markerX(c.target), slider->height() / 2);
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(scene.sound()->soundState(), SoundManager::SoundMouse) << c.before;
        EXPECT_NEAR(scene.sound()->playCursor(), c.target, 0.2) << c.before;
        EXPECT_TRUE(scene.action("actMouse")->isChecked());
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(scene.sound()->soundState(), c.before);
        scene.sound()->setSoundState(SoundManager::SoundStop);
    }
}

TEST(SoundBarPlayback, MouseModeByKeyAndMiddleButtonDoubleClickStartsAndStops)
{
    SoundBarScene scene;
    RecogView* view = scene.view();
    ToneWidget* carpet = view->toneWidget();
    ASSERT_TRUE(carpet);
    QApplication::processEvents();

    QTest::keyClick(scene.window(), Qt::Key_Tab);
    EXPECT_EQ(scene.sound()->soundState(), SoundManager::SoundMouse) << scene.sound()->lastError().toStdString();
    EXPECT_EQ(scene.iconName("actMouse"), "soundStop");
    QTest::keyClick(scene.window(), Qt::Key_Tab);
    EXPECT_EQ(scene.sound()->soundState(), SoundManager::SoundStop);

    const QPoint middle(carpet->width() / 3, carpet->height() / 2);
    QTest::mouseClick(carpet, Qt::MiddleButton, Qt::NoModifier, middle);
    EXPECT_EQ(scene.sound()->soundState(), SoundManager::SoundMouse);
    QTest::mouseClick(carpet, Qt::MiddleButton, Qt::NoModifier, middle);
    EXPECT_EQ(scene.sound()->soundState(), SoundManager::SoundStop);

    // A double click plays from the clicked time; another stops.
    const QPoint at(carpet->width() / 2, carpet->height() / 2);
    const double clicked = view->pixToTime(at.x(), true);
    QTest::mouseDClick(carpet, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(scene.sound()->soundState(), SoundManager::SoundPlay);
    EXPECT_NEAR(view->recogDoc()->playStart(), clicked, 1e-9);
    QTest::mouseDClick(carpet, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(scene.sound()->soundState(), SoundManager::SoundStop);

    // In the assistant mode the mouse mode is not offered: the middle
    // button does nothing.
    scene.gui->setWizardMode(true);
    QApplication::processEvents();
    ASSERT_FALSE(scene.action("actMouse")->isVisible());
    QTest::mouseClick(view->toneWidget(), Qt::MiddleButton, Qt::NoModifier, middle);
    EXPECT_EQ(scene.sound()->soundState(), SoundManager::SoundStop);
}

TEST(SoundBarPlayback, RefusedStartShowsTheManagersReason)
{
    SoundBarScene scene;
    SoundManagConfig config = scene.sound()->config();
    config.waveOutDev = QStringLiteral("Nirgendwo");
    scene.sound()->setConfig(config);
    for (const char* name : { "actPlay", "actMouse" }) {
        QString title;
        QString text;
        soundbartest::closeNextMessageBox(&title, &text);
        scene.action(name)->trigger();
        EXPECT_EQ(title, QStringLiteral("Fehler beim Vorspiel")) << name;
        EXPECT_FALSE(text.isEmpty()) << name;
        EXPECT_EQ(text, scene.sound()->lastError()) << name;
        EXPECT_TRUE(text.contains(QStringLiteral("Nirgendwo"))) << name;
        // The actions follow the real state.
        EXPECT_EQ(scene.sound()->soundState(), SoundManager::SoundStop) << name;
        EXPECT_FALSE(scene.action(name)->isChecked()) << name;
    }
}

TEST(SoundBarPlayback, MixerAndNoteOptionsWriteTheViewsSettings)
{
    SoundBarScene scene;
    RecogView* view = scene.view();
    view->setDisplayMode(RecogView::DisplayRecog);
    SoundBar* bar = scene.bar();

    struct Settings {
        int waveMidi;
        bool quantised;
        bool velocities;
    };
    struct Case {
        const char* action;
        Settings before;
        Settings after;
    };
    // The note options bring the notes in when only the recording played.
    const Case cases[] = {
        { "actMidiQuant", { 0, false, false }, { 100, true, false } },
        { "actMidiNotQuant", { 0, true, false }, { 100, false, false } },
        { "actMidiNotQuant", { 40, true, false }, { 40, false, false } },
        { "actMidiVel", { 0, false, false }, { 100, false, true } },
        { "actMidiVel", { 20, true, true }, { 20, true, false } },
        { "actWave", { 70, false, true }, { 0, false, true } },
        { "actMidiMenu", { 30, false, true }, { 100, false, true } },
    };
    for (const Case& c : cases) {
        scene.changeSettings([&c](SoundSettings& s) {
            s.waveMidi = c.before.waveMidi;
            s.quantised = c.before.quantised;
            s.velocities = c.before.velocities;
        });
        scene.action(c.action)->trigger();
        const SoundSettings s = view->soundSettings();
        EXPECT_EQ(s.waveMidi, c.after.waveMidi) << c.action;
        EXPECT_EQ(s.quantised, c.after.quantised) << c.action;
        EXPECT_EQ(s.velocities, c.after.velocities) << c.action;
        EXPECT_EQ(bar->mixer()->value(), c.after.waveMidi) << c.action;
        EXPECT_EQ(scene.sound()->soundSettings().waveMidi, c.after.waveMidi) << c.action;
    }

    // The mixer by its keys.
    scene.changeSettings([](SoundSettings& s) { s.waveMidi = 50; });
    bar->mixer()->setFocus();
    QTest::keyClick(bar->mixer(), Qt::Key_Right);
    EXPECT_EQ(view->soundSettings().waveMidi, 51);
    QTest::keyClick(bar->mixer(), Qt::Key_End);
    EXPECT_EQ(view->soundSettings().waveMidi, 100);
    EXPECT_EQ(scene.sound()->soundSettings().waveMidi, 100);
    EXPECT_TRUE(scene.action("actMidiMenu")->isChecked());
    EXPECT_FALSE(scene.action("actWave")->isChecked());

    // The options sit in the drop-down menu of "&Erkennung" under its title.
    QMenu* menu = scene.action("actMidiMenu")->menu();
    ASSERT_TRUE(menu);
    const QList<QAction*> entries = menu->actions();
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries.at(0)->text(), QStringLiteral("Spiele Erkennung:"));
    EXPECT_EQ(entries.at(1), scene.action("actMidiNotQuant"));
    EXPECT_EQ(entries.at(2), scene.action("actMidiQuant"));
    EXPECT_TRUE(entries.at(3)->isSeparator());
    EXPECT_EQ(entries.at(4), scene.action("actMidiVel"));
}

TEST(SoundBarPlayback, RewindsMoveTheCursorAlsoWhileTheViewIgnoresIt)
{
    SoundBarScene scene(false, false);
    scene.openDoc(soundbartest::soundDoc(soundbarplaybacktest::steppingVoice()));
    RecogView* view = scene.view();
    view->setDisplayMode(RecogView::DisplayRecog);
    RecogSel sel = view->selection();
    sel.position = CFraction(2, 1);
    view->setSelection(sel, false);
    ASSERT_TRUE(view->isEditInputActive());
    // The view ignores the play position while it takes edit input.
    scene.sound()->setPlayCursor(5.0);
    ASSERT_EQ(view->selection().position, CFraction(2, 1));
    view->recogDoc()->setPlayStart(3.0);
    soundbarplaybacktest::selectTone(view, 1);

    struct Case {
        Qt::KeyboardModifiers modifiers;
        double cursor;
        CFraction toneCursor;
    };
    // Ctrl+Home to the start, Home to the last play start (1.5 whole notes).
    const Case cases[] = { { Qt::ControlModifier, 0.0, CFraction(0, 1) }, { Qt::NoModifier, 3.0, CFraction(3, 2) } };
    for (const Case& c : cases) {
        scene.sound()->setPlayCursor(5.0);
        QTest::keyClick(scene.window(), Qt::Key_Home, c.modifiers);
        EXPECT_DOUBLE_EQ(scene.sound()->playCursor(), c.cursor) << c.cursor;
        EXPECT_EQ(view->selection().position, c.toneCursor) << c.cursor;
        EXPECT_FALSE(view->selection().isTones());
        // The view takes edit input as before.
        EXPECT_TRUE(view->isEditInputActive());
    }
}

TEST(SoundBarPlayback, WhileAnObjectIsTrackedTheActionsWait)
{
    SoundBarScene scene;
    RecogView* view = scene.view();
    view->setDisplayMode(RecogView::DisplayRecog);
    scene.changeSettings([](SoundSettings& s) {
        s.waveMidi = 0;
        s.quantised = false;
    });
    scene.sound()->setPlayCursor(4.0);
    const SoundSettings before = view->soundSettings();
    // Key tracking on for the loop, off again however it ends.
    struct KeyTracking
    {
        KeyTracking() { ObjManagerInst::setKeyTracking(true); }
        ~KeyTracking() { ObjManagerInst::setKeyTracking(false); }
    };
    auto tracking = std::make_unique<KeyTracking>();
    for (const char* name : { "actPlay", "actMouse", "actRewind", "actRewindLastPlay", "actMidiQuant" }) {
        scene.action(name)->trigger();
        EXPECT_EQ(scene.sound()->soundState(), SoundManager::SoundStop) << name;
        EXPECT_DOUBLE_EQ(scene.sound()->playCursor(), 4.0) << name;
        EXPECT_EQ(view->soundSettings(), before) << name;
        // The checkable actions show the real state again.
        EXPECT_FALSE(scene.action("actPlay")->isChecked()) << name;
        EXPECT_FALSE(scene.action("actMouse")->isChecked()) << name;
        EXPECT_FALSE(scene.action("actMidiQuant")->isChecked()) << name;
    }
    tracking.reset();
    scene.action("actPlay")->trigger();
    EXPECT_EQ(scene.sound()->soundState(), SoundManager::SoundPlay);
}
