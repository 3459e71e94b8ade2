// Inserting a tone with I held over the real tone carpet, and the keyboard
// move with O and the arrows: the filed step, the drag of the new tone's end
// after a click, the release without a click, the feedback on vertical
// moves, the places where no tone fits, and the status of a key move.

#include "OverlayTestScene.h"

#include "notes/NoteLib.h"
#include "views/ToneInserting.h"
#include "views/ToneTracking.h"

#include "Wait.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace toneinserttest {

using overlaytest::OverlayScene;

// Gives the view the keyboard focus and waits until it has it.
::testing::AssertionResult focusView(RecogView* view)
{
    // Focus arrives through the window system some time after it is asked for, so the result is
    // waited for instead of read straight after setFocus. Callers wrap this in ASSERT_TRUE, so a
    // test stops here when the focus does not come.
    view->activateWindow();
    QApplication::setActiveWindow(view);
    view->setFocus(Qt::OtherFocusReason);
    return testsupport::waitTrue("the view has the focus", [view] { return view->hasFocus(); }, 20000);
}

// The carpet point of a pitch's row at a time, a few pixels right of it.
QPoint at(const OverlayScene& s, double seconds, int pitch)
{
    // The three extra pixels keep the point clear of the exact pixel of the time, so that rounding
    // on the way back cannot put it in the cell before.
    return QPoint(int(std::lround(s.view->timeToPix(seconds, true))) + 3, int(std::lround(s.view->pitchToY(pitch))));
}

// The mouse to a carpet point, reported to the carpet.
void mouseTo(OverlayScene& s, QPoint p)
{
    // The real cursor is moved too, because a sent event does not move it and the drag is later
    // measured from QCursor::pos().
    QCursor::setPos(s.carpet()->mapToGlobal(p));
    // The held buttons come from the application's state, which QTest's presses update. A move
    // between mousePress and mouseRelease therefore carries the left button and counts as part of
    // the drag.
    QMouseEvent move(QEvent::MouseMove, p, s.carpet()->mapToGlobal(p), Qt::NoButton, QGuiApplication::mouseButtons(),
                     Qt::NoModifier);
    QApplication::sendEvent(s.carpet(), &move);
}

void key(QWidget* w, Qt::Key k, bool down)
{
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, k, Qt::NoModifier, QString(), false);
    QApplication::sendEvent(w, &e);
}

} // namespace toneinserttest

using overlaytest::OverlayScene;

// Follows one insert through two edit steps: the click files the tone, and the drag that the same
// press starts files the new length.
TEST(ToneInsert, ClickFilesTheToneAndDragsItsEnd)
{
    OverlayScene s(overlaytest::overlayText(), true);
    ASSERT_TRUE(toneinserttest::focusView(s.view.get()));
    // The anchor voice of the selection decides which voice receives the tone. Without this the
    // tone would go to voice 0, as in the test with O.
    RecogSel anchor = s.view->selection();
    anchor.anchorVoice = 2;
    s.view->setSelection(anchor, false);
    // Pitch 70 at 3 s (rhythm 3/2) in voice 2.
    const QPoint p = toneinserttest::at(s, 3.0, 70);
    toneinserttest::mouseTo(s, p);
    toneinserttest::key(s.view.get(), Qt::Key_I, true);
    ASSERT_TRUE(s.view->isToneInserting());
    EXPECT_TRUE(ObjManagerInst::isKeyTracking());
    // The tentative tone takes the place of the cursor track, which comes back when the inserting
    // ends.
    EXPECT_FALSE(s.view->isToneCursorTrackVisible());
    ToneInserting* ins = s.view->toneInserting();
    ASSERT_TRUE(ins);
    ASSERT_TRUE(ins->valid);
    EXPECT_EQ(ins->voice, 2);
    EXPECT_EQ(ins->tone.pitch, 70);
    EXPECT_EQ(ins->tone.rhythmBegin, CFraction(3, 2));
    EXPECT_EQ(ins->tone.rhythmEnd, CFraction(7, 4)); // a quarter, the note input's value
    EXPECT_EQ(ins->statusText(), QStringLiteral("Tonhöhe: ") + VezEdaviv::NoteLib::noteName(70, 2)
                                     + QStringLiteral(" (70).  Klicken, um Ton einzufügen"));
    // The tentative tone is in the document, selected.
    const int n = s.doc->result().tones[2].size();
    // The tentative tone is appended to its voice, so index n - 1 finds it here and still after
    // the click has filed it.
    EXPECT_EQ(s.doc->result().tones[2].last().pitch, 70);
    EXPECT_EQ(s.selected(), QVector<RecogSelTone>{ RecogSelTone(2, n - 1) });
    EXPECT_TRUE(s.view->rhythmTScaleState().onTones);

    // The click files it and drags the new tone's end at once: the pointer
    // sits on the box's last pixel column.
    QTest::mousePress(s.carpet(), Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_FALSE(s.view->isToneInserting());
    ASSERT_EQ(s.doc->editor()->stepCount(), 1);
    EXPECT_EQ(s.doc->editor()->steps().last().description, QStringLiteral("Ton eingeben"));
    ToneTracking* drag = s.tones()->tracking();
    ASSERT_TRUE(drag);
    // Mode 4 is the drag that follows an insert. Here it moves only the end: the beginning is
    // still 3/2 after the release.
    EXPECT_EQ(drag->mode, 4);
    const QRect box = s.rect(2, n - 1);
    // The press was near the left edge of the tone, so the cursor has been moved to the box's end.
    // QRect::right() is left + width - 1, the last column inside the box.
    EXPECT_EQ(QCursor::pos().x(), s.carpet()->mapToGlobal(QPoint(box.right(), 0)).x());
    // A quarter further right lengthens it by a quarter.
    const double pps = 1.0 / (s.view->pixToTime(1, false) - s.view->pixToTime(0, false));
    // A whole note lasts 2 s here (3 s is 3/2), so a quarter is 0.5 s. The way is measured from
    // the cursor's present place, not from p, since the drag starts at the box's end: 7/4 + 1/4 =
    // 2/1.
    const QPoint end = s.carpet()->mapFromGlobal(QCursor::pos()) + QPoint(int(std::lround(0.5 * pps)), 0);
    toneinserttest::mouseTo(s, end);
    QTest::mouseRelease(s.carpet(), Qt::LeftButton, Qt::NoModifier, end);
    ASSERT_EQ(s.doc->editor()->stepCount(), 2);
    EXPECT_EQ(s.doc->editor()->steps().last().description, QStringLiteral("Ton ziehen nach Einfügen"));
    EXPECT_EQ(s.doc->result().tones[2][n - 1].rhythmEnd, CFraction(2, 1));
    EXPECT_EQ(s.doc->result().tones[2][n - 1].rhythmBegin, CFraction(3, 2));
    toneinserttest::key(s.view.get(), Qt::Key_I, false);
    EXPECT_FALSE(ObjManagerInst::isTracking());
}

TEST(ToneInsert, ReleaseWithoutClickChangesNothing)
{
    OverlayScene s(overlaytest::overlayText(), true);
    ASSERT_TRUE(toneinserttest::focusView(s.view.get()));
    // This is a copy by value, so it keeps the state from before the tentative tone enters the
    // document.
    const auto tonesBefore = s.doc->result().tones;
    toneinserttest::mouseTo(s, toneinserttest::at(s, 3.0, 70));
    toneinserttest::key(s.view.get(), Qt::Key_I, true);
    ASSERT_TRUE(s.view->isToneInserting());
    // Makes sure the tentative tone really was in the document. Otherwise the equality after the
    // release would prove nothing.
    ASSERT_NE(s.doc->result().tones, tonesBefore);
    toneinserttest::key(s.view.get(), Qt::Key_I, false);
    EXPECT_FALSE(s.view->isToneInserting());
    EXPECT_FALSE(ObjManagerInst::isKeyTracking());
    EXPECT_EQ(s.doc->result().tones, tonesBefore);
    EXPECT_EQ(s.doc->editor()->stepCount(), 0);
    EXPECT_TRUE(s.selected().isEmpty());
    EXPECT_TRUE(s.view->isToneCursorTrackVisible());
    EXPECT_FALSE(s.view->rhythmTScaleState().onTones);
    // Override cursors belong to the whole application, so one left behind would outlive this
    // scene.
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST(ToneInsert, VerticalMovesSoundAgainHorizontalOnesDoNot)
{
    OverlayScene s(overlaytest::overlayText(), true);
    ASSERT_TRUE(toneinserttest::focusView(s.view.get()));
    toneinserttest::mouseTo(s, toneinserttest::at(s, 3.0, 70));
    toneinserttest::key(s.view.get(), Qt::Key_I, true);
    ToneInserting* ins = s.view->toneInserting();
    ASSERT_TRUE(ins && ins->valid);
    // Feedback is switched on by hand and the counter set to zero, so that only the moves below
    // are counted and not the start of the inserting.
    ins->feedback = true;
    ins->feedbackCount = 0;
    struct Step {
        const char* what;
        double seconds;
        int pitch;
        // The running total after this step, not the sounds of this step alone.
        int sounds;
        CFraction begin;
    };
    // The steps build on each other, each starting where the last one left the pointer. 3.6 s is
    // 1.8 whole notes and still snaps to 7/4. Going from 71 to 69 in one move adds one sound, not
    // two.
    const Step steps[] = {
        { "a semitone up", 3.0, 71, 1, CFraction(3, 2) },
        { "a quarter later", 3.5, 71, 1, CFraction(7, 4) },
        { "within the same cell", 3.6, 71, 1, CFraction(7, 4) },
        { "two down", 3.5, 69, 2, CFraction(7, 4) },
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        toneinserttest::mouseTo(s, toneinserttest::at(s, st.seconds, st.pitch));
        ASSERT_TRUE(ins->valid);
        EXPECT_EQ(ins->tone.pitch, st.pitch);
        EXPECT_EQ(ins->tone.rhythmBegin, st.begin);
        EXPECT_EQ(ins->feedbackCount, st.sounds);
    }
    toneinserttest::key(s.view.get(), Qt::Key_I, false);
}

TEST(ToneInsert, NoToneWhereNoneFitsAndAClickGoesOn)
{
    OverlayScene s(overlaytest::overlayText(), true);
    ASSERT_TRUE(toneinserttest::focusView(s.view.get()));
    struct Case {
        const char* what;
        int voice;
        double seconds;
        int pitch; // 0: above the top of the range
    };
    const Case cases[] = {
        { "a tone of that pitch begins there", 0, 1.0, 67 },
        { "past the end", 0, 9.98, 70 },
        { "above the pitch range", 0, 3.0, 0 },
    };
    // All cases share one scene, so each round must leave the tones and the step count as it found
    // them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto tonesBefore = s.doc->result().tones;
        // The key goes down at a place in sight. For the last two cases that is pitch 70 at 3 s,
        // where a tone fits, so the later move has to take a tentative tone away again. The first
        // case starts at once on the tone 67 that begins at 1 s.
        QPoint p = toneinserttest::at(s, std::min(c.seconds, 3.0), c.pitch ? c.pitch : 70);
        toneinserttest::mouseTo(s, p);
        toneinserttest::key(s.view.get(), Qt::Key_I, true);
        ASSERT_TRUE(s.view->isToneInserting());
        if (c.seconds > 3.0)
            p.setX(int(std::lround(s.view->timeToPix(c.seconds, true))) + 3);
        if (!c.pitch) {
            // The top row in sight, and the mouse above it.
            s.view->scrollZoomWidget(RecogView::ZoomPitch)->setX1(0);
            // The scrolling has to take effect before pitchToY is asked, or the row would be
            // computed for the old position.
            QApplication::processEvents();
            p.setY(int(std::lround(s.view->pitchToY(s.doc->maxPitch() + 2))));
        }
        toneinserttest::mouseTo(s, p);
        ToneInserting* ins = s.view->toneInserting();
        ASSERT_TRUE(ins);
        // The inserting object lives on without a place for the tone; only valid turns false, and
        // the document holds no tentative tone.
        EXPECT_FALSE(ins->valid);
        EXPECT_EQ(ins->statusText(), QStringLiteral("Klicken, um Ton einzufügen"));
        EXPECT_EQ(s.doc->result().tones, tonesBefore);
        QTest::mouseClick(s.carpet(), Qt::LeftButton, Qt::NoModifier, p);
        EXPECT_TRUE(s.view->isToneInserting());
        toneinserttest::key(s.view.get(), Qt::Key_O, true); // O does not end it either
        EXPECT_TRUE(s.view->isToneInserting());
        toneinserttest::key(s.view.get(), Qt::Key_O, false);
        toneinserttest::key(s.view.get(), Qt::Key_I, false);
        EXPECT_FALSE(s.view->isToneInserting());
        EXPECT_EQ(s.doc->editor()->stepCount(), 0);
        // Takes the pitch bar away from the top again, so that the next round does not start from
        // the scrolled view.
        s.view->scrollZoomWidget(RecogView::ZoomPitch)->setX1(300);
        QApplication::processEvents();
    }
}

TEST(ToneInsert, OFilesAndMovesByKey)
{
    OverlayScene s(overlaytest::overlayText(), true);
    ASSERT_TRUE(toneinserttest::focusView(s.view.get()));
    toneinserttest::mouseTo(s, toneinserttest::at(s, 3.0, 70));
    toneinserttest::key(s.view.get(), Qt::Key_I, true);
    ASSERT_TRUE(s.view->isToneInserting());
    toneinserttest::key(s.view.get(), Qt::Key_O, true);
    EXPECT_FALSE(s.view->isToneInserting());
    ASSERT_EQ(s.view->keyOperation(), RecogView::KeyOpToneMove);
    EXPECT_TRUE(ObjManagerInst::isKeyTracking());
    ASSERT_EQ(s.doc->editor()->stepCount(), 1);
    EXPECT_EQ(s.doc->editor()->steps().last().description, QStringLiteral("Ton eingeben"));
    ToneTracking* move = s.view->toneKeyTracking();
    ASSERT_TRUE(move);
    EXPECT_EQ(move->mode, 6);
    toneinserttest::key(s.view.get(), Qt::Key_Up, true);
    toneinserttest::key(s.view.get(), Qt::Key_Up, false);
    // The offsets add up over the key presses and count from the filed tone, so the next arrow
    // keeps the +1.
    EXPECT_EQ(move->statusText(), QStringLiteral("Tonhöhe: +1.  Zeit: +0"));
    toneinserttest::key(s.view.get(), Qt::Key_Right, true);
    toneinserttest::key(s.view.get(), Qt::Key_Right, false);
    EXPECT_EQ(move->statusText(), QStringLiteral("Tonhöhe: +1.  Zeit: +1/4"));
    // Releasing O files the whole move as one step, however many arrows were pressed: 70 + 1 = 71
    // and 3/2 + 1/4 = 7/4.
    toneinserttest::key(s.view.get(), Qt::Key_O, false);
    EXPECT_EQ(s.view->keyOperation(), RecogView::KeyOpNone);
    EXPECT_FALSE(ObjManagerInst::isKeyTracking());
    ASSERT_EQ(s.doc->editor()->stepCount(), 2);
    EXPECT_EQ(s.doc->editor()->steps().last().description, QStringLiteral("Töne verschieben"));
    const RecogTone& t = s.doc->result().tones[0].last();
    EXPECT_EQ(t.pitch, 71);
    EXPECT_EQ(t.rhythmBegin, CFraction(7, 4));
    toneinserttest::key(s.view.get(), Qt::Key_I, false);
    EXPECT_EQ(s.doc->editor()->stepCount(), 2);
}
