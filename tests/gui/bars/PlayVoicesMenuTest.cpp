// The sound bar's voice filter popup: opened from the bar, it shows and
// writes the view's play-voices filter; the cursor voice follows the
// selection; a custom set survives other modes; and what sounds follows the
// filter (the notes captured in "notes.wav").

#include "SoundBarScene.h"

#include "menus/PlayVoicesMenu.h"
#include "bars/VoiceSelWidget.h"
#include "buttons/Switch.h"

#include <QGroupBox>
#include <QMenu>
#include <QMutex>
#include <QSet>
#include <QRadioButton>

namespace playvoicesmenutest {

using soundbartest::SoundBarScene;

// Opens the filter popup from the bar's button, runs fn on it while it is
// shown and closes it again.
void withOpenPopup(SoundBarScene& scene, const std::function<void(PlayVoicesMenu*)>& fn)
{
    // The nested loop that runs while the popup is open gives the timer its ticks, so fn runs
    // inside trigger() below. The references captured by the lambda stay valid because trigger()
    // returns before this function ends.
    PlayVoicesMenu* popup = scene.bar()->playVoicesMenu();
    bool ran = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&ran, &timer, popup, fn]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Ticks that come before the popup is on screen do nothing; the timer keeps running and
        // tries again 10 ms later.
        if (!menu || !popup->isVisible())
            return;
        // Stopped before fn runs: fn sends clicks, and a further tick during them would run fn a
        // second time.
        timer.stop();
        fn(popup);
        // A failed ASSERT in fn returns only from fn, so this line and the close below still run
        // and the bar's call gets back.
        ran = true;
        menu->close();
    });
    // Has to start before the trigger, which blocks until the popup is closed.
    timer.start();
    // The button opens the popup and returns when it has closed.
    scene.action("actPlayVoices")->trigger();
    EXPECT_TRUE(ran) << "the popup did not open";
}

void clickOn(QAbstractButton* button)
{
    // Near the left edge, where a radio button has its indicator: the centre of a stretched button
    // can lie beyond its text, where a click has no effect.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

} // namespace playvoicesmenutest

using soundbartest::SoundBarScene;

TEST(PlayVoicesMenu, DisabledWithoutATranscriptionView)
{
    PlayVoicesMenu alone;
    EXPECT_FALSE(alone.isEnabled());
    QObject other;
    // A plain QObject is no transcription view, so binding to it must leave the popup disabled.
    alone.update(&other);
    EXPECT_FALSE(alone.isEnabled());

    // This scene starts without a document; openDoc() alone has to enable the popup, with no
    // update() call from the test.
    SoundBarScene scene(false, false);
    EXPECT_FALSE(scene.bar()->playVoicesMenu()->isEnabled());
    scene.openDoc();
    EXPECT_TRUE(scene.bar()->playVoicesMenu()->isEnabled());
    EXPECT_EQ(scene.bar()->playVoicesMenu()->findChild<QGroupBox*>(QStringLiteral("groupBox"))->title(),
              QStringLiteral("Stimmenfilter Vorspiel"));
}

TEST(PlayVoicesMenu, CursorVoiceFollowsTheSelectionWithoutTouchingTheFilter)
{
    SoundBarScene scene;
    RecogView* view = scene.view();
    view->setDisplayMode(RecogView::DisplayRecog);
    playvoicesmenutest::withOpenPopup(scene, [](PlayVoicesMenu* popup) {
        playvoicesmenutest::clickOn(popup->singleButton());
    });
    ASSERT_EQ(view->soundSettings().playVoices.mode, VoiceSel::CursorVoice);
    EXPECT_EQ(scene.sound()->soundSettings().playVoices.mode, VoiceSel::CursorVoice);
    EXPECT_EQ(scene.iconName("actPlayVoices"), "soundFilter-greenDark");

    // Taken after the switch to CursorVoice, so the comparison in the loop covers every setting,
    // not just the filter.
    const SoundSettings before = view->soundSettings();
    for (int voice : { 2, 1, 0 }) {
        RecogSel sel = view->selection();
        // Changes a copy; the view sees the new voice only through setSelection().
        sel.setTone(*view->recogDoc(), voice, 0);
        view->setSelection(sel, false);
        // The sound manager holds the cursor voice apart from the settings: it goes 2, 1, 0 while
        // the filter stays the same.
        EXPECT_EQ(scene.sound()->currVoice(), voice);
        EXPECT_EQ(view->soundSettings(), before) << voice;
        EXPECT_TRUE(scene.bar()->playVoicesMenu()->singleButton()->isChecked());
    }
}

TEST(PlayVoicesMenu, CustomSetSurvivesOtherModes)
{
    SoundBarScene scene;
    RecogView* view = scene.view();
    view->setDisplayMode(RecogView::DisplayRecog);
    playvoicesmenutest::withOpenPopup(scene, [](PlayVoicesMenu* popup) {
        EXPECT_FALSE(popup->voiceSelector()->isEnabled());
        playvoicesmenutest::clickOn(popup->customButton());
        ASSERT_TRUE(popup->voiceSelector()->isEnabled());
        // Voices 0 and 2 in the set, voice 1 not.
        for (int v : { 0, 2 }) {
            VezEdaviv::Switch* on = popup->voiceSelector()->voiceSwitch(v);
            ASSERT_TRUE(on);
            // A click toggles, so it is sent only when the switch is in the wrong state; the test
            // needs no particular starting set.
            if (!on->isChecked())
                on->click();
        }
        VezEdaviv::Switch* off = popup->voiceSelector()->voiceSwitch(1);
        ASSERT_TRUE(off);
        if (off->isChecked())
            off->click();
    });
    const VoiceSel custom = view->soundSettings().playVoices;
    EXPECT_EQ(custom.mode, VoiceSel::Custom);
    EXPECT_TRUE(custom.voiceFlag(0));
    EXPECT_FALSE(custom.voiceFlag(1));
    EXPECT_TRUE(custom.voiceFlag(2));
    EXPECT_EQ(scene.sound()->soundSettings().playVoices, custom);

    playvoicesmenutest::withOpenPopup(scene, [](PlayVoicesMenu* popup) {
        playvoicesmenutest::clickOn(popup->allButton());
        EXPECT_FALSE(popup->voiceSelector()->isEnabled());
    });
    EXPECT_EQ(view->soundSettings().playVoices.mode, VoiceSel::All);
    // Choosing "all" changes the mode only: the list still holds voices 0 and 2 for the return to
    // Custom.
    EXPECT_EQ(view->soundSettings().playVoices.voices, custom.voices);
    EXPECT_EQ(scene.iconName("actPlayVoices"), "soundFilter");

    playvoicesmenutest::withOpenPopup(scene, [](PlayVoicesMenu* popup) {
        playvoicesmenutest::clickOn(popup->customButton());
        EXPECT_FALSE(popup->voiceSelector()->voiceSwitch(1)->isChecked());
    });
    EXPECT_EQ(view->soundSettings().playVoices, custom);
}

TEST(PlayVoicesMenu, TheNotesHeardFollowTheFilter)
{
    struct Case {
        VoiceSel filter;
        int cursorVoice;
        int heard; // the one voice expected in the notes
    };
    // In the first case the cursor is on voice 0 but the set holds only voice 2, so 2 must sound;
    // in the second the list is empty and the cursor alone picks voice 1.
    const Case cases[] = { { VoiceSel(VoiceSel::Custom, { false, false, true }), 0, 2 },
                           { VoiceSel(VoiceSel::CursorVoice, {}), 1, 1 } };
    // The MIDI pitch of each voice, by voice index; with A at 440 Hz about 523, 370 and 220 Hz,
    // far enough apart to measure separately.
    const int pitches[] = { 72, 66, 57 };
    for (const Case& c : cases) {
        // These outlive the scene, which is torn down before the notes are examined.
        std::vector<std::unique_ptr<CWavePool>> notes;
        double playedFrom = 0.0; // seconds into the notes' capture
        QSet<int> started; // the voices whose notes the player started
        {
            SoundBarScene scene;
            RecogView* view = scene.view();
            view->setDisplayMode(RecogView::DisplayRecog);
            RecogSel sel = view->selection();
            sel.setTone(*view->recogDoc(), c.cursorVoice, 0);
            view->setSelection(sel, false);
            // The notes alone, the voices filtered as the case says.
            scene.changeSettings([&c](SoundSettings& s) {
                s.waveMidi = 100;
                s.playVoices = c.filter;
            });
            // The direct connection runs the slot in whichever thread emits the signal, so the set
            // needs a lock.
            QMutex mutex;
            QObject::connect(scene.sound(), &SoundManager::si_noteOn, scene.sound(),
                             [&](RecogDoc*, int voice, int, int, double, int) {
                                 QMutexLocker lock(&mutex);
                                 started.insert(voice);
                             },
                             Qt::DirectConnection);
            scene.sound()->setPlayCursor(1.0);
            // Selecting sounded the tone; what plays comes after the start.
            const double startClock = steadySeconds();
            QTest::keyClick(scene.window(), Qt::Key_Space);
            ASSERT_EQ(scene.sound()->soundState(), SoundManager::SoundPlay)
                << scene.sound()->lastError().toStdString();
            // From 1.0 to past 2.5 is about 1.5 seconds of play, which leaves a margin over the
            // one second demanded below.
            EXPECT_TRUE(soundbartest::waitFor([&scene] { return scene.sound()->playCursor() > 2.5; }));
            QTest::keyClick(scene.window(), Qt::Key_Space);
            ASSERT_EQ(scene.sound()->soundState(), SoundManager::SoundStop);
            // The capture files are complete once the kernel is gone.
            scene.gui.reset();
            scene.kernel.reset();
            // Read inside the block, since the capture belongs to the scene.
            notes = scene.capture.readWave(QStringLiteral("notes"));
            playedFrom = startClock - scene.capture.firstFrameTime(QStringLiteral("notes"));
        }
        EXPECT_EQ(started, QSet<int>{ c.heard });
        ASSERT_FALSE(notes.empty()) << c.heard;
        const std::vector<float>& m = notes[0]->samples();
        const int rate = notes[0]->sampleRate();
        // Everything from the start of play on.
        const int from = std::max(0, int(playedFrom * rate));
        // The size is cast to int first: an unsigned difference would wrap to a huge number if the
        // capture ended before the start of play.
        ASSERT_GT(int(m.size()) - from, rate) << "less than a second of notes played";
        const int count = int(m.size()) - from;
        double amplitudes[3] = {};
        for (int v = 0; v < 3; ++v)
            amplitudes[v] = toneAmplitude(m, from, count, soundbartest::midiHz(pitches[v]), rate);
        for (int v = 0; v < 3; ++v) {
            if (v != c.heard) {
                // With 0.2 for the heard voice the others must stay below 0.04. Silence fails too,
                // as 0 is not greater than 0.
                EXPECT_GT(amplitudes[c.heard], 5 * amplitudes[v]) << "heard " << c.heard << " other " << v;
            }
        }
        // Never a full-scale sample (invalid output of the synthesiser).
        EXPECT_LT(peakAbs(m, from, count), 0.99) << "heard " << c.heard;
    }
}
