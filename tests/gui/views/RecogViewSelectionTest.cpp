// The view's selection: filtering by display mode, adaptation, the tone
// cursor's keys, snap positions and the coupling with the play position.

#include "ViewTestDoc.h"

#include "scrollzoom/ScrollZoomWidget.h"
#include "views/ObjManagerInst.h"
#include "views/ToneStripeLayout.h"
#include "views/ToneWidget.h"

#include <QCursor>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include "utility/TimeFunctions.h"

#include <gtest/gtest.h>

using viewtest::makeDoc;
using viewtest::makeView;

namespace {

// Voice 1 has a tone boundary at 3/8, off the quarter raster; the harmonies
// change at 5/8.
QString snapText()
{
    return QStringLiteral("staves treble:2 bass\n"
                          "voice 0: 67@0-1/4 71@1/4-1/2 72@1/2-1 74@1-2\n"
                          "voice 1: 60@0-3/8 64@3/8-1\n"
                          "voice 2: 48@0-1 43@1-2\n"
                          "harm C@0-5/8 G@5/8-1\n");
}

QVector<CFraction> fr(std::initializer_list<std::pair<int, int>> list)
{
    QVector<CFraction> out;
    for (const auto& p : list)
        out.append(CFraction(p.first, p.second));
    return out;
}

void focus(RecogView& view)
{
    view.activateWindow();
    QApplication::setActiveWindow(&view);
    view.setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    ASSERT_TRUE(view.hasFocus());
}

RecogSel cursorAt(int voice, CFraction pos)
{
    RecogSel sel;
    sel.anchorVoice = voice;
    sel.position = pos;
    return sel;
}

} // namespace

TEST(RecogViewSelection, FilterAndAdaptation)
{
    auto doc = makeDoc(snapText());
    auto view = makeView(doc.get());
    int changes = 0;
    QObject::connect(view.get(), &RecogView::si_selectionChanged, [&changes] { ++changes; });

    RecogSel tones;
    tones.setTones({ RecogSelTone{ 0, 1 }, RecogSelTone{ 1, 0 } });
    view->setSelection(tones, false);
    EXPECT_TRUE(view->selection().isTones());
    EXPECT_EQ(changes, 1);
    // The same again: nothing.
    view->setSelection(view->selection(), false);
    EXPECT_EQ(changes, 1);

    // In mode 0 without adaptation a tone selection is emptied.
    view->setDisplayMode(RecogView::DisplayBeats);
    EXPECT_TRUE(view->selection().isEmpty());
    view->setSelection(tones, false);
    EXPECT_TRUE(view->selection().isEmpty());

    // With adaptation and a stamp of mode 2 the view switches to mode 2.
    RecogSel stamped = tones;
    stamped.userData = QVariantList{ 2 };
    view->setSelection(stamped, true);
    EXPECT_EQ(view->displayMode(), RecogView::DisplayPost);
    EXPECT_TRUE(view->selection().isTones());
    EXPECT_EQ(view->selection().selTones.size(), 2);

    // Harmonies with the harmony lane off: adaptation switches it on.
    RecogViewSettings s = view->viewSettings();
    s.showHarmonies = false;
    view->setViewSettings(s);
    RecogSel harmonies;
    harmonies.setHarmonies({ 1 });
    view->setSelection(harmonies, false);
    EXPECT_TRUE(view->selection().isEmpty());
    view->setSelection(harmonies, true);
    EXPECT_TRUE(view->viewSettings().showHarmonies);
    EXPECT_TRUE(view->selection().isHarmonies());

    // Items that no longer exist are dropped.
    RecogSel stale;
    stale.setTones({ RecogSelTone{ 0, 99 } });
    view->setSelection(stale, false);
    EXPECT_TRUE(view->selection().isEmpty());
}

TEST(RecogViewSelection, SnapPositionsByKind)
{
    auto doc = makeDoc(snapText());
    auto view = makeView(doc.get());
    RecogViewSettings s = view->viewSettings();
    s.raster = RhythmRaster(4, false);
    view->setViewSettings(s);
    const CFraction zero(0, 1);
    const CFraction one(1, 1);
    EXPECT_EQ(view->snapPositions(zero, one, 0), fr({ { 0, 1 }, { 1, 4 }, { 1, 2 }, { 3, 4 }, { 1, 1 } }));
    EXPECT_EQ(view->snapPositions(zero, one, 1), fr({ { 0, 1 }, { 1, 4 }, { 3, 8 }, { 1, 2 }, { 3, 4 }, { 1, 1 } }));
    EXPECT_EQ(view->snapPositions(zero, one, 2), fr({ { 0, 1 }, { 1, 4 }, { 1, 2 }, { 5, 8 }, { 3, 4 }, { 1, 1 } }));
    EXPECT_EQ(view->rasterPositions(zero, one), view->snapPositions(zero, one, 0));
    // Only positions inside the range; the raster starts at the bar line.
    EXPECT_EQ(view->snapPositions(CFraction(5, 16), CFraction(9, 16), 1), fr({ { 3, 8 }, { 1, 2 } }));
    // With triplets the triplet raster joins in.
    s.raster = RhythmRaster(4, true);
    view->setViewSettings(s);
    EXPECT_EQ(view->snapPositions(zero, CFraction(1, 2), 0),
              fr({ { 0, 1 }, { 1, 6 }, { 1, 4 }, { 1, 3 }, { 1, 2 } }));
    // Clamped to the end of the chord sequences.
    const CFraction end = doc->voiceChords().scoreEnd;
    EXPECT_EQ(view->snapPositions(end, end + CFraction(4, 1), 0).last(), end);

    // Snapped positions: 0.8 s is 2/5 of a whole note at 120 beats a minute.
    s.raster = RhythmRaster(4, false);
    view->setViewSettings(s);
    struct Case {
        double time;
        int kind;
        CFraction expected;
    };
    const Case cases[] = {
        { 0.8, 0, CFraction(1, 4) },  // chord of the cursor voice (0)
        { 0.8, 1, CFraction(3, 8) },  // voice 1's boundary
        { 1.3, 2, CFraction(5, 8) },  // the harmony change at 0.65
        { -4.0, 1, CFraction(0, 1) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(view->snappedRhythmT(c.time, c.kind), c.expected) << c.time << " kind " << c.kind;
}

TEST(RecogViewSelection, ArrowKeysMoveTheToneCursor)
{
    struct Case {
        const char* name;
        int voice;
        CFraction pos;
        int key;
        Qt::KeyboardModifiers mods;
        int expVoice;
        CFraction expPos;
    };
    const Case cases[] = {
        { "right to the next chord", 0, CFraction(0, 1), Qt::Key_Right, Qt::NoModifier, 0, CFraction(1, 4) },
        { "left to the chord before", 0, CFraction(1, 2), Qt::Key_Left, Qt::NoModifier, 0, CFraction(1, 4) },
        { "left at the first chord stays", 0, CFraction(0, 1), Qt::Key_Left, Qt::NoModifier, 0, CFraction(0, 1) },
        { "right in voice 1", 1, CFraction(0, 1), Qt::Key_Right, Qt::NoModifier, 1, CFraction(3, 8) },
        { "up on voice 0 stays", 0, CFraction(1, 4), Qt::Key_Up, Qt::NoModifier, 0, CFraction(1, 4) },
        { "down", 0, CFraction(1, 4), Qt::Key_Down, Qt::NoModifier, 1, CFraction(1, 4) },
        { "down on the last voice stays", 2, CFraction(0, 1), Qt::Key_Down, Qt::NoModifier, 2, CFraction(0, 1) },
        { "ctrl right: next snap position", 2, CFraction(0, 1), Qt::Key_Right, Qt::ControlModifier, 2, CFraction(1, 16) },
        { "ctrl left: snap position before", 0, CFraction(3, 8), Qt::Key_Left, Qt::ControlModifier, 0, CFraction(5, 16) },
    };
    auto doc = makeDoc(snapText());
    auto view = makeView(doc.get());
    focus(*view);
    for (const Case& c : cases) {
        view->setSelection(cursorAt(c.voice, c.pos), false);
        QTest::keyClick(view.get(), Qt::Key(c.key), c.mods);
        EXPECT_EQ(view->selection().anchorVoice, c.expVoice) << c.name;
        EXPECT_EQ(view->selection().position, c.expPos) << c.name;
        EXPECT_FALSE(view->selection().isTones()) << c.name;
    }
    // Ctrl+Right at the last snap position stays there.
    const CFraction end = doc->voiceChords().scoreEnd;
    view->setSelection(cursorAt(0, end), false);
    QTest::keyClick(view.get(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(view->selection().position, end);

    // A plain arrow drops a tone selection and keeps only the cursor.
    RecogSel tones = cursorAt(0, CFraction(0, 1));
    tones.setTones({ RecogSelTone{ 0, 0 } });
    view->setSelection(tones, false);
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_TRUE(view->selection().isEmpty());
    EXPECT_EQ(view->selection().position, CFraction(1, 4));
    // Shift extends the tones to the cursor.
    QTest::keyClick(view.get(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_TRUE(view->selection().isTones());
    EXPECT_EQ(view->selection().position, CFraction(1, 2));

    // The moved cursor moves the play position along.
    EXPECT_NEAR(doc->playCursor(), doc->beatTable().rhythmTToTime(0.5), 1e-9);
}

TEST(RecogViewSelection, ArrowsWithoutVoicesDoNothing)
{
    RecogDoc doc;
    doc.setAnalysisFormat(3, 1, 1000, 10.0);
    doc.voiceTable().setLayoutXml(QStringLiteral("no layout")); // derives no voices
    ASSERT_EQ(doc.voiceTable().voiceCount(), 0);
    auto view = makeView(&doc);
    focus(*view);
    const RecogSel before = view->selection();
    for (int key : { Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down })
        QTest::keyClick(view.get(), Qt::Key(key), Qt::ControlModifier);
    EXPECT_EQ(view->selection(), before);
}

TEST(RecogViewSelection, ToneCursorFollowsThePlayPositionBehindAFalseGate)
{
    auto doc = makeDoc(snapText());
    auto view = makeView(doc.get());
    EXPECT_TRUE(view->isEditInputActive());
    // While editing input is active the cursor stays.
    doc->setPlayCursor(1.1);
    EXPECT_EQ(view->selection().position, CFraction(0, 1));
    // Behind a false gate it takes the cursor voice's chord at or before.
    view->pushInputGate(false);
    EXPECT_FALSE(view->isEditInputActive());
    doc->setPlayCursor(1.2); // 0.6 of a whole note: voice 0's chord at 1/2
    EXPECT_EQ(view->selection().position, CFraction(1, 2));
    view->pushInputGate(true);
    EXPECT_TRUE(view->isEditInputActive());
    EXPECT_TRUE(view->popInputGate());
    EXPECT_FALSE(view->popInputGate());
    EXPECT_FALSE(view->popInputGate()); // an empty stack answers false
}

TEST(RecogViewSelection, SelectAll)
{
    auto doc = makeDoc(snapText());
    auto view = makeView(doc.get());
    EXPECT_TRUE(view->canSelectAll());
    view->selectAll();
    ASSERT_TRUE(view->selection().isTones());
    EXPECT_EQ(view->selection().selTones.size(), 8);
    EXPECT_FALSE(view->selTonesBeginTogether());
    RecogSel two;
    two.setTones({ RecogSelTone{ 0, 0 }, RecogSelTone{ 1, 0 } });
    view->setSelection(two, false);
    EXPECT_TRUE(view->selTonesBeginTogether());
    EXPECT_FALSE(view->selTonesEndTogether());
}

TEST(ToneStripes, OverlappingTonesOfOnePitch)
{
    struct Case {
        const char* name;
        const char* voices;
        // voice, tone, count, index
        QVector<std::array<int, 4>> expected;
    };
    const Case cases[] = {
        { "same start: voice 0 on top",
          "voice 0: 60@0-1/2\nvoice 1: 60@0-1/2\n",
          { { 0, 0, 2, 0 }, { 1, 0, 2, 1 } } },
        { "the earlier start keeps stripe 0",
          "voice 0: 60@1/4-1/2\nvoice 1: 60@0-1/2\n",
          { { 1, 0, 2, 0 }, { 0, 0, 2, 1 } } },
        { "a freed stripe is taken again",
          "voice 0: 60@0-1/2\nvoice 1: 60@1/4-1\nvoice 2: 60@3/4-1\n",
          { { 0, 0, 2, 0 }, { 1, 0, 2, 1 }, { 2, 0, 2, 0 } } },
        { "a tone alone keeps one stripe",
          "voice 0: 60@0-1/4 60@1/2-1\nvoice 1: 62@0-1\n",
          { { 0, 0, 1, 0 }, { 0, 1, 1, 0 }, { 1, 0, 1, 0 } } },
    };
    for (const Case& c : cases) {
        auto doc = makeDoc(QStringLiteral("staves treble:3\n") + QLatin1String(c.voices));
        auto view = makeView(doc.get(), QSize(600, 400), false);
        RecogViewSettings s = view->viewSettings();
        s.showTones = true;
        view->setViewSettings(s);
        // The text form places tones by rhythm positions.
        for (const auto& e : c.expected) {
            const ToneStripe rt = view->toneStripeLayout()->rhythmStripe(e[0], e[1]);
            EXPECT_EQ(rt.count, e[2]) << c.name << " voice " << e[0];
            EXPECT_EQ(rt.index, e[3]) << c.name << " voice " << e[0];
        }
    }
}

TEST(ToneStripes, HiddenVoicesTakePartOnlyWhenSelectedOrLit)
{
    auto doc = makeDoc(QStringLiteral("staves treble:2\nvoice 0: 60@0-1/2\nvoice 1: 60@1/4-1\n"));
    auto view = makeView(doc.get(), QSize(600, 400), false);
    RecogViewSettings s = view->viewSettings();
    s.showTones = true;
    s.voiceSel = VoiceSel(VoiceSel::Custom, { true, false });
    view->setViewSettings(s);
    ToneStripeLayout* layout = view->toneStripeLayout();
    EXPECT_EQ(layout->rhythmStripe(0, 0), ToneStripe());
    EXPECT_EQ(layout->rhythmStripe(1, 0), ToneStripe());
    // Selecting the hidden voice's tone makes both share the row.
    RecogSel sel;
    sel.setTones({ RecogSelTone{ 1, 0 } });
    view->setSelection(sel, false);
    EXPECT_EQ(layout->rhythmStripe(0, 0).count, 2);
    EXPECT_EQ(layout->rhythmStripe(1, 0).index, 1);
    // Lit instead of selected: the same.
    view->setSelection(RecogSel(), false);
    EXPECT_EQ(layout->rhythmStripe(1, 0), ToneStripe());
    view->setLightingTones({ RecogSelTone{ 1, 0 } }, Qt::red);
    EXPECT_EQ(layout->rhythmStripe(0, 0).count, 2);
    // The light moving on to a shown tone frees the row again, and lighting
    // the hidden one anew shares it again.
    view->setLightingTones({ RecogSelTone{ 0, 0 } }, Qt::red);
    EXPECT_EQ(layout->rhythmStripe(0, 0), ToneStripe());
    EXPECT_EQ(layout->rhythmStripe(1, 0), ToneStripe());
    view->setLightingTones({ RecogSelTone{ 0, 0 }, RecogSelTone{ 1, 0 } }, Qt::red);
    EXPECT_EQ(layout->rhythmStripe(1, 0).index, 1);
    // Tones hidden altogether: nothing shares.
    view->setLightingTones({}, QColor());
    s.showTones = false;
    view->setViewSettings(s);
    EXPECT_EQ(layout->rhythmStripe(0, 0), ToneStripe());
}

// A clock the blink test moves by hand.
double g_selectionTestClock = 1000.0;
double selectionTestClock()
{
    return g_selectionTestClock;
}

TEST(RecogViewSelection, ToneCursorBlinks)
{
    g_selectionTestClock = 1000.0;
    VezEdaviv::setClockSource(&selectionTestClock);
    struct ClockBack {
        ~ClockBack() { VezEdaviv::setClockSource(nullptr); }
    } clockBack;
    auto doc = makeDoc(snapText());
    auto view = makeView(doc.get());
    focus(*view);
    QSignalSpy blink(view.get(), &RecogView::si_toneCursorBlinkVisibleChanged);
    g_selectionTestClock += 0.4;
    view->on_timer();
    EXPECT_TRUE(view->isToneCursorBlinkVisible());
    EXPECT_EQ(blink.count(), 0);
    g_selectionTestClock += 0.2;
    view->on_timer();
    EXPECT_FALSE(view->isToneCursorBlinkVisible());
    ASSERT_EQ(blink.count(), 1);
    g_selectionTestClock += 0.55;
    view->on_timer();
    EXPECT_TRUE(view->isToneCursorBlinkVisible());
    g_selectionTestClock += 0.55;
    view->on_timer();
    EXPECT_FALSE(view->isToneCursorBlinkVisible());
    // A selection change shows the cursor again at once.
    view->setSelection(cursorAt(1, CFraction(0, 1)), false);
    EXPECT_TRUE(view->isToneCursorBlinkVisible());
    // With the cursor track hidden it stays visible.
    QSignalSpy track(view.get(), &RecogView::si_toneCursorTrackVisibleChanged);
    view->setToneCursorTrackVisible(false);
    view->setToneCursorTrackVisible(false);
    EXPECT_EQ(track.count(), 1);
    g_selectionTestClock += 2.0;
    view->on_timer();
    EXPECT_TRUE(view->isToneCursorBlinkVisible());
}

TEST(RecogViewSelection, AdaptedSelectionScrollsIntoView)
{
    // Tones near 8 s and pitch 90, out of view at the start.
    auto doc = makeDoc(QStringLiteral("staves treble:2\nvoice 0: 60@0-1/4 90@4-9/2\nvoice 1: 62@0-1/4\n"));
    auto view = makeView(doc.get(), QSize(700, 400));
    ScrollZoomWidget* time = view->scrollZoomWidget(RecogView::ZoomTime);
    ScrollZoomWidget* pitch = view->scrollZoomWidget(RecogView::ZoomPitch);
    view->setZoom(RecogView::ZoomTime, 1.0);
    time->setX1(0.0);
    pitch->setX1((doc->maxPitch() + 0.5 - 62.5) * 10.0); // pitch 62 at the top
    QApplication::processEvents();
    RecogSel sel;
    sel.setTones({ RecogSelTone{ 0, 1 } });
    // Without adaptation nothing scrolls.
    view->setSelection(sel, false);
    QTest::qWait(600);
    EXPECT_EQ(time->x1(), 0.0);
    view->setSelection(RecogSel(), false);
    // With adaptation the tone's time span and pitch come into view.
    view->setSelection(sel, true);
    EXPECT_TRUE(viewtest::settleScroll(time)); // animated over 0.5 s
    const double beginX = view->timeToPix(doc->beatTable().rhythmTToTime(4.0), true);
    const double endX = view->timeToPix(doc->beatTable().rhythmTToTime(4.5), true);
    EXPECT_GE(beginX, 0.0);
    EXPECT_LE(endX, view->toneWidget()->width());
    const double y = view->pitchToY(90.0);
    EXPECT_GE(y, 0.0);
    EXPECT_LE(y, view->toneWidget()->height());
}

TEST(ToneStripes, SamplePlacementHasItsOwnStripes)
{
    // Two tones at pitch 60 in two voices: whether they share the row is
    // decided apart for their rhythm positions and for their samples.
    struct Case {
        const char* name;
        const char* voices;
        int samples[2][2]; // begin, end of voice 0's and voice 1's tone
        int rhythmCount;
        int sampleCount;
    };
    const Case cases[] = {
        { "adjacent in rhythm, overlapping in samples", "voice 0: 60@0-1/2\nvoice 1: 60@1/2-1\n",
          { { 0, 120 }, { 100, 200 } }, 1, 2 },
        { "overlapping in rhythm, apart in samples", "voice 0: 60@0-1/2\nvoice 1: 60@1/4-1\n",
          { { 0, 100 }, { 150, 300 } }, 2, 1 },
    };
    for (const Case& c : cases) {
        auto doc = makeDoc(QStringLiteral("staves treble:2\n") + QLatin1String(c.voices));
        auto view = makeView(doc.get(), QSize(600, 400), false);
        RecogViewSettings s = view->viewSettings();
        s.showTones = true;
        view->setViewSettings(s);
        for (int v = 0; v < 2; ++v) {
            RecogTone& t = doc->result().tones[v][0];
            t.beginSample = c.samples[v][0];
            t.endSample = c.samples[v][1];
            doc->result().updateIndices(v, true, true);
        }
        view->updateToneStripes();
        ToneStripeLayout* layout = view->toneStripeLayout();
        for (int v = 0; v < 2; ++v) {
            EXPECT_EQ(layout->rhythmStripe(v, 0).count, c.rhythmCount) << c.name << " voice " << v;
            EXPECT_EQ(layout->sampleStripe(v, 0).count, c.sampleCount) << c.name << " voice " << v;
        }
        // The earlier begin keeps the top stripe.
        if (c.sampleCount == 2) {
            EXPECT_EQ(layout->sampleStripe(0, 0).index, 0) << c.name;
            EXPECT_EQ(layout->sampleStripe(1, 0).index, 1) << c.name;
        }
    }
}

TEST(RecogViewSelection, PitchRangeComesIntoViewOnALowCarpet)
{
    // A carpet 190 pixels high: a tone just below or above its edge is
    // scrolled into view with the 50-pixel margin by the pitch flag alone.
    auto doc = makeDoc(QStringLiteral("staves treble:2\nvoice 0: 60@0-1/4 72@1/4-1/2 48@1/2-1\n"));
    auto view = makeView(doc.get(), QSize(700, 400));
    ToneWidget* carpet = view->toneWidget();
    // The rows of the view share a height change: settle in a few steps.
    for (int i = 0; i < 5 && carpet->height() != 190; ++i) {
        view->resize(view->width(), view->height() + 190 - carpet->height());
        ASSERT_TRUE(viewtest::settleLayout(view.get()));
    }
    ASSERT_EQ(carpet->height(), 190);
    ScrollZoomWidget* pitch = view->scrollZoomWidget(RecogView::ZoomPitch);
    EXPECT_EQ(pitch->clientPixels(), carpet->height());
    view->setZoom(RecogView::ZoomPitch, 1.0); // 10 pixels a semitone
    struct Case {
        const char* what;
        int tone;         // index in voice 0
        double topPitch;  // pitch row at the carpet's top edge before
    };
    // The carpet shows 19 rows from the top pitch down: each tone starts
    // out of view or cut by an edge, below or above.
    const Case cases[] = { { "60 just below", 0, 79.5 }, { "60 half below", 0, 78.95 },
                           { "48 just below", 2, 67.5 },  { "72 just above", 1, 71.4 },
                           { "72 half above", 1, 72.0 } };
    for (const Case& c : cases) {
        view->setSelection(RecogSel(), false);
        pitch->setX1((doc->maxPitch() + 0.5 - c.topPitch) * 10.0);
        QApplication::processEvents();
        RecogSel sel;
        sel.setTones({ RecogSelTone{ 0, c.tone } });
        view->setSelection(sel, true, RecogView::SelShowPitches);
        EXPECT_TRUE(viewtest::settleScroll(pitch)) << c.what;
        const int p = doc->result().tones.at(0).at(c.tone).pitch;
        const double top = view->pitchToY(p + 0.5);
        const double bottom = view->pitchToY(p - 0.5);
        EXPECT_GE(top, 50.0 - 1.0) << c.what << " top " << top;
        EXPECT_LE(bottom, carpet->height() - 50.0 + 1.0) << c.what << " bottom " << bottom;
    }

    // A selection made in mode 2 brings the view back to mode 2 from another
    // mode whose carpet has another height: from mode 0 (the beat strip
    // instead of the harmony lane) and from mode 3 (neither, a taller
    // carpet). The range is made visible on the carpet of mode 2.
    for (int from : { int(RecogView::DisplayBeats), int(RecogView::DisplayAudioTones) }) {
        view->setDisplayMode(from);
        ASSERT_TRUE(viewtest::settleLayout(view.get()));
        const int fromHeight = carpet->height();
        ASSERT_NE(fromHeight, 190) << from;
        struct Shift {
            const char* what;
            double rowsFromBottom; // the tone's lower edge above the carpet's bottom, in rows
        };
        for (const Shift& c : { Shift{ "at the margin", 5.0 }, Shift{ "at the edge", 0.5 }, Shift{ "below", -1.5 } }) {
            view->setDisplayMode(from);
            ASSERT_TRUE(viewtest::settleLayout(view.get()));
            ASSERT_EQ(carpet->height(), fromHeight);
            // Tone 0 (pitch 60) with its lower edge at the given place.
            const double bottomRowPitch = 59.5 + c.rowsFromBottom;
            pitch->setX1((doc->maxPitch() + 0.5 - bottomRowPitch) * 10.0 - fromHeight);
            QApplication::processEvents();
            RecogSel sel;
            sel.setTones({ RecogSelTone{ 0, 0 } });
            sel.userData = QVariantList{ 2 };
            view->setSelection(sel, true, RecogView::SelShowPitches);
            ASSERT_EQ(view->displayMode(), RecogView::DisplayPost) << c.what;
            ASSERT_TRUE(viewtest::settleLayout(view.get()));
            EXPECT_TRUE(viewtest::settleScroll(pitch)) << c.what;
            ASSERT_EQ(carpet->height(), 190);
            const double top = view->pitchToY(60.5);
            const double bottom = view->pitchToY(59.5);
            EXPECT_LE(bottom, carpet->height() - 50.0 + 1.0) << c.what << " bottom " << bottom << " from mode " << from;
            EXPECT_GE(top, 50.0 - 1.0) << c.what << " top " << top << " from mode " << from;
            view->setSelection(RecogSel(), false);
        }
    }
}
