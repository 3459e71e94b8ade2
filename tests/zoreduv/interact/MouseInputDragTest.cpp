// Note input with the mouse in a shown score view: a press on the previewed
// chord or head, a vertical drag by half line distances and the release that
// inserts the chord or adds, deletes or moves a head as one undo step, sounds
// the chord, resets the one-shot input values and moves the cursor; a drag
// that wanders sideways is left to the range selection. Pointer positions
// come from the laid-out stave lines, chord items and cursor places.
#include "KeyboardEditFixture.h"

#include "../model/ScoreText.h"

#include "api/ZoreduvImpl.h"
#include "base/Clef.h"
#include "base/Key.h"
#include "base/ScoreSoundChord.h"
#include "interact/KeyboardManager.h"
#include "interact/MouseInputManager.h"
#include "layout/CStaveLayout.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvInputState.h"
#include "view/StaveItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <cmath>

namespace mouseinputdragtest {

// Head dragging (0x400) besides editing (0x200), fine selection (0x10) and
// click selection (0x4).
constexpr int kDragFlags = 0xFF | 0x200 | 0x400 | 0x800;

// One system in an offscreen view zoomed in so far that half a line distance
// takes at least 8 pixels, centred on the second note.
struct MouseDragFixture : KeyboardEditFixture
{
    explicit MouseDragFixture(const QString& music) : KeyboardEditFixture({music})
    {
        widget()->setInteractionFlags(kDragFlags);
        for (int i = 0; i < 20 && halfLinePixels() < 8.0; ++i)
            widget()->setZoom(widget()->zoom() * 1.5);
        settle();
        if (NChord* c = chord(1))
            widget()->centerOn(headScenePoint(c, 0));
        settle();
    }
    ~MouseDragFixture()
    {
        QApplication::restoreOverrideCursor();
        input().setMouseMode(false);
        input().setChordMode(false);
        input().setTinkleMode(false);
        input().setCurAlteration(0);
        input().setDotState(0);
    }

    static ZoreduvInputState& input() { return ZoreduvImpl::instance()->input(); }
    QWidget* viewport() const { return widget()->viewport(); }
    MouseInputManager* manager() const { return impl()->mouseInputManager(); }
    Stave* stave() const { return voice()->stave; }
    double lineDist() const { return stave()->LineDist(); }
    double halfLinePixels() const { return widget()->transform().m22() * lineDist() / 2.0; }

    // The scene y of the stave's middle line: halfway between the outermost of the stave row's lines.
    double middleLineY() const
    {
        const StaveItem* row = stave()->staveItems.value(impl(), nullptr);
        double top = 0.0;
        double bottom = 0.0;
        bool found = false;
        if (row) {
            for (QGraphicsItem* child : row->childItems()) {
                if (!dynamic_cast<NotelineItem*>(child))
                    continue;
                const double y = child->scenePos().y();
                top = found ? std::min(top, y) : y;
                bottom = found ? std::max(bottom, y) : y;
                found = true;
            }
        }
        EXPECT_TRUE(found) << "the stave row shows no lines";
        return (top + bottom) / 2.0;
    }
    // The pitch of the middle line in the clef and key of the first note.
    int middleLinePitch() const
    {
        const NoteObj* first = note(0);
        return first->clef.InputPitch() - first->key.DiatonicPitch();
    }
    double pitchY(int pitch) const { return middleLineY() + (middleLinePitch() - pitch) * lineDist() / 2.0; }

    QPointF headScenePoint(NChord* c, int head) const
    {
        const QGraphicsItem* item = c ? c->findItem(impl()) : nullptr;
        if (!item)
            return QPointF();
        return item->mapToScene(QRectF(c->HeadRect(head)).center());
    }
    // The x of the heads of the n-th note.
    double chordX(int n) const { return headScenePoint(chord(n), 0).x(); }
    // The x halfway between the heads of the note before the n-th and the n-th: an insertion point.
    double gapX(int n) const { return (chordX(n - 1) + chordX(n)) / 2.0; }
    QPoint pixel(double sceneX, double sceneY) const { return widget()->mapFromScene(QPointF(sceneX, sceneY)); }

    // A move as the window system would deliver it, so that its modifiers
    // become the application's keyboard state (the drag reads Alt from there).
    void move(const QPoint& p, Qt::MouseButtons held, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent event(QEvent::MouseMove, p, viewport()->mapToGlobal(p), Qt::NoButton, held, mods);
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(viewport(), &event);
    }
    void press(const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, mods, p);
    }
    void release(const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseRelease(viewport(), Qt::LeftButton, mods, p);
        settle();
    }
    // The pixel k half line distances above p (below for negative k), aimed
    // at the middle of the step so that pixel rounding cannot lose one.
    QPoint halfLinesUp(const QPoint& p, int k) const
    {
        if (k == 0)
            return p;
        const double dy = (std::abs(k) + 0.5) * halfLinePixels();
        return p - QPoint(0, int(std::lround(k > 0 ? dy : -dy)));
    }
};

// The n-th note's object index and, with it, the cursor place after it.
int objectAfter(const KeyboardEditFixture& f, int n)
{
    return f.noteIndex(n) + 1;
}

} // namespace mouseinputdragtest

// The pointer positions of the test stand where the laid-out music is: the
// first note's head lies on the y that its pitch gives from the stave lines.
TEST(MouseInputDragTest, TheHeadsStandWhereTheStaveLinesPutTheirPitches)
{
    using namespace mouseinputdragtest;
    MouseDragFixture f(QStringLiteral("treble 4/4 c4 e4 <c e g>4 g4 |"));
    ASSERT_NE(f.chord(0), nullptr);
    for (int n : {0, 1, 3}) {
        NChord* c = f.chord(n);
        ASSERT_NE(c, nullptr);
        EXPECT_NEAR(f.headScenePoint(c, 0).y(), f.pitchY(c->heads[0].Pitch()), f.lineDist() / 8.0) << n;
    }
    EXPECT_GE(f.halfLinePixels(), 8.0);
}

// Clicks and vertical drags in mouse mode, each released at once: the music
// afterwards, the undo step, where the cursor stands and what was sounded.
TEST(MouseInputDragTest, AReleaseEditsOnceAndMovesTheCursor)
{
    using namespace mouseinputdragtest;
    const char* const start = "treble 4/4 c4 e4 <c e g>4 g4 |";
    enum Target { Gap, Chord };
    const struct
    {
        const char* name;
        Target target;
        int note;              // the note at or before which the pointer stands
        int pitch;             // the pitch under the pointer at the press
        QVector<int> drag;     // half line distances above the press, one move each; the last one is released
        Qt::KeyboardModifiers mods;
        int alteration;        // the current alteration before the press
        bool chordMode;
        const char* music;     // the voice afterwards
        const char* step;      // the new undo step, "" for none
        int cursorNote;        // the cursor stands after this note (or on it in chord mode)
        bool onNote;
    } cases[] = {
        {"a new chord between two", Gap, 1, 4, {}, Qt::NoModifier, 0, false,
         "treble 4/4 c4 g4 e4 <c e g>4 | g4", "Note einfügen", 1, false},
        {"a new chord in chord mode", Gap, 1, 4, {}, Qt::NoModifier, 0, true,
         "treble 4/4 c4 g4 e4 <c e g>4 | g4", "Note einfügen", 1, true},
        {"a new chord with the current alteration", Gap, 1, 3, {}, Qt::NoModifier, 1, false,
         "treble 4/4 c4 fis4 e4 <c e g>4 | g4", "Note einfügen", 1, false},
        {"a head added at a free pitch", Chord, 1, 4, {}, Qt::NoModifier, 0, false,
         "treble 4/4 c4 <e g>4 <c e g>4 g4 |", "Notenkopf einfügen", 1, false},
        {"a head of three deleted", Chord, 2, 2, {}, Qt::NoModifier, 0, false,
         "treble 4/4 c4 e4 <c g>4 g4 |", "Notenkopf löschen", 2, false},
        {"the only head clicked", Chord, 1, 2, {}, Qt::NoModifier, 0, false,
         start, "", 1, false},
        {"three half lines up, chromatic", Chord, 1, 2, {1, 2, 3}, Qt::NoModifier, 0, false,
         "treble 4/4 c4 g4 <c e g>4 g4 |", "Notenkopf verschieben", 1, false},
        {"three half lines up with Alt, diatonic", Chord, 1, 2, {1, 2, 3}, Qt::AltModifier, 0, false,
         "treble 4/4 c4 a4 <c e g>4 g4 |", "Notenkopf verschieben", 1, false},
        {"two half lines up, spelled sharp", Chord, 1, 2, {2}, Qt::NoModifier, 1, false,
         "treble 4/4 c4 fis4 <c e g>4 g4 |", "Notenkopf verschieben", 1, false},
        {"two half lines up, spelled flat", Chord, 1, 2, {2}, Qt::NoModifier, -1, false,
         "treble 4/4 c4 ges4 <c e g>4 g4 |", "Notenkopf verschieben", 1, false},
        {"down a half line, spelled sharp", Chord, 1, 2, {-1}, Qt::NoModifier, 1, false,
         "treble 4/4 c4 dis4 <c e g>4 g4 |", "Notenkopf verschieben", 1, false},
        {"onto a head the chord has", Chord, 2, 2, {3}, Qt::NoModifier, 0, false,
         "treble 4/4 c4 e4 <c g>4 g4 |", "Notenkopf löschen", 2, false},
        {"away and back", Chord, 1, 2, {3, 0}, Qt::NoModifier, 0, false,
         start, "", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MouseDragFixture f(QString::fromLatin1(start));
        f.input().setMouseMode(true);
        f.input().setChordMode(c.chordMode);
        f.input().setCurAlteration(c.alteration);
        QSignalSpy played(f.view.library.qobj(), SIGNAL(si_playChord(ScoreSoundChord, int, Zoreduv::PlayChordReason)));
        const int undoBefore = f.undoIndex();
        const double x = c.target == Gap ? f.gapX(c.note) : f.chordX(c.note);
        const QPoint at = f.pixel(x, f.pitchY(c.pitch));
        f.move(at, Qt::NoButton, c.mods);
        ASSERT_TRUE(f.manager()->hasInputItem());
        f.press(at, c.mods);
        ASSERT_TRUE(f.manager()->isDragging());
        for (int k : c.drag)
            f.move(f.halfLinesUp(at, k), Qt::LeftButton, c.mods);
        const QPoint end = f.halfLinesUp(at, c.drag.isEmpty() ? 0 : c.drag.last());
        f.release(end, c.mods);

        EXPECT_FALSE(f.manager()->isDragging());
        EXPECT_EQ(f.music().toStdString(), c.music);
        if (*c.step) {
            EXPECT_EQ(f.undoIndex(), undoBefore + 1);
            EXPECT_EQ(f.undoName().toStdString(), c.step);
        } else {
            EXPECT_EQ(f.undoIndex(), undoBefore);
        }
        EXPECT_EQ(played.count(), 1);
        EXPECT_EQ(f.input().curAlteration(), 0);
        const TSelection sel = f.widget()->selection();
        const int expected = c.onNote ? f.noteIndex(c.cursorNote) : objectAfter(f, c.cursorNote);
        EXPECT_EQ(sel.cursor.object, expected);
        EXPECT_EQ(sel.anchor, sel.cursor);
        EXPECT_EQ(sel.head, -1);
        if (*c.step) {
            // One undo brings the music back, and the cursor to the edited place; redo repeats the edit.
            ASSERT_TRUE(f.undo());
            EXPECT_EQ(f.music().toStdString(), start);
            TSelection redoSel = f.widget()->selection();
            ASSERT_TRUE(f.score->zoreduvDoc->doRedo(redoSel));
            f.settle();
            EXPECT_EQ(f.music().toStdString(), c.music);
        }
    }
}

// After a release the one-shot dot states move on (3 to 1, 5 to 2) and the
// new chord took its dots; dot state 1 (the next shorter value) ends.
TEST(MouseInputDragTest, OneShotDotStatesEndWithTheInsertedChord)
{
    using namespace mouseinputdragtest;
    const struct
    {
        int dotState;
        const char* music;
        int after;
    } cases[] = {
        {3, "treble 4/4 c4 g4. e4 <c e g>4 | g4", 1},
        {5, "treble 4/4 c4 g4.. e4 <c e g>4 | g4", 2},
        {1, "treble 4/4 c4 g8 e4 <c e g>4 g4 |", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dotState);
        MouseDragFixture f(QStringLiteral("treble 4/4 c4 e4 <c e g>4 g4 |"));
        f.input().setMouseMode(true);
        f.input().setDotState(c.dotState);
        const QPoint at = f.pixel(f.gapX(1), f.pitchY(4));
        f.move(at, Qt::NoButton);
        ASSERT_TRUE(f.manager()->hasInputItem());
        f.press(at);
        f.release(at);
        EXPECT_EQ(f.music().toStdString(), c.music);
        EXPECT_EQ(f.input().dotState(), c.after);
    }
}

// The drag's status text names the Alt key while the drag runs and goes with it.
TEST(MouseInputDragTest, TheDragShowsItsStatusTextWhileItRuns)
{
    using namespace mouseinputdragtest;
    MouseDragFixture f(QStringLiteral("treble 4/4 c4 e4 <c e g>4 g4 |"));
    f.input().setMouseMode(true);
    QSignalSpy status(f.widget(), &ZoreduvView::si_statusInfo);
    const QPoint at = f.pixel(f.chordX(1), f.pitchY(2));
    f.move(at, Qt::NoButton);
    ASSERT_TRUE(f.manager()->hasInputItem());
    f.press(at);
    const QString text = f.impl()->statusInfo();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Ziehen für chromatische Verschiebung ("))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("-Taste = diatonisch)"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("%1")));
    const QString key = text.mid(text.indexOf(QLatin1Char('(')) + 1).section(QLatin1Char('-'), 0, 0);
    EXPECT_FALSE(key.isEmpty());
    EXPECT_EQ(key, key.toUpper());
    EXPECT_GE(status.count(), 1);
    f.release(at);
    EXPECT_NE(f.impl()->statusInfo(), text);
}

// Tinkle mode with mouse mode: the click only sounds the previewed chord; the
// score, the undo list and the selection stay, and so does the preview.
TEST(MouseInputDragTest, InTinkleModeAClickOnlyPlays)
{
    using namespace mouseinputdragtest;
    for (const bool onChord : {false, true}) {
        SCOPED_TRACE(onChord ? "on a chord" : "between chords");
        MouseDragFixture f(QStringLiteral("treble 4/4 c4 e4 <c e g>4 g4 |"));
        f.input().setMouseMode(true);
        f.input().setTinkleMode(true);
        f.input().setDotState(3);
        const QString before = f.music();
        const TSelection selBefore = f.widget()->selection();
        const int undoBefore = f.undoIndex();
        QSignalSpy played(f.view.library.qobj(), SIGNAL(si_playChord(ScoreSoundChord, int, Zoreduv::PlayChordReason)));
        QSignalSpy changing(f.score->zoreduvDoc, &ZoreduvDoc::si_docChanging);
        const QPoint at = f.pixel(onChord ? f.chordX(1) : f.gapX(1), f.pitchY(4));
        f.move(at, Qt::NoButton);
        ASSERT_TRUE(f.manager()->hasInputItem());
        f.press(at);
        f.release(at);
        EXPECT_EQ(played.count(), 1);
        ASSERT_FALSE(played.isEmpty());
        const ScoreSoundChord sound = played.first().at(0).value<ScoreSoundChord>();
        EXPECT_EQ(sound.scorePitches.size(), onChord ? 2 : 1);
        EXPECT_EQ(f.music().toStdString(), before.toStdString());
        EXPECT_EQ(f.undoIndex(), undoBefore);
        EXPECT_EQ(changing.count(), 0);
        EXPECT_EQ(f.widget()->selection().cursor, selBefore.cursor);
        EXPECT_TRUE(f.manager()->hasInputItem());
        EXPECT_FALSE(f.manager()->isDragging());
        EXPECT_EQ(f.input().dotState(), 1);
    }
}

// A sideways drag is handed to the range selection once it is wider than one
// line distance, after a vertical step than five line distances or the
// number of steps when that is larger.
TEST(MouseInputDragTest, ASidewaysDragBecomesARangeSelectionBeyondItsLimit)
{
    using namespace mouseinputdragtest;
    const struct
    {
        const char* name;
        int steps;              // half line distances dragged up first
        double lineDistances;   // then this far to the right
        bool handedOver;
    } cases[] = {
        {"within a line distance", 0, 0.7, false},
        {"beyond a line distance", 0, 1.4, true},
        {"after a step, within five", 1, 4.6, false},
        {"after a step, beyond five", 1, 5.4, true},
        {"after seven steps, within seven", 7, 6.6, false},
        {"after seven steps, beyond seven", 7, 7.4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MouseDragFixture f(QStringLiteral("treble 4/4 c4 e4 <c e g>4 g4 | c4 e4 g4 c'4 |"));
        f.input().setMouseMode(true);
        const int undoBefore = f.undoIndex();
        const QPoint at = f.pixel(f.gapX(1), f.pitchY(4));
        f.move(at, Qt::NoButton);
        ASSERT_TRUE(f.manager()->hasInputItem());
        const TPos inputPos = f.manager()->inputPos();
        f.press(at);
        const QPoint up = f.halfLinesUp(at, c.steps);
        if (c.steps != 0)
            f.move(up, Qt::LeftButton);
        const double dx = c.lineDistances * f.lineDist() * f.widget()->transform().m11();
        const QPoint side = up + QPoint(int(std::lround(dx)), 0);
        f.move(side, Qt::LeftButton);
        EXPECT_EQ(f.manager()->isHorizontalDrag(), false);   // a handed-over drag has ended; a running one is within
        EXPECT_EQ(f.impl()->draggedSelEnd(), c.handedOver ? 1 : -1);
        EXPECT_EQ(f.manager()->isDragging(), !c.handedOver);
        if (c.handedOver) {
            EXPECT_FALSE(f.manager()->hasInputItem());
            EXPECT_EQ(f.widget()->selection().anchor, inputPos);
        }
        f.release(side);
        EXPECT_EQ(f.undoIndex(), undoBefore + (c.handedOver ? 0 : 1));
    }
}

// Without mouse mode a press on a note head takes that head: released where
// it was pressed it selects the head, dragged it moves the head.
TEST(MouseInputDragTest, AHeadPressedWithoutMouseModeIsSelectedOrMoved)
{
    using namespace mouseinputdragtest;
    const struct
    {
        const char* name;
        int note;
        int head;
        int drag;
        const char* music;
        const char* step;
        int selectedHead;   // -1: the cursor stands after the note
        bool tinkle;
    } cases[] = {
        {"released in place", 2, 1, 0, "treble 4/4 c4 e4 <c e g>4 g4 |", "", 1, false},
        {"dragged up a half line", 1, 0, 1, "treble 4/4 c4 f4 <c e g>4 g4 |", "Notenkopf verschieben", -1, false},
        {"dragged onto another head", 2, 1, 3, "treble 4/4 c4 e4 <c g>4 g4 |", "Notenkopf löschen", -1, false},
        // Tinkle mode only sounds the dragged chord; the cursor still moves on.
        {"dragged in tinkle mode", 1, 0, 1, "treble 4/4 c4 e4 <c e g>4 g4 |", "", -1, true},
        {"released in place in tinkle mode", 2, 1, 0, "treble 4/4 c4 e4 <c e g>4 g4 |", "", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MouseDragFixture f(QStringLiteral("treble 4/4 c4 e4 <c e g>4 g4 |"));
        ASSERT_FALSE(f.input().mouseMode());
        f.input().setTinkleMode(c.tinkle);
        QSignalSpy played(f.view.library.qobj(), SIGNAL(si_playChord(ScoreSoundChord, int, Zoreduv::PlayChordReason)));
        const int undoBefore = f.undoIndex();
        const QPoint at = f.widget()->mapFromScene(f.headScenePoint(f.chord(c.note), c.head));
        f.move(at, Qt::NoButton);
        EXPECT_FALSE(f.manager()->hasInputItem());
        f.press(at);
        ASSERT_TRUE(f.manager()->isDragging());
        if (c.drag != 0)
            f.move(f.halfLinesUp(at, c.drag), Qt::LeftButton);
        f.release(f.halfLinesUp(at, c.drag));
        EXPECT_EQ(f.music().toStdString(), c.music);
        if (*c.step) {
            EXPECT_EQ(f.undoIndex(), undoBefore + 1);
            EXPECT_EQ(f.undoName().toStdString(), c.step);
        } else {
            EXPECT_EQ(f.undoIndex(), undoBefore);
        }
        EXPECT_EQ(played.count(), 1);
        const TSelection sel = f.widget()->selection();
        if (c.selectedHead >= 0) {
            EXPECT_EQ(sel.cursor.object, f.noteIndex(c.note));
            EXPECT_EQ(sel.head, c.selectedHead);
        } else {
            EXPECT_EQ(sel.cursor.object, objectAfter(f, c.note));
            EXPECT_EQ(sel.head, -1);
        }
        EXPECT_FALSE(f.manager()->hasInputItem());
    }
}

// Escape during a drag removes the preview: the release then edits nothing
// and sounds nothing.
TEST(MouseInputDragTest, EscapeDuringADragLeavesTheScoreAlone)
{
    using namespace mouseinputdragtest;
    MouseDragFixture f(QStringLiteral("treble 4/4 c4 e4 <c e g>4 g4 |"));
    f.input().setMouseMode(true);
    const QString before = f.music();
    const int undoBefore = f.undoIndex();
    QSignalSpy played(f.view.library.qobj(), SIGNAL(si_playChord(ScoreSoundChord, int, Zoreduv::PlayChordReason)));
    const QPoint at = f.pixel(f.chordX(1), f.pitchY(2));
    f.move(at, Qt::NoButton);
    ASSERT_TRUE(f.manager()->hasInputItem());
    f.press(at);
    f.move(f.halfLinesUp(at, 2), Qt::LeftButton);
    ASSERT_TRUE(f.manager()->isDragging());
    QTest::keyClick(f.widget(), Qt::Key_Escape);
    EXPECT_FALSE(f.manager()->isDragging());
    EXPECT_FALSE(f.manager()->hasInputItem());
    f.release(f.halfLinesUp(at, 2));
    EXPECT_EQ(f.music().toStdString(), before.toStdString());
    EXPECT_EQ(f.undoIndex(), undoBefore);
    EXPECT_EQ(played.count(), 0);
}

// The cursor during a drag: a free pitch shows "Add" before the press and
// "Move" once dragged; a head of a chord of several heads shows "DelMove"
// until the first vertical step, then "Move".
TEST(MouseInputDragTest, TheCursorTurnsToMoveOnceTheHeadIsDragged)
{
    using namespace mouseinputdragtest;
    const struct
    {
        const char* name;
        int note;
        int pitch;
        const char* before;
        const char* pressed;
        const char* dragged;
    } cases[] = {
        {"a free pitch", 1, 4, "Add", "Move", "Move"},
        {"a head of three", 2, 2, "DelMove", "DelMove", "Move"},
        {"the only head", 1, 2, "Move", "Move", "Move"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MouseDragFixture f(QStringLiteral("treble 4/4 c4 e4 <c e g>4 g4 |"));
        f.input().setMouseMode(true);
        const QPoint at = f.pixel(f.chordX(c.note), f.pitchY(c.pitch));
        f.move(at, Qt::NoButton);
        ASSERT_TRUE(f.manager()->hasInputItem());
        EXPECT_EQ(f.manager()->cursorSuffix().toStdString(), c.before);
        f.press(at);
        EXPECT_EQ(f.manager()->cursorSuffix().toStdString(), c.pressed);
        f.move(f.halfLinesUp(at, 1), Qt::LeftButton);
        EXPECT_EQ(f.manager()->cursorSuffix().toStdString(), c.dragged);
        EXPECT_EQ(f.manager()->dragSteps(), 1);
        f.release(f.halfLinesUp(at, 1));
    }
}

// A chord entered in a percussion clef or on a stave of a percussion layout
// takes no automatic horizontal shift; on a pitched stave it keeps the shift.
TEST(MouseInputDragTest, AChordEnteredOnAPercussionStaveTakesNoAutomaticShift)
{
    using namespace mouseinputdragtest;
    const struct
    {
        const char* music;
        bool percussionLayout;   // the stave's layout is a percussion layout
        bool noShift;
    } cases[] = {
        {"clef:P3 4/4 c4 e4 g4 c'4 |", false, true},
        {"treble 4/4 c4 e4 g4 c'4 |", true, true},
        {"treble 4/4 c4 e4 g4 c'4 |", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.music);
        MouseDragFixture f(QString::fromLatin1(c.music));
        CStaveLayout* layout = f.stave()->Layout();
        ASSERT_NE(layout, nullptr);
        layout->percussion = c.percussionLayout;
        if (c.percussionLayout)
            ASSERT_TRUE(f.stave()->IsPercussion());
        f.input().setMouseMode(true);
        const QPoint at = f.pixel(f.gapX(1), f.pitchY(3));
        f.move(at, Qt::NoButton);
        ASSERT_TRUE(f.manager()->hasInputItem());
        f.press(at);
        f.release(at);
        EXPECT_EQ(f.undoName().toStdString(), "Note einfügen");
        NChord* entered = f.chord(1);
        ASSERT_NE(entered, nullptr);
        EXPECT_EQ(scoretext::pitchesOf(*entered), QVector<int>{3});
        EXPECT_EQ(entered->noAutoXShift, c.noShift);
        EXPECT_EQ(entered->color, 0u);
    }
}
