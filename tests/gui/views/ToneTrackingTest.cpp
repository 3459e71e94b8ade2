// The tone drag gesture on a real transcription view: the state and bounds
// that begin sets up, the offsets that mouse moves and key steps choose
// (dead zone, snapping, bounds), the undo text, the Ctrl-click toggle, the
// rhythm scale, the feedback list and the end of a gesture whose view goes.

#include "ViewTestDoc.h"

#include "edit/RecogEditor.h"
#include "edit/RecogOpTonesDrag.h"
#include "views/ToneTracking.h"
#include "views/ToneWidget.h"

#include <QCursor>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace tonetrackingtest {

// 4/4 at 120 beats a minute: a whole note (one bar) lasts 2 s. Voice 0 has
// a chord at 0, a tone off the quarter raster and two more tones.
QString dragText()
{
    return QStringLiteral("staves treble:2 bass\n"
                          "voice 0: 60@0-1/4 64@0-1/4 67@1/2-1 72@1-2\n"
                          "voice 1: 62@1/8-1/2 96@2-3 107@3-4\n"
                          "voice 2: 48@0-1\n");
}

QVector<CFraction> quarters(int count)
{
    QVector<CFraction> out;
    for (int i = 0; i <= count; ++i)
        out.append(CFraction(i, 4));
    return out;
}

QVector<CFraction> quartersBetween(CFraction from, CFraction to)
{
    QVector<CFraction> out;
    for (CFraction p = from; p <= to; p += CFraction(1, 4))
        out.append(p);
    return out;
}

void sendCtrl(QWidget* target, bool down)
{
    if (down)
        QTest::keyPress(target, Qt::Key_Control, Qt::ControlModifier);
    else
        QTest::keyRelease(target, Qt::Key_Control, Qt::NoModifier);
}

// A view of the drag document with the quarter raster; quantised: the
// playback plays the rhythm positions (rhythm mode of the mouse kinds).
struct DragScene
{
    explicit DragScene(bool quantised = true)
    {
        doc = viewtest::makeDoc(dragText());
        // The tones' places in the recording, from their rhythm positions.
        const BeatTable& beats = doc->beatTable();
        for (QVector<RecogTone>& voice : doc->result().tones) {
            for (RecogTone& t : voice) {
                t.beginSample = doc->timeToSample(beats.rhythmTToTime(t.rhythmBegin.toDouble()));
                t.endSample = doc->timeToSample(beats.rhythmTToTime(t.rhythmEnd.toDouble()));
            }
        }
        view = viewtest::makeView(doc.get());
        RecogViewSettings s = view->viewSettings();
        s.raster = RhythmRaster(4, false);
        view->setViewSettings(s);
        SoundSettings sound = view->soundSettings();
        sound.quantised = quantised;
        view->setSoundSettings(sound);
        // No Ctrl held from an earlier test.
        sendCtrl(view.get(), false);
    }
    void select(const QVector<RecogSelTone>& tones)
    {
        RecogSel sel;
        sel.setTones(tones);
        sel.anchorVoice = tones.first().voice;
        view->setSelection(sel, false);
    }
    // The mouse over the tone carpet at x (widget pixels), mid-height.
    QWidget* mouseAt(int x)
    {
        QWidget* host = view->toneWidget();
        QCursor::setPos(host->mapToGlobal(QPoint(x, host->height() / 2)));
        return host;
    }
    std::unique_ptr<RecogDoc> doc;
    std::unique_ptr<RecogView> view;
};

} // namespace tonetrackingtest

using tonetrackingtest::DragScene;

TEST(ToneTracking, SnapToTheNearerBoundaryAndTheLaterPosition)
{
    const QVector<CFraction> raster = tonetrackingtest::quarters(8);
    struct Case {
        const char* what;
        int kind;
        CFraction begin, end, g, expected;
    };
    const Case cases[] = {
        // A tone from 1/8 to 1/2: both boundaries 1/16 from a position.
        { "tie of the boundaries: the beginning", 0, CFraction(1, 8), CFraction(1, 2), CFraction(1, 16),
          CFraction(1, 8) },
        { "the beginning nearer", 0, CFraction(1, 8), CFraction(1, 2), CFraction(3, 32), CFraction(1, 8) },
        { "the end nearer", 0, CFraction(1, 8), CFraction(1, 2), CFraction(7, 32), CFraction(1, 4) },
        { "score preview as carpet", 1, CFraction(1, 8), CFraction(1, 2), CFraction(7, 32), CFraction(1, 4) },
        // The end lands midway between 1/2 and 3/4: the later one.
        { "midway: the later position", 3, CFraction(1, 4), CFraction(1, 2), CFraction(1, 8), CFraction(1, 4) },
        { "midway backwards", 3, CFraction(1, 4), CFraction(1, 2), CFraction(-1, 8), CFraction(0, 1) },
        { "beginnings only", 2, CFraction(1, 8), CFraction(1, 2), CFraction(7, 32), CFraction(1, 8) },
        { "ends after an insert", 4, CFraction(1, 8), CFraction(1, 2), CFraction(1, 16), CFraction(0, 1) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ToneTracking::snapDelta(raster, c.begin, c.end, c.g, c.kind), c.expected);
    }
    EXPECT_EQ(ToneTracking::nearestSnap({}, CFraction(3, 4)), CFraction(0, 1));
    EXPECT_EQ(ToneTracking::nearestSnap(raster, CFraction(9, 1)), CFraction(2, 1));
    EXPECT_EQ(ToneTracking::nearestSnap(raster, CFraction(-1, 8)), CFraction(0, 1));
}

TEST(ToneTracking, BeginSetsUpStateBoundsAndCursor)
{
    DragScene s(false);
    RecogDoc& doc = *s.doc;
    s.select({ RecogSelTone(0, 3) }); // 72 from 1 to 2 (samples 200 .. 400)
    QWidget* host = s.mouseAt(300);
    const CFraction end = doc.voiceChords().scoreEnd;
    ASSERT_GT(end, CFraction(2, 1));

    struct Case {
        int kind;
        CFraction deltaMin, deltaMax;
        double timeMin, timeMax;
    };
    // Boundary drags stop one raster step (or 0.05 s) before the other end.
    const Case cases[] = {
        { 0, CFraction(-1, 1), end - CFraction(2, 1), -1.0, end.toDouble() - 2.0 },
        { 2, CFraction(-1, 1), CFraction(3, 4), -1.0, 0.975 },
        { 3, CFraction(-3, 4), end - CFraction(2, 1), -0.975, end.toDouble() - 2.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ToneTracking t;
        t.begin(s.view.get(), c.kind, host, RecogSelTone(0, 3), false, 0);
        EXPECT_EQ(t.doc.data(), s.doc.get());
        EXPECT_EQ(t.view.data(), s.view.get());
        EXPECT_EQ(t.host.data(), host);
        EXPECT_FALSE(t.rhythmic);
        EXPECT_EQ(t.deltaMin, c.deltaMin);
        EXPECT_EQ(t.deltaMax, c.deltaMax);
        EXPECT_NEAR(t.timeDeltaMin, c.timeMin, 1e-3);
        EXPECT_NEAR(t.timeDeltaMax, c.timeMax, 1e-3);
        EXPECT_EQ(t.pitchDeltaMin, doc.minPitch() - 72);
        EXPECT_EQ(t.pitchDeltaMax, doc.maxPitch() - 72);
        EXPECT_EQ(t.snaps, s.view->rasterPositions(CFraction(0, 1), end));
        EXPECT_EQ(t.origTones, doc.result().tones);
        EXPECT_EQ(t.startX, 300 + s.view->toneWidget()->scrollPos().x());
        // One open step, a blank cursor, the cursor track hidden.
        ASSERT_TRUE(t.op);
        EXPECT_EQ(doc.editor()->currentOp(), t.op);
        // The kind's cursor: the tone drag's pointer, or the border arrows.
        ASSERT_TRUE(QApplication::overrideCursor());
        EXPECT_EQ(QApplication::overrideCursor()->shape(),
                  c.kind == 0 || c.kind == 1 ? Qt::BitmapCursor : Qt::SizeHorCursor);
        EXPECT_FALSE(s.view->isToneCursorTrackVisible());
        if (c.kind == 2) {
            EXPECT_EQ(s.view->selection().position, CFraction(1, 1));
        }
        if (c.kind == 3) {
            EXPECT_EQ(s.view->selection().position, CFraction(2, 1));
        }
        t.finish();
        EXPECT_EQ(doc.editor()->currentOp(), nullptr);
        EXPECT_EQ(doc.editor()->stepCount(), 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(s.view->isToneCursorTrackVisible());
        EXPECT_FALSE(s.view->rhythmTScaleState().onTones);
    }

    // The snapped bounds of border drags keep one raster step of the tone.
    s.select({ RecogSelTone(1, 0) }); // 62 from 1/8 to 1/2
    ToneTracking ends;
    ends.begin(s.view.get(), 3, host, RecogSelTone(1, 0), false, 0);
    EXPECT_EQ(ends.deltaMin, CFraction(-1, 4)); // the end stops at 1/4
    ends.finish();
    ToneTracking begins;
    begins.begin(s.view.get(), 2, host, RecogSelTone(1, 0), false, 0);
    EXPECT_EQ(begins.deltaMax, CFraction(1, 8)); // the beginning stops at 1/4
    begins.finish();
}

TEST(ToneTracking, DeadZoneWithoutRhythmMode)
{
    DragScene s(false);
    s.select({ RecogSelTone(0, 2) }); // 67 from 1/2 to 1
    QWidget* host = s.mouseAt(300);
    ToneTracking t;
    t.begin(s.view.get(), 0, host, RecogSelTone(0, 2), false, 0);
    ASSERT_FALSE(t.rhythmic);
    // A whole note lasts 2 s: one pixel's worth in whole notes.
    const double onePixel = (s.view->pixToTime(1, false) - s.view->pixToTime(0, false)) / 2.0;
    ASSERT_GT(onePixel, 0.0);
    t.move(10, 0);
    t.move(-10, 0);
    EXPECT_EQ(t.timeDelta, 0.0);
    EXPECT_EQ(t.delta, CFraction(0, 1));
    t.move(11, 0);
    EXPECT_NEAR(t.timeDelta, onePixel, 1e-9);
    t.move(-11, 0);
    EXPECT_NEAR(t.timeDelta, -onePixel, 1e-9);
    // Far to the left: the piece begins at 0, so the tone moves back at most
    // to it.
    t.move(-5000, 0);
    EXPECT_NEAR(t.timeDelta, t.timeDeltaMin, 1e-9);
    EXPECT_NEAR(t.timeDeltaMin, -0.5, 1e-3);
    t.finish();
}

TEST(ToneTracking, MovesSnapBoundAndFollowCtrl)
{
    DragScene s(true);
    RecogDoc& doc = *s.doc;
    s.select({ RecogSelTone(0, 2) }); // 67 from 1/2 to 1
    QWidget* host = s.mouseAt(300);
    ToneTracking t;
    t.begin(s.view.get(), 0, host, RecogSelTone(0, 2), false, 0);
    ASSERT_TRUE(t.rhythmic);
    EXPECT_FALSE(t.copy);
    EXPECT_EQ(t.description(), QStringLiteral("Töne verschieben"));

    // Pixels of a quarter note (half a second).
    const double pxPerSecond = 1.0 / (s.view->pixToTime(1, false) - s.view->pixToTime(0, false));
    const int quarterPx = int(std::lround(0.5 * pxPerSecond));
    ASSERT_GT(quarterPx, 4);
    // No dead zone in rhythm mode: a little more than half a quarter snaps
    // to the next quarter, a little less stays.
    t.move(quarterPx / 2 + 2, 0);
    EXPECT_EQ(t.delta, CFraction(1, 4));
    t.move(quarterPx / 2 - 2, 0);
    EXPECT_EQ(t.delta, CFraction(0, 1));
    t.move(-100 * quarterPx, 0);
    EXPECT_EQ(t.delta, CFraction(-1, 2)); // the beginning stops at 0
    EXPECT_EQ(t.timeDelta, 0.0);

    // Pitch: up by whole semitones of the carpet, bounded by the range.
    const double h = std::max(1.0, s.view->semitoneHeight());
    t.move(0, -int(std::ceil(3 * h)));
    EXPECT_EQ(t.pitchDelta, 3);
    EXPECT_EQ(t.delta, CFraction(0, 1));
    t.move(0, 1000000);
    EXPECT_EQ(t.pitchDelta, doc.minPitch() - 67);

    // Ctrl during the move copies; its release moves again.
    tonetrackingtest::sendCtrl(s.view.get(), true);
    t.move(0, 0);
    EXPECT_TRUE(t.copy);
    EXPECT_EQ(t.description(), QStringLiteral("Töne kopieren"));
    tonetrackingtest::sendCtrl(s.view.get(), false);
    t.move(0, 0);
    EXPECT_FALSE(t.copy);
    EXPECT_EQ(t.description(), QStringLiteral("Töne verschieben"));
    t.finish();
    EXPECT_EQ(doc.editor()->stepCount(), 0); // back where it began: nothing filed

    // A boundary drag never changes the pitch and keeps its own text.
    ToneTracking border;
    border.begin(s.view.get(), 3, host, RecogSelTone(0, 2), false, 0);
    border.move(0, -int(std::ceil(5 * h)));
    EXPECT_EQ(border.pitchDelta, 0);
    EXPECT_EQ(border.description(), QStringLiteral("Tongrenze ziehen"));
    tonetrackingtest::sendCtrl(s.view.get(), true);
    border.move(quarterPx, 0);
    EXPECT_FALSE(border.copy);
    tonetrackingtest::sendCtrl(s.view.get(), false);
    border.finish();

    ToneTracking inserted;
    inserted.begin(s.view.get(), 4, host, RecogSelTone(0, 2), false, 1);
    EXPECT_EQ(inserted.alteration, 1);
    EXPECT_EQ(inserted.description(), QStringLiteral("Ton ziehen nach Einfügen"));
    inserted.finish();
}

TEST(ToneTracking, KeyStepsByRasterAndSemitones)
{
    DragScene s(false);
    struct Step {
        int time, pitch;
        CFraction delta;
        int pitchDelta;
    };
    struct Case {
        const char* what;
        QVector<RecogSelTone> tones;
        QVector<Step> steps;
    };
    const Case cases[] = {
        { "two tones on the raster",
          { RecogSelTone(0, 2), RecogSelTone(0, 3) },
          { { 1, 0, CFraction(1, 4), 0 }, { 1, 0, CFraction(1, 2), 0 }, { -1, 0, CFraction(1, 4), 0 } } },
        // 62 from 1/8 to 1/2: the nearer boundary sets the step; the piece
        // begins at 0.
        { "a tone off the raster",
          { RecogSelTone(1, 0) },
          { { 1, 0, CFraction(1, 8), 0 }, { 1, 0, CFraction(1, 4), 0 }, { -1, 0, CFraction(1, 8), 0 },
            { -1, 0, CFraction(0, 1), 0 }, { -1, 0, CFraction(-1, 8), 0 }, { -1, 0, CFraction(-1, 8), 0 } } },
        // 107 of 108: one step up, then the top; down works.
        { "top of the range",
          { RecogSelTone(1, 2) },
          { { 0, 1, CFraction(0, 1), 1 }, { 0, 1, CFraction(0, 1), 1 }, { 0, -12, CFraction(0, 1), -11 } } },
        // 96: page up reaches 108; 96 and 107 together: page up is ignored.
        { "page up within the range", { RecogSelTone(1, 1) }, { { 0, 12, CFraction(0, 1), 12 } } },
        { "page up leaving the range",
          { RecogSelTone(1, 1), RecogSelTone(1, 2) },
          { { 0, 12, CFraction(0, 1), 0 }, { 0, 1, CFraction(0, 1), 1 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.select(c.tones);
        ToneTracking t;
        t.begin(s.view.get(), 6, nullptr, RecogSelTone(0, 0), true, 0);
        EXPECT_TRUE(t.rhythmic);
        EXPECT_FALSE(t.toggleOnClick);
        EXPECT_EQ(t.anchor, RecogSelTone());
        EXPECT_TRUE(t.host.isNull());
        for (const Step& st : c.steps) {
            t.keyStep(st.time, st.pitch);
            EXPECT_EQ(t.delta, st.delta);
            EXPECT_EQ(t.pitchDelta, st.pitchDelta);
        }
        t.finish();
        // The next case starts from the original tones.
        s.doc->editor()->setIndex(0, nullptr);
    }
}

TEST(ToneTracking, CtrlClickWithoutMoveDeselects)
{
    DragScene s(true);
    s.select({ RecogSelTone(0, 0), RecogSelTone(0, 1) });
    QWidget* host = s.mouseAt(100);
    ToneTracking t;
    t.begin(s.view.get(), 0, host, RecogSelTone(0, 1), true, 0);
    t.finish();
    EXPECT_EQ(s.view->selection().selTones, QVector<RecogSelTone>({ RecogSelTone(0, 0) }));
    EXPECT_EQ(s.doc->editor()->stepCount(), 0);
    EXPECT_EQ(s.doc->editor()->currentOp(), nullptr);
}

TEST(ToneTracking, FeedbackListAndRhythmScale)
{
    DragScene s(true);
    QWidget* host = s.mouseAt(100);
    struct Case {
        const char* what;
        int kind;
        QVector<RecogSelTone> tones;
        RecogSelTone anchor;
        QVector<int> feedback;
        CFraction from, to;
        QVector<CFraction> highlights;
    };
    const Case cases[] = {
        { "chord", 0, { RecogSelTone(0, 0), RecogSelTone(0, 1) }, RecogSelTone(0, 1), { 60, 64 }, CFraction(0, 1),
          CFraction(1, 1), { CFraction(0, 1), CFraction(1, 4) } },
        { "different beginnings", 0, { RecogSelTone(0, 1), RecogSelTone(0, 2) }, RecogSelTone(0, 2), {},
          CFraction(0, 1), CFraction(1, 1), { CFraction(1, 2), CFraction(1, 1) } },
        { "beginning", 2, { RecogSelTone(0, 2) }, RecogSelTone(0, 2), { 67 }, CFraction(0, 1), CFraction(1, 1),
          { CFraction(1, 2) } },
        { "end", 3, { RecogSelTone(0, 2) }, RecogSelTone(0, 2), { 67 }, CFraction(0, 1), CFraction(1, 1),
          { CFraction(1, 1) } },
        // After an insert: the chord of the inserted tone in its voice.
        { "inserted", 4, { RecogSelTone(0, 1) }, RecogSelTone(0, 1), { 60, 64 }, CFraction(0, 1), CFraction(1, 1),
          { CFraction(1, 4) } },
        { "keys", 6, { RecogSelTone(0, 1), RecogSelTone(0, 2) }, RecogSelTone(), {}, CFraction(0, 1),
          CFraction(1, 1), { CFraction(0, 1), CFraction(1, 1) } },
        { "keys over two bars", 6, { RecogSelTone(0, 3) }, RecogSelTone(), { 72 }, CFraction(1, 1),
          CFraction(2, 1), { CFraction(1, 1), CFraction(2, 1) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.select(c.tones);
        ToneTracking t;
        t.begin(s.view.get(), c.kind, c.kind == 6 ? nullptr : host, c.anchor, false, 0);
        EXPECT_EQ(t.feedback, !c.feedback.isEmpty());
        QVector<int> pitches;
        for (const FeedbackTone& f : t.feedbackTones)
            pitches.append(f.pitch);
        EXPECT_EQ(pitches, c.feedback);
        const RhythmTScaleState state = s.view->rhythmTScaleState();
        EXPECT_TRUE(state.onTones);
        EXPECT_EQ(state.from, c.from);
        EXPECT_EQ(state.to, c.to);
        EXPECT_EQ(state.marks, tonetrackingtest::quartersBetween(c.from, c.to));
        EXPECT_EQ(state.highlights, c.highlights);
        t.finish();
        EXPECT_FALSE(s.view->rhythmTScaleState().onTones);
    }

    // A pitch offset sounds the tones moved.
    s.select({ RecogSelTone(0, 0), RecogSelTone(0, 1) });
    ToneTracking t;
    t.begin(s.view.get(), 6, nullptr, RecogSelTone(), false, 0);
    t.keyStep(0, 2);
    t.playFeedback();
    ASSERT_EQ(t.feedbackTones.size(), 2);
    EXPECT_EQ(t.feedbackTones[0].pitch, 62);
    EXPECT_EQ(t.feedbackTones[1].pitch, 66);
    t.finish();
}

TEST(ToneTracking, ViewClosedMidDragLeavesNoOpenStep)
{
    DragScene s(true);
    RecogDoc* doc = s.doc.get();
    s.select({ RecogSelTone(0, 2) });
    QWidget* host = s.mouseAt(100);
    const auto tones = doc->result().tones;
    auto t = std::make_unique<ToneTracking>();
    t->begin(s.view.get(), 0, host, RecogSelTone(0, 2), false, 0);
    ASSERT_NE(doc->editor()->currentOp(), nullptr);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    s.view.reset();
    t.reset();
    EXPECT_EQ(doc->editor()->currentOp(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(doc->result().tones, tones);
    EXPECT_EQ(doc->editor()->stepCount(), 0);

    // With its document gone as well, the gesture only gives the cursor back.
    DragScene other(true);
    other.select({ RecogSelTone(0, 2) });
    auto gone = std::make_unique<ToneTracking>();
    gone->begin(other.view.get(), 0, other.mouseAt(100), RecogSelTone(0, 2), false, 0);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    other.view.reset();
    other.doc.reset();
    EXPECT_TRUE(gone->doc.isNull());
    gone.reset();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ToneTracking, ScorePreviewSemitoneHeight)
{
    struct Case {
        double staffSpaceMm, zoom, expected;
    };
    // 7 mm at zoom 4: 105.83 pixels of staff space, 7/24 of it per semitone.
    const Case cases[] = { { 7.0, 4.0, 7.0 * 4.0 * 96.0 / 25.4 * 7.0 / 24.0 }, { 1.75, 1.0, 8.0 }, { 0.0, 3.0, 8.0 } };
    for (const Case& c : cases)
        EXPECT_NEAR(scorePreviewSemitoneHeight(c.staffSpaceMm, c.zoom), c.expected, 1e-9)
            << c.staffSpaceMm << " " << c.zoom;
}

TEST(ToneTracking, ScorePreviewKindsStepByTheStaffSpace)
{
    DragScene s(true);
    s.select({ RecogSelTone(0, 2) }); // 67
    QWidget* host = s.mouseAt(100);

    // The score preview's kinds step by its staff space.
    const double h = scorePreviewSemitoneHeight(s.doc->voiceTable().staffSpace(),
                                                s.view->zoomFactorOf(RecogView::ZoomScore));
    ToneTracking preview;
    preview.begin(s.view.get(), 5, host, RecogSelTone(0, 2), false, 0);
    preview.move(0, -int(std::ceil(2 * h)));
    EXPECT_EQ(preview.pitchDelta, 2);
    preview.move(0, int(std::floor(h)) - 1); // less than a step down
    EXPECT_EQ(preview.pitchDelta, 0);
    preview.finish();
}
