// The drag's view steps: the document state that apply builds from the
// offsets (copies, alter, samples with and without the quantisation sync,
// the selection's position), and the status text of each kind.

#include "OverlayTestScene.h"

#include "views/ToneTracking.h"

#include <gtest/gtest.h>

using overlaytest::OverlayScene;

// Sets the offsets on the tracking object directly and calls apply, so the result depends on no
// mouse position or pixel rounding.
TEST(ToneTrackingApply, CopiesAlterAndSamples)
{
    struct Case {
        const char* what;
        bool quantised;
        bool syncQuant;
        bool copy;
        int alteration;
        CFraction delta;
        int pitchDelta;
        // Expected for 67 (voice 0, tone 2; 1/2 to 1, samples 100 to 200,
        // alter set to -1 before) and 72 (tone 3; 1 to 2).
        CFraction begin2;
        // The samples from 100 to 200 span half a whole note, so an offset of 1/4 is worth 50
        // samples.
        int beginSample2;
        int pitch2;
        int alter2;
        int appended;
    };
    // Recomputing gives 68 an alter of 1, while a handed alteration of -1 wins over that. With a
    // copy the samples follow the offset (100 to 150) even though the sync is off.
    const Case cases[] = {
        { "an octave keeps alter", true, true, false, 0, CFraction(0, 1), 12, CFraction(1, 2), 100, 79, -1, 0 },
        { "a semitone recomputes it", true, true, false, 0, CFraction(0, 1), 1, CFraction(1, 2), 100, 68, 1, 0 },
        { "a semitone with a handed alteration", true, true, false, -1, CFraction(0, 1), 1, CFraction(1, 2), 100,
          68, -1, 0 },
        { "rhythmic without sync keeps the samples", true, false, false, 0, CFraction(1, 4), 0, CFraction(3, 4), 100,
          67, -1, 0 },
        { "rhythmic with sync: the samples follow", true, true, false, 0, CFraction(1, 4), 0, CFraction(3, 4), 150,
          67, -1, 0 },
        { "copy: the originals appended in selection order", true, false, true, 0, CFraction(1, 4), 0,
          CFraction(3, 4), 150, 67, -1, 2 },
        { "copy without an offset copies nothing", true, true, true, 0, CFraction(0, 1), 0, CFraction(1, 2), 100, 67,
          -1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OverlayScene s(overlaytest::overlayText(), c.quantised);
        // The value -1 differs from what recomputing gives for 68, so the table can tell a kept
        // alter from a new one. It is set before the snapshot and before begin, so both see it.
        s.doc->result().tones[0][2].alter = -1;
        ToneEditSettings edit = s.view->toneEditSettings();
        edit.syncQuant = c.syncQuant;
        s.view->setToneEditSettings(edit);
        // The selection's order decides the order of the copies.
        s.select({ RecogSelTone(0, 2), RecogSelTone(0, 3) });
        // A copy of the voice before the drag, which apply's result is compared with.
        const QVector<RecogTone> before = s.doc->result().tones[0];
        ToneTracking t;
        t.begin(s.view.get(), 0, s.carpet(), RecogSelTone(0, 2), false, c.alteration);
        t.copy = c.copy;
        t.delta = c.delta;
        t.pitchDelta = c.pitchDelta;
        t.apply(false);
        const QVector<RecogTone>& voice = s.doc->result().tones[0];
        // Has to hold before the indexing below, which reads past the old size when copies were
        // made.
        ASSERT_EQ(voice.size(), before.size() + c.appended);
        EXPECT_EQ(voice[2].rhythmBegin, c.begin2);
        EXPECT_EQ(voice[2].beginSample, c.beginSample2);
        EXPECT_EQ(voice[2].pitch, c.pitch2);
        EXPECT_EQ(voice[2].alter, c.alter2);
        // The second selected tone moves by the same offset, for example from 1 to 5/4.
        EXPECT_EQ(voice[3].rhythmBegin, before[3].rhythmBegin + c.delta);
        if (c.appended) {
            // The appended tones are the unmoved originals, while the moved ones keep their
            // indices 2 and 3. That is why the selection needs no new indices.
            EXPECT_EQ(voice[before.size()], before[2]);
            EXPECT_EQ(voice[before.size() + 1], before[3]);
        }
        // The selection stays on the moved tones; its position moves along.
        EXPECT_EQ(s.selected(), (QVector<RecogSelTone>{ RecogSelTone(0, 2), RecogSelTone(0, 3) }));
        // Either offset alone counts as a move. A copy without an offset leaves moved false.
        EXPECT_EQ(t.moved, c.delta != CFraction(0, 1) || c.pitchDelta != 0);
        t.finish();
    }
}

TEST(ToneTrackingApply, UnquantisedMovesAndBordersStayInTheRecording)
{
    OverlayScene s; // placed by samples
    ToneEditSettings edit = s.view->toneEditSettings();
    // With the sync off only the samples may change, which the check of rhythmBegin relies on.
    edit.syncQuant = false;
    s.view->setToneEditSettings(edit);
    struct Case {
        const char* what;
        int mode;
        double timeDelta; // whole notes
        int begin, end;   // samples of 67 (100 .. 200)
    };
    // A whole note is 200 samples here, so 0.25 moves by 50 and -0.125 by -25 (200 to 175). An
    // offset of -0.6 would put the end at 200 - 120 = 80, before the beginning at 100, so it is
    // held at 101.
    const Case cases[] = {
        { "move", 0, 0.25, 150, 250 },
        { "beginning", 2, 0.25, 150, 200 },
        { "end", 3, -0.125, 100, 175 },
        { "end far back keeps one sample", 3, -0.6, 100, 101 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.select({ RecogSelTone(0, 2) });
        ToneTracking t;
        t.begin(s.view.get(), c.mode, s.carpet(), RecogSelTone(0, 2), false, 0);
        // The unquantised scene makes begin choose placement by time, so apply reads timeDelta and
        // not the fraction in delta.
        ASSERT_FALSE(t.rhythmic);
        t.timeDelta = c.timeDelta;
        t.apply(false);
        const RecogTone& tone = s.doc->result().tones[0][2];
        EXPECT_EQ(tone.beginSample, c.begin);
        EXPECT_EQ(tone.endSample, c.end);
        // Without the sync the rhythm positions stay.
        EXPECT_EQ(tone.rhythmBegin, CFraction(1, 2));
        // apply works from the state at the start of the drag and does not add to its last result.
        // A zero offset thus brings the tone back to 100 to 200, finish files no step, and the
        // next case can use the same scene.
        t.timeDelta = 0.0;
        t.apply(false);
        t.finish();
        EXPECT_EQ(s.doc->editor()->stepCount(), 0);
    }
}

TEST(ToneTrackingApply, StatusTextByKind)
{
    OverlayScene s(overlaytest::overlayText(), true);
    struct Case {
        int mode;
        CFraction delta;
        int pitchDelta;
        const char* text;
    };
    // Modes 0, 4 and 6 name pitch and time, while 2 and 3 move one border and name the time only.
    // Zero is written with a plus sign.
    const Case cases[] = {
        { 0, CFraction(1, 4), -2, "Tonhöhe: -2.  Zeit: +1/4" },
        { 0, CFraction(0, 1), 0, "Tonhöhe: +0.  Zeit: +0" },
        { 6, CFraction(-3, 8), 12, "Tonhöhe: +12.  Zeit: -3/8" },
        { 4, CFraction(1, 8), 1, "Tonhöhe: +1.  Zeit: +1/8" },
        { 2, CFraction(-1, 8), 0, "Zeit: -1/8" },
        { 3, CFraction(1, 2), 0, "Zeit: +1/2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No begin is needed here: the mode and the two offsets are enough for the text.
        ToneTracking t;
        t.mode = c.mode;
        t.delta = c.delta;
        t.pitchDelta = c.pitchDelta;
        EXPECT_EQ(t.statusText(), QString::fromUtf8(c.text));
    }
    // The cursor of each kind while a drag runs.
    s.select({ RecogSelTone(0, 2) });
    // Mode 6 is moved by keys and gets no carpet widget, unlike the mouse drags.
    for (int mode : { 0, 2, 3, 6 }) {
        ToneTracking t;
        t.begin(s.view.get(), mode, mode == 6 ? nullptr : s.carpet(), RecogSelTone(0, 2), false, 0);
        ASSERT_TRUE(QApplication::overrideCursor());
        // Qt reports BitmapCursor for a cursor made from an image, so mode 0 shows one of its own
        // and not a standard shape.
        const Qt::CursorShape expected = mode == 0 ? Qt::BitmapCursor
            : mode == 6                            ? Qt::SizeAllCursor
                                                   : Qt::SizeHorCursor;
        EXPECT_EQ(QApplication::overrideCursor()->shape(), expected) << mode;
        // Override cursors are stacked, so each begin needs its finish. The check after the loop
        // finds any that is left.
        t.finish();
    }
    EXPECT_FALSE(QApplication::overrideCursor());
}
