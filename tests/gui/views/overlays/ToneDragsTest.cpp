// Presses and drags on the tone boxes of the real tone carpet, driven with
// QTest: the press table, border drags, moves in both placements, copies,
// Escape, the Ctrl-click toggle, the double click, and a random series of
// drags whose document equals a full rebuild of the same tones.

#include "OverlayTestScene.h"

#include "export/VoiceChordModel.h"
#include "views/ToneTracking.h"

#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tonedragstest {

using overlaytest::OverlayScene;

// mods counts for the press alone: the release passes NoModifier, the state once the key is up.
// Each press needs its release, or the key stays held for what follows.
void holdKey(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods, bool down)
{
    if (down)
        QTest::keyPress(w, key, mods);
    else
        QTest::keyRelease(w, key, Qt::NoModifier);
}

// A press at from, moves to to, release there; modifiers held throughout.
void dragOnCarpet(OverlayScene& s, QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier,
                  Qt::MouseButton button = Qt::LeftButton)
{
    ToneWidget* w = s.carpet();
    // Hovering comes before the press so that the carpet's hover is already on what lies at from.
    s.hoverAt(from);
    QTest::mousePress(w, button, mods, from);
    QCursor::setPos(w->mapToGlobal(to));
    // Built by hand because QTest::mouseMove takes neither buttons nor modifiers, and a drag needs
    // both in its move. The whole distance arrives in this single event.
    QMouseEvent move(QEvent::MouseMove, to, w->mapToGlobal(to), Qt::NoButton, button, mods);
    QApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, button, mods, to);
    QApplication::processEvents();
}

// The reciprocal of the time one pixel covers: if pixel 1 lies 0.01 s after pixel 0, the result is
// 100.
double pixelsPerSecond(const RecogView* view)
{
    return 1.0 / (view->pixToTime(1, false) - view->pixToTime(0, false));
}

int stepCount(const OverlayScene& s)
{
    return s.doc->editor()->stepCount();
}

QString lastStep(const OverlayScene& s)
{
    const auto& steps = s.doc->editor()->steps();
    // With no step filed this gives a null string, so a comparison with a step name fails normally
    // instead of last() reading an empty list.
    return steps.isEmpty() ? QString() : steps.last().description;
}

// Groups must match in order as well as in content. The size check comes first because the loop
// indexes b by a's length.
bool sameChordGroups(const std::vector<ChordGroup>& a, const std::vector<ChordGroup>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].value != b[i].value || a[i].exactDuration != b[i].exactDuration || a[i].flags != b[i].flags
            || a[i].notes != b[i].notes)
            return false;
    }
    return true;
}

// Everything the document derives from its tones against a rebuild of all
// of it from the same tones.
void expectEqualsFullRebuild(const RecogDoc& doc, const std::string& where)
{
    // The rebuild works on a copy, so the document under test stays as the drags left it. The
    // chords come last because they are computed from the copy after its indices and score
    // positions.
    RecogResult full = doc.result();
    full.updateIndices(-1, true, true);
    full.calcScorePositions(-1, doc.beatTable());
    VoiceChordModel chords;
    recalcVoiceChords(chords, doc.beatTable(), doc.voiceTable(), full, doc.harmonies());
    const RecogResult& result = doc.result();
    // The loops below index result by full's sizes, so a mismatch must stop here. ASSERT leaves
    // just this function; a caller that wants to stop too has to look for the failure itself.
    ASSERT_EQ(result.tones.size(), full.tones.size()) << where;
    for (int v = 0; v < full.tones.size(); ++v) {
        SCOPED_TRACE(where + " voice " + std::to_string(v));
        for (int i = 0; i < full.tones[v].size(); ++i) {
            EXPECT_EQ(result.tones[v][i].quantBegin, full.tones[v][i].quantBegin);
            EXPECT_EQ(result.tones[v][i].quantEnd, full.tones[v][i].quantEnd);
        }
        // value() yields a default entry where a list is too short, so a missing voice is compared
        // as empty rather than read out of range.
        EXPECT_EQ(result.orderByBegin.value(v), full.orderByBegin.value(v));
        EXPECT_EQ(result.orderByRhythm.value(v), full.orderByRhythm.value(v));
        EXPECT_EQ(result.sampleIndex.value(v).breakpoints, full.sampleIndex.value(v).breakpoints);
        EXPECT_EQ(result.sampleIndex.value(v).buckets, full.sampleIndex.value(v).buckets);
        EXPECT_EQ(result.rhythmIndex.value(v).breakpoints, full.rhythmIndex.value(v).breakpoints);
        EXPECT_TRUE(sameChordGroups(doc.voiceChords().voiceChords.value(v), chords.voiceChords.value(v)));
        EXPECT_EQ(doc.voiceChords().voiceTimes.value(v), chords.voiceTimes.value(v));
    }
    EXPECT_EQ(doc.voiceChords().scoreEnd, chords.scoreEnd) << where;
}

} // namespace tonedragstest

using overlaytest::OverlayScene;

TEST(ToneDrags, PressTable)
{
    struct Case {
        // The text names the row in failure messages. An empty after list marks the Shift row,
        // whose expected selection is worked out in the loop.
        const char* what;
        QVector<RecogSelTone> before;
        RecogSelTone on;
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        QVector<RecogSelTone> after;
        bool copy; // the drag copies (checked while it runs)
    };
    const RecogSelTone t02(0, 2), t03(0, 3), t10(1, 0), t20(2, 0);
    const Case cases[] = {
        { "left on an unselected tone: it alone", { t03 }, t02, Qt::LeftButton, Qt::NoModifier, { t02 }, false },
        { "left on a selected tone keeps the selection", { t02, t03 }, t02, Qt::LeftButton, Qt::NoModifier,
          { t02, t03 }, false },
        { "right on an unselected tone: it alone", { t03 }, t02, Qt::RightButton, Qt::NoModifier, { t02 }, false },
        { "right on a selected tone keeps the selection", { t02, t03 }, t03, Qt::RightButton, Qt::NoModifier,
          { t02, t03 }, false },
        { "Ctrl on an unselected tone adds it and moves", { t03 }, t02, Qt::LeftButton, Qt::ControlModifier,
          { t02, t03 }, false },
        { "Ctrl on a selected tone copies", { t02, t03 }, t02, Qt::LeftButton, Qt::ControlModifier, { t02, t03 },
          true },
        { "Shift extends", { t10 }, t02, Qt::LeftButton, Qt::ShiftModifier, {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene for each row, so neither the selection nor a drag carries over from the
        // row before.
        OverlayScene s;
        s.select(c.before);
        const QPoint p = s.centre(c.on.voice, c.on.index);
        s.hoverAt(p);
        // Ctrl is held down as a key on the view as well as passed with the mouse event, and is
        // released again at the end of the row.
        if (c.mods & Qt::ControlModifier)
            tonedragstest::holdKey(s.view.get(), Qt::Key_Control, Qt::ControlModifier, true);
        QTest::mousePress(s.carpet(), c.button, c.mods, p);
        if (c.after.isEmpty()) {
            // Shift: the selection runs from the earlier selection to the tone.
            RecogSel expected;
            // Starts from the same tones and anchor voice that select() set up in the view, then
            // extends them with the document's own rule. Here that runs from a tone of voice 1 to
            // one of voice 0.
            expected.setTones(c.before);
            expected.anchorVoice = c.before.first().voice;
            expected.extendTonesToTone(*s.doc, c.on.voice, c.on.index);
            EXPECT_EQ(s.selected(), expected.selTones);
        } else {
            EXPECT_EQ(s.selected(), c.after);
        }
        ToneTracking* t = s.tones()->tracking();
        // A right press settles the selection like a left one but starts no drag, neither in the
        // tones object nor in the manager.
        if (c.button == Qt::RightButton) {
            EXPECT_FALSE(t);
            EXPECT_FALSE(s.carpet()->objManager()->isTracking());
        } else {
            ASSERT_TRUE(t);
            EXPECT_EQ(t->mode, 0);
            EXPECT_EQ(t->anchor, c.on);
            // Expected only where Ctrl meets a tone that was already selected. There a release
            // without movement takes the tone out of the selection, as the Ctrl-click test below
            // shows.
            EXPECT_EQ(t->toggleOnClick, c.copy);
            // Ctrl held: the first move copies exactly when the press did.
            t->move(0, 0);
            // Copying follows the key alone, so both Ctrl rows expect it, also the one whose tone
            // was not selected before.
            EXPECT_EQ(t->copy, c.mods.testFlag(Qt::ControlModifier));
        }
        QTest::mouseRelease(s.carpet(), c.button, c.mods, p);
        if (c.mods & Qt::ControlModifier)
            tonedragstest::holdKey(s.view.get(), Qt::Key_Control, Qt::NoModifier, false);
        // The release ends the drag, so t must not be used from here on.
        EXPECT_FALSE(s.tones()->tracking());
    }

    // Without editing (display mode 0) a press on a tone is swallowed: no
    // selection, no drag, no play-position change.
    OverlayScene s;
    s.view->setDisplayMode(RecogView::DisplayBeats);
    RecogViewSettings v = s.view->viewSettings();
    s.view->setDisplayMode(RecogView::DisplayPost);
    const QPoint p = s.centre(0, 2);
    s.hoverAt(p);
    s.view->setDisplayMode(RecogView::DisplayBeats);
    ObjHoverInfo h(300, ObjTonesHD{ 0, 0, 2, 0 }.toVariant());
    // The hover is set by hand after the mode switch, so that the press finds the tones object
    // hovered whatever the mouse position gives in this mode.
    s.carpet()->objManager()->setHover(s.tones(), h);
    const double play = s.doc->playCursor();
    QTest::mousePress(s.carpet(), Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_FALSE(s.tones()->tracking());
    EXPECT_EQ(s.doc->playCursor(), play);
    QTest::mouseRelease(s.carpet(), Qt::LeftButton, Qt::NoModifier, p);
    Q_UNUSED(v);
}

TEST(ToneDrags, BorderDragFilesOneStepWithTheExpectedSamples)
{
    OverlayScene s; // placed by samples
    const QRect r = s.rect(0, 2); // 67 from 1 s to 2 s: samples 100 .. 200
    const RecogTone before = s.doc->result().tones[0][2];
    ASSERT_EQ(before.beginSample, 100);
    ASSERT_EQ(before.endSample, 200);
    const double pps = tonedragstest::pixelsPerSecond(s.view.get());
    // 0.2 s beyond the dead zone of 10 pixels.
    const int dx = 10 + int(std::lround(0.2 * pps));
    // Two pixels inside the box, near enough to its edge to grip the border instead of the whole
    // tone.
    const QPoint left(r.left() + 2, r.center().y());
    tonedragstest::dragOnCarpet(s, left, left + QPoint(dx, 0));
    ASSERT_EQ(tonedragstest::stepCount(s), 1);
    EXPECT_EQ(tonedragstest::lastStep(s), QStringLiteral("Tongrenze ziehen"));
    const RecogTone& after = s.doc->result().tones[0][2];
    // At 100 samples a second the border goes from 100 to 120, while the other border and the
    // pitch must stay.
    EXPECT_EQ(after.beginSample, s.doc->timeToSample(1.2));
    EXPECT_EQ(after.endSample, 200);
    EXPECT_EQ(after.pitch, 67);

    // The right border, outward by the same amount.
    const QRect r2 = s.rect(0, 2);
    const QPoint right(r2.left() + r2.width() - 2, r2.center().y());
    tonedragstest::dragOnCarpet(s, right, right + QPoint(dx, 0));
    // Counts add up over the test: each drag files exactly one step of its own.
    ASSERT_EQ(tonedragstest::stepCount(s), 2);
    EXPECT_EQ(tonedragstest::lastStep(s), QStringLiteral("Tongrenze ziehen"));
    EXPECT_EQ(s.doc->result().tones[0][2].beginSample, s.doc->timeToSample(1.2));
    EXPECT_EQ(s.doc->result().tones[0][2].endSample, s.doc->timeToSample(2.2));
}

TEST(ToneDrags, MovesInBothPlacementsAndCopies)
{
    struct Case {
        const char* what;
        bool quantised;
        bool ctrl;
        QString step;
        CFraction begin;
        // A bar of 4/4 lasts 2 s here, so 3/4 is 1.5 s, which is sample 150.
        int beginSample;
        int pitch;
    };
    // 67 from 1/2 to 1 (1 s to 2 s), moved a quarter (0.5 s) later and a
    // semitone up.
    const Case cases[] = {
        { "quantised", true, false, QStringLiteral("Töne verschieben"), CFraction(3, 4), 150, 68 },
        { "unquantised", false, false, QStringLiteral("Töne verschieben"), CFraction(3, 4), 150, 68 },
        { "copy", true, true, QStringLiteral("Töne kopieren"), CFraction(3, 4), 150, 68 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OverlayScene s(overlaytest::overlayText(), c.quantised);
        s.select({ RecogSelTone(0, 2) });
        const int countBefore = s.doc->result().tones[0].size();
        const double pps = tonedragstest::pixelsPerSecond(s.view.get());
        // Only the unquantised placement has the dead zone to overcome, so the quantised drag
        // takes just the 0.5 s.
        const int dx = (c.quantised ? 0 : 10) + int(std::lround(0.5 * pps));
        // Negative because y grows downwards while pitch grows upwards. With rows of 10 pixels
        // this is -11, one pixel more than a row, enough for one semitone but not two.
        const int dy = -int(std::ceil(std::max(1.0, s.view->semitoneHeight()))) - 1;
        const QPoint from = s.centre(0, 2);
        if (c.ctrl)
            tonedragstest::holdKey(s.view.get(), Qt::Key_Control, Qt::ControlModifier, true);
        tonedragstest::dragOnCarpet(s, from, from + QPoint(dx, dy), c.ctrl ? Qt::ControlModifier : Qt::NoModifier);
        if (c.ctrl)
            tonedragstest::holdKey(s.view.get(), Qt::Key_Control, Qt::NoModifier, false);
        ASSERT_EQ(tonedragstest::stepCount(s), 1);
        EXPECT_EQ(tonedragstest::lastStep(s), c.step);
        const QVector<RecogTone>& voice = s.doc->result().tones[0];
        // Index 2 is the moved tone in all three cases: a copy keeps the dragged tone in its place
        // and appends the one left behind, so existing indices stay valid.
        EXPECT_EQ(voice[2].rhythmBegin, c.begin);
        EXPECT_EQ(voice[2].beginSample, c.beginSample);
        EXPECT_EQ(voice[2].pitch, c.pitch);
        if (c.ctrl) {
            // The original stays behind, appended.
            ASSERT_EQ(voice.size(), countBefore + 1);
            EXPECT_EQ(voice.last().pitch, 67);
            EXPECT_EQ(voice.last().rhythmBegin, CFraction(1, 2));
            EXPECT_EQ(voice.last().beginSample, 100);
        } else {
            EXPECT_EQ(voice.size(), countBefore);
        }
        // The selection follows the moved tone.
        EXPECT_EQ(s.selected(), QVector<RecogSelTone>{ RecogSelTone(0, 2) });
        // Undo gives the start back.
        s.doc->editor()->setIndex(0, nullptr);
        // For the copy this also checks that the appended tone is gone again.
        EXPECT_EQ(s.doc->result().tones[0].size(), countBefore);
        EXPECT_EQ(s.doc->result().tones[0][2].pitch, 67);
        EXPECT_EQ(s.doc->result().tones[0][2].beginSample, 100);
    }
}

TEST(ToneDrags, EscapeCtrlClickAndDoubleClickFileNothing)
{
    OverlayScene s(overlaytest::overlayText(), true);
    // Taken by value, since the drag changes the document's own tones while it runs.
    const auto tonesBefore = s.doc->result().tones;
    // Escape mid-drag: back at the start, nothing filed, no drag left.
    const QPoint from = s.centre(0, 2);
    s.hoverAt(from);
    QTest::mousePress(s.carpet(), Qt::LeftButton, Qt::NoModifier, from);
    ASSERT_TRUE(s.tones()->tracking());
    const QPoint to = from + QPoint(80, -30);
    QMouseEvent move(QEvent::MouseMove, to, s.carpet()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(s.carpet(), &move);
    // The drag writes to the document while the mouse moves, before any step is filed. That is why
    // cancelling has to restore the tones and not merely forget the drag.
    EXPECT_NE(s.doc->result().tones, tonesBefore);
    ASSERT_TRUE(ObjManagerInst::trackingManager());
    // The cancel is called directly on the manager that holds the drag; no key event is sent.
    ObjManagerInst::trackingManager()->cancelTracking();
    // The button is still down after the cancel, so its release arrives without a drag and must
    // file nothing.
    QTest::mouseRelease(s.carpet(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_FALSE(s.tones()->tracking());
    EXPECT_EQ(s.doc->result().tones, tonesBefore);
    EXPECT_EQ(tonedragstest::stepCount(s), 0);
    EXPECT_FALSE(ObjManagerInst::isTracking());

    // Ctrl-click on a selected tone without moving: deselected, no step.
    s.select({ RecogSelTone(0, 2), RecogSelTone(0, 3) });
    tonedragstest::holdKey(s.view.get(), Qt::Key_Control, Qt::ControlModifier, true);
    s.hoverAt(from);
    // Press and release fall on the same point with no move between them, which makes this a click
    // and not a copying drag.
    QTest::mouseClick(s.carpet(), Qt::LeftButton, Qt::ControlModifier, from);
    tonedragstest::holdKey(s.view.get(), Qt::Key_Control, Qt::NoModifier, false);
    EXPECT_EQ(s.selected(), QVector<RecogSelTone>{ RecogSelTone(0, 3) });
    EXPECT_EQ(tonedragstest::stepCount(s), 0);
    EXPECT_EQ(s.doc->result().tones, tonesBefore);

    // A double click on a tone is consumed: the play position stays.
    s.hoverAt(from);
    const double play = s.doc->playCursor();
    QTest::mouseDClick(s.carpet(), Qt::LeftButton, Qt::NoModifier, from);
    EXPECT_EQ(s.doc->playCursor(), play);
    EXPECT_EQ(tonedragstest::stepCount(s), 0);
}

TEST(ToneDrags, RandomDragsThroughTheViewEqualAFullRebuild)
{
    // The text has more tones than the default one and places them later too, so that the drags
    // meet neighbours and overlaps.
    OverlayScene s(QStringLiteral("staves treble:2 bass\n"
                                  "voice 0: 60@0-1/4 64@0-1/4 67@1/2-1 72@1-2 69@2-5/2\n"
                                  "voice 1: 62@1/8-1/2 72@3/2-5/2 65@5/2-3\n"
                                  "voice 2: 48@0-1 43@1-2 45@2-3\n"),
                   true);
    // Checks the starting state first, so that a difference already present is not blamed on the
    // first drag.
    tonedragstest::expectEqualsFullRebuild(*s.doc, "start");
    // A fixed seed repeats the same series on each run, so a failing round can be reached again.
    std::mt19937 random(20261215);
    // Gives 0 to n - 1; n must be positive, as the remainder by 0 is undefined.
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    int filed = 0;
    for (int round = 0; round < 25; ++round) {
        const std::string where = "round " + std::to_string(round);
        const int v = pick(3);
        // Read anew each round because copies add tones to a voice.
        const int n = s.doc->result().tones[v].size();
        const int t = pick(n);
        const QRect r = s.rect(v, t);
        // A tone scrolled out of sight cannot be gripped with the mouse, so the round is passed
        // over and files nothing.
        if (!s.carpet()->clientRect().contains(r.center()))
            continue;
        // Box or border, a few pixels to a few quarters in time, up to three
        // semitones, sometimes copying.
        const int part = pick(3);
        QPoint from = r.center();
        // The border grips lie on the outermost pixels: left + 1, and left + width - 1, which is
        // the last column of the box.
        if (part == 1)
            from = QPoint(r.left() + 1, r.center().y());
        else if (part == 2)
            from = QPoint(r.left() + r.width() - 1, r.center().y());
        // pick(161) - 80 runs from -80 to 80 pixels, pick(7) - 3 from -3 to 3 rows.
        const QPoint to = from + QPoint(pick(161) - 80, (pick(7) - 3) * int(std::max(1.0, s.view->semitoneHeight())));
        // Only drags of the whole box may copy, about one in four of them; for borders the second
        // draw is not made at all.
        const bool copy = part == 0 && pick(4) == 0;
        if (copy) {
            s.select({ RecogSelTone(v, t) });
            tonedragstest::holdKey(s.view.get(), Qt::Key_Control, Qt::ControlModifier, true);
        }
        const int before = tonedragstest::stepCount(s);
        tonedragstest::dragOnCarpet(s, from, to, copy ? Qt::ControlModifier : Qt::NoModifier);
        if (copy)
            tonedragstest::holdKey(s.view.get(), Qt::Key_Control, Qt::NoModifier, false);
        // A drag that ends where it began may file nothing, so the difference is counted instead
        // of one step per round.
        filed += tonedragstest::stepCount(s) - before;
        tonedragstest::expectEqualsFullRebuild(*s.doc, where);
        // Later rounds build on this document, so after the first failure they would only repeat
        // it; the trace names the round that broke it.
        if (::testing::Test::HasFailure())
            return;
    }
    // Guards against a series that passes because the drags had no effect: at least six steps must
    // have been filed.
    EXPECT_GT(filed, 5);
    // Undoing all of it gives the start back, again equal to a rebuild.
    s.doc->editor()->setIndex(0, nullptr);
    tonedragstest::expectEqualsFullRebuild(*s.doc, "undone");
}
