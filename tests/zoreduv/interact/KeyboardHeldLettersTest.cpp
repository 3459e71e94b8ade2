// The held-letter corrections of the score view's keyboard: while a letter is
// held, the cursor keys correct the object at the cursor and the changes of
// one hold make one undo step named at the release (or when the view loses
// the focus); the letters' help texts; the flags each mode needs.
#include "KeyboardEditFixture.h"

#include "api/Zoreduv.h"
#include "api/ZoreduvImpl.h"
#include "interact/KeyboardManager.h"
#include "model/NChord.h"
#include "model/NoteHead.h"
#include "model/Rest.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvInputState.h"
#include "scoreedit/ZoreduvQObjSite.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QFocusEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace keyboardheldletterstest {

// Expected whenever no letter with a help text is held. It contains an umlaut, so comparisons
// decode it with fromUtf8.
const char* const DEFAULT_MESSAGE = "Taste N,X,J,V,I,O,P gedrückt halten...";

// Reads the input state of the library instance, which is shared and does not belong to one
// fixture.
QString message()
{
    return ZoreduvImpl::instance()->input().keyboardMessage();
}

// Every keyboard flag on; interaction flags as the fixture sets them
// (keyboard, lyrics, editing and fine corrections).
struct HeldFixture : KeyboardEditFixture
{
    explicit HeldFixture(const QStringList& systems = {QStringLiteral("treble 4/4 c4 d e f |")})
        : KeyboardEditFixture(systems)
    {
        // Sets bits 0 to 29; tests that need a mode switched off clear single bits from this same
        // mask.
        widget()->setKeyboardFlags(0x3FFFFFFF);
    }
    // Holds letter, clicks the keys, releases the letter.
    void hold(int letter, const QList<int>& keysWhileHeld)
    {
        // The letter stays down across the clicks, so their changes gather in one undo step that
        // the release ends. release() does not settle, hence the call at the end.
        press(letter);
        for (int k : keysWhileHeld)
            click(k);
        release(letter);
        settle();
    }
};

TEST(KeyboardHeldLetters, HelpTextWhileHeldAndDefaultAfterRelease)
{
    HeldFixture f;
    struct Case { int key; const char* help; };
    const Case cases[] = {
        {Qt::Key_I, "Halsrichtung ändern:  [oben], [unten], [0]"},
        {Qt::Key_J, "Note horizontal ausrichten:  [links], [rechts], [0]"},
        {Qt::Key_N, "Halslänge oder Pausenposition ändern bzw. Balken verschieben/drehen:  [links], [rechts], [oben], "
                    "[unten], [0]"},
        {Qt::Key_O, "Note/Akkord diatonisch verschieben:  [oben], [unten], [Bild nach oben], [Bild nach unten]"},
        {Qt::Key_P, "Note/Akkord chromatisch verschieben:  [oben], [unten], [Bild nach oben], [Bild nach unten]"},
        {Qt::Key_V, "Note in Nachbar-Notenzeile notieren:  [oben], [unten], [0]"},
        {Qt::Key_X, "Abbreviaturbalken:  [0], [1], ... [5]"},
    };
    // The spy must exist before the first press, since it counts only signals sent after its
    // creation.
    QSignalSpy messages(ZoreduvImpl::instance()->site(), &ZoreduvQObjSite::si_keyboardMessageChanged);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.help);
        f.press(c.key);
        // Qt's codes for the letter keys equal the upper-case ASCII codes, so the cast gives the
        // character the manager is asked for.
        EXPECT_TRUE(f.keys()->isKeyDown(char(c.key)));
        EXPECT_EQ(message(), QString::fromUtf8(c.help));
        f.release(c.key);
        EXPECT_FALSE(f.keys()->isKeyDown(char(c.key)));
        EXPECT_EQ(message(), QString::fromUtf8(DEFAULT_MESSAGE));
    }
    // Seven letters with one change at the press and one at the release make 14. The count is
    // taken before K is pressed, so it covers just the letters with a help text.
    EXPECT_EQ(messages.count(), 14);
    // Other letters are remembered as held but show nothing.
    f.press(Qt::Key_K);
    EXPECT_TRUE(f.keys()->isKeyDown('K'));
    EXPECT_EQ(message(), QString::fromUtf8(DEFAULT_MESSAGE));
    f.release(Qt::Key_K);
    EXPECT_FALSE(f.keys()->isKeyDown('K'));
}

TEST(KeyboardHeldLetters, NOverBeamedEighthsRaisesTheBeamAsOneStep)
{
    HeldFixture f({QStringLiteral("treble 4/4 c8 d e f g a b c' |")});
    f.cursorAt(0);
    NChord* first = f.chord(0);
    int groupFirst = -1;
    int groupLast = -1;
    ASSERT_TRUE(f.voice()->GetGroupBounds(f.noteIndex(0), &groupFirst, &groupLast));
    // Guards the test's premise: the first chord must share its beam with at least one more
    // object, or there would be no beam to raise.
    ASSERT_GT(groupLast, groupFirst);
    NChord* second = f.chord(1);
    ASSERT_NE(second, nullptr);
    const int stepsBefore = f.undoIndex();

    f.hold(Qt::Key_N, {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up});

    // Both chords are fetched again after the edit, so the checks do not rest on pointers taken
    // before it.
    first = f.chord(0);
    second = f.chord(1);
    // Three presses of Up give an offset of 3, stored at the first chord of the group. The second
    // chord shows the same move in its stem length, with the sign following the stem direction.
    EXPECT_EQ(first->BeamOffset(), 3);
    EXPECT_EQ(second->DeltaStemLength(), second->stemUp ? 3 : -3);
    EXPECT_EQ(f.undoIndex(), stepsBefore + 1);
    EXPECT_EQ(f.undoName(), QStringLiteral("Korrektur Balken/Hals/Pausenposition"));
    // A single undo takes back all three presses, which shows that they were recorded together.
    ASSERT_TRUE(f.undo());
    EXPECT_EQ(f.chord(0)->BeamOffset(), 0);
    EXPECT_EQ(f.chord(1)->DeltaStemLength(), 0);
    EXPECT_EQ(f.undoIndex(), stepsBefore);
}

TEST(KeyboardHeldLetters, NOverARestMovesItWithinItsBounds)
{
    HeldFixture f({QStringLiteral("treble 4/4 c4 r4 e f |")});
    f.cursorAt(1);
    auto* rest = static_cast<Rest*>(f.note(1));
    ASSERT_EQ(rest->Type(), NoteObj::TypeRest);
    struct Case { int start; int key; int expected; };
    // The position runs from 0 to 127 with 64 as the neutral value, and moves stop at either end.
    // Both 0 and Home go back to 64. The last case has the top bit set as well: 198 becomes 199,
    // so the bit survives the move.
    const Case cases[] = {
        {64, Qt::Key_Up, 65}, {64, Qt::Key_Down, 63}, {126, Qt::Key_Up, 127}, {127, Qt::Key_Up, 127},
        {0, Qt::Key_Down, 0}, {90, Qt::Key_0, 64}, {30, Qt::Key_Home, 64}, {0x80 | 70, Qt::Key_Up, 0x80 | 71},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        rest = static_cast<Rest*>(f.note(1));
        // The start value is written straight into the object, so each case begins at its own
        // position whatever the previous one left behind.
        rest->verticalPos = quint8(c.start);
        f.hold(Qt::Key_N, {c.key});
        EXPECT_EQ(static_cast<Rest*>(f.note(1))->verticalPos, c.expected);
    }
}

TEST(KeyboardHeldLetters, NChangesTheStemOfASingleNote)
{
    HeldFixture f;
    f.cursorAt(1);
    const bool up = f.chord(1)->stemUp;
    f.hold(Qt::Key_N, {Qt::Key_Up, Qt::Key_Up});
    // Up moves the stem's end upwards in either direction: two presses give 2 on an upward stem
    // and -2 on a downward one.
    EXPECT_EQ(f.chord(1)->DeltaStemLength(), up ? 2 : -2);
    f.hold(Qt::Key_N, {Qt::Key_0});
    EXPECT_EQ(f.chord(1)->DeltaStemLength(), 0);
    // Keys the mode does not list leave no undo step.
    const int steps = f.undoIndex();
    f.hold(Qt::Key_N, {Qt::Key_PageUp, Qt::Key_End});
    EXPECT_EQ(f.undoIndex(), steps);
}

TEST(KeyboardHeldLetters, NWorksWithoutEditingFlagAndClosesItsStep)
{
    HeldFixture f;
    f.widget()->setInteractionFlags(0xFF | 0x800);   // fine corrections, editing off
    f.cursorAt(1);
    const int steps = f.undoIndex();
    f.hold(Qt::Key_N, {Qt::Key_Up});
    EXPECT_NE(f.chord(1)->DeltaStemLength(), 0);
    EXPECT_EQ(f.undoIndex(), steps + 1);
    EXPECT_EQ(f.undoName(), QStringLiteral("Korrektur Balken/Hals/Pausenposition"));
    // A closed step takes no further changes, which is why the second hold below raises the index
    // to steps + 2 instead of extending the first.
    EXPECT_TRUE(f.score->UndoStepClosed());
    // The next hold makes a step of its own.
    f.hold(Qt::Key_N, {Qt::Key_Up});
    EXPECT_EQ(f.undoIndex(), steps + 2);
}

TEST(KeyboardHeldLetters, NWithoutFineCorrectionFlagReleasesTheLetter)
{
    HeldFixture f;
    // Here the editing bit 0x200 stays on and the fine correction bit 0x800 is left out, the
    // reverse of the test before.
    f.widget()->setInteractionFlags(0xFF | 0x200);
    f.cursorAt(1);
    f.press(Qt::Key_N);
    f.click(Qt::Key_Up);
    // Once Up has been handled, N no longer counts as held although its key has not been released,
    // and the stem keeps its length.
    EXPECT_FALSE(f.keys()->isKeyDown('N'));
    EXPECT_EQ(message(), QString::fromUtf8(DEFAULT_MESSAGE));
    EXPECT_EQ(f.chord(1)->DeltaStemLength(), 0);
    f.release(Qt::Key_N);
}

TEST(KeyboardHeldLetters, FocusOutEndsAHeldLetterAndClosesItsStep)
{
    HeldFixture f;
    f.cursorAt(1);
    // Set to a non-zero value beforehand so that the reset to 0 at the loss of focus can be seen.
    ZoreduvImpl::instance()->input().setKeyboardShift(1);
    const int steps = f.undoIndex();
    f.press(Qt::Key_N);
    f.click(Qt::Key_Up);
    // Kept as the reference for the end of the test, where another Up must leave the stem at
    // exactly this length.
    const int length = f.chord(1)->DeltaStemLength();
    ASSERT_NE(length, 0);

    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // sendEvent delivers the event before it returns, and N is still down at that moment, so the
    // hold is ended by the focus event and not by a key release.
    QApplication::sendEvent(f.widget(), &out);
    f.settle();

    EXPECT_FALSE(f.keys()->isKeyDown('N'));
    EXPECT_EQ(message(), QString::fromUtf8(DEFAULT_MESSAGE));
    EXPECT_EQ(ZoreduvImpl::instance()->input().keyboardShift(), 0);
    EXPECT_TRUE(f.score->UndoStepClosed());
    EXPECT_EQ(f.undoIndex(), steps + 1);
    EXPECT_EQ(f.undoName(), QStringLiteral("Korrektur Balken/Hals/Pausenposition"));
    // The arrows no longer correct the stem; the late release of N changes nothing.
    f.click(Qt::Key_Up);
    f.release(Qt::Key_N);
    EXPECT_EQ(f.chord(1)->DeltaStemLength(), length);
    EXPECT_EQ(f.undoIndex(), steps + 1);
}

TEST(KeyboardHeldLetters, WindowDeactivationEndsAHeldLetter)
{
    HeldFixture f;
    f.cursorAt(1);
    f.press(Qt::Key_V);
    f.click(Qt::Key_Down);
    EXPECT_EQ(f.chord(1)->NotationStaff(), 1);
    // The second way to lose a hold without a key release. The checks follow without settling, so
    // the letter must be dropped and the step closed while the event itself is handled.
    QEvent off(QEvent::WindowDeactivate);
    QApplication::sendEvent(f.widget(), &off);
    EXPECT_FALSE(f.keys()->isKeyDown('V'));
    EXPECT_TRUE(f.score->UndoStepClosed());
    EXPECT_EQ(f.undoName(), QStringLiteral("Notation in Nachbarzeile"));
    f.release(Qt::Key_V);
}

TEST(KeyboardHeldLetters, StemDirectionTremoloAndNeighbourStave)
{
    // The reader is a plain function pointer; the lambdas in the table convert to it because they
    // capture nothing.
    struct Case { int letter; QList<int> keys; const char* step; int (*read)(NChord*); int expected; };
    // In the tremolo cases 5 followed by 6 stays at 5, since 6 is outside the mode's range, and 2
    // followed by 0 ends at 0. For the neighbouring stave, -1 is the one above, and Home returns
    // to 0.
    const Case cases[] = {
        {Qt::Key_I, {Qt::Key_Up}, "Halsrichtung", [](NChord* c) { return c->StemDir(); }, 1},
        {Qt::Key_I, {Qt::Key_Down}, "Halsrichtung", [](NChord* c) { return c->StemDir(); }, -1},
        {Qt::Key_X, {Qt::Key_3}, "Abbreviatur", [](NChord* c) { return c->TremoloBars(); }, 3},
        {Qt::Key_X, {Qt::Key_5, Qt::Key_6}, "Abbreviatur", [](NChord* c) { return c->TremoloBars(); }, 5},
        {Qt::Key_X, {Qt::Key_2, Qt::Key_0}, "Abbreviatur", [](NChord* c) { return c->TremoloBars(); }, 0},
        {Qt::Key_V, {Qt::Key_Up}, "Notation in Nachbarzeile", [](NChord* c) { return c->NotationStaff(); }, -1},
        {Qt::Key_V, {Qt::Key_Down, Qt::Key_Home}, "Notation in Nachbarzeile",
         [](NChord* c) { return c->NotationStaff(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // A new fixture for each case gives an untouched chord and a fresh undo history.
        HeldFixture f({QStringLiteral("treble 4/4 c4 d e f | g a b c' |")});
        f.cursorAt(2);
        const int steps = f.undoIndex();
        f.hold(c.letter, c.keys);
        EXPECT_EQ(c.read(f.chord(2)), c.expected);
        // This also holds for the cases that end on the starting value, such as 2 then 0: the
        // changes in between still leave one step.
        EXPECT_EQ(f.undoIndex(), steps + 1);
        EXPECT_EQ(f.undoName(), QString::fromUtf8(c.step));
    }
}

TEST(KeyboardHeldLetters, XWithSixAloneChangesNothing)
{
    HeldFixture f;
    f.cursorAt(0);
    const int steps = f.undoIndex();
    // In the table above the 6 came after a valid 5 and a step was expected; alone it must not
    // even open one.
    f.hold(Qt::Key_X, {Qt::Key_6});
    EXPECT_EQ(f.chord(0)->TremoloBars(), 0);
    EXPECT_EQ(f.undoIndex(), steps);
}

TEST(KeyboardHeldLetters, JShiftsTheObjectOrTheAccidentalOfASelectedHead)
{
    HeldFixture f({QStringLiteral("treble 4/4 cis4 d e f |")});
    // The object at the cursor.
    f.cursorAt(1);
    struct Case { int start; int key; int expected; };
    // The shift of a whole object is limited to -32 to 32: 31 moves to 32 and then stays there.
    // The 0 key clears it from any value, here from 12.
    const Case objectCases[] = {{0, Qt::Key_Left, -1}, {-32, Qt::Key_Left, -32}, {31, Qt::Key_Right, 32},
                                {32, Qt::Key_Right, 32}, {12, Qt::Key_0, 0}};
    for (const Case& c : objectCases) {
        SCOPED_TRACE(c.start);
        f.chord(1)->SetHorShift(c.start);
        f.hold(Qt::Key_J, {c.key});
        EXPECT_EQ(f.chord(1)->HorShift(true), c.expected);
    }
    // A selected head: its accidental moves, never the chord.
    TSelection head;
    head.anchor = head.cursor = TPos(0, 0, 0, f.noteIndex(0), 0, 0, 0);
    // The head index turns the cursor position into a selection of that one note head, which
    // redirects J from the chord to the accidental.
    head.head = 0;
    // An accidental has the narrower range of -16 to 16, and Home clears it just as 0 does for an
    // object.
    const Case headCases[] = {{0, Qt::Key_Left, -1}, {-16, Qt::Key_Left, -16}, {15, Qt::Key_Right, 16},
                              {16, Qt::Key_Right, 16}, {5, Qt::Key_Home, 0}};
    for (const Case& c : headCases) {
        SCOPED_TRACE(c.start);
        // Selected anew in each round, so a case does not depend on the selection left by the
        // previous hold.
        f.select(head);
        f.chord(0)->heads[0].SetAlterXShift(c.start);
        f.hold(Qt::Key_J, {c.key});
        EXPECT_EQ(f.chord(0)->heads[0].AlterXShift(true), c.expected);
        EXPECT_EQ(f.chord(0)->HorShift(true), 0);
    }
    // Without fine corrections the head's accidental stays.
    f.widget()->setInteractionFlags(0xFF | 0x200);
    f.select(head);
    f.chord(0)->heads[0].SetAlterXShift(0);
    f.hold(Qt::Key_J, {Qt::Key_Left});
    EXPECT_EQ(f.chord(0)->heads[0].AlterXShift(true), 0);
}

TEST(KeyboardHeldLetters, IWithoutEditingFlagIsReleasedAtOnce)
{
    HeldFixture f;
    f.widget()->setInteractionFlags(0xFF | 0x800);
    f.cursorAt(0);
    // The press itself finds the flag missing and releases the letter again.
    f.press(Qt::Key_I);
    EXPECT_FALSE(f.keys()->isKeyDown('I'));
    EXPECT_EQ(message(), QString::fromUtf8(DEFAULT_MESSAGE));
    f.click(Qt::Key_Up);
    // Compared with a newly constructed chord, so the test asks for the default direction without
    // fixing its value.
    EXPECT_EQ(f.chord(0)->StemDir(), NChord(2, 0, 0, 0, 0).StemDir());
    f.release(Qt::Key_I);
}

TEST(KeyboardHeldLetters, OAndPShiftTheChordAtTheCursor)
{
    struct Case { int letter; int key; const char* music; const char* step; };
    // Starting from d, O with Up goes to the next scale step e, while P with Up goes one semitone
    // to ees. The page keys move by an octave in both modes. The compact form writes out each
    // duration, hence d4 where the input had only d.
    const Case cases[] = {
        {Qt::Key_O, Qt::Key_Up, "treble 4/4 c4 e4 e4 f4 |", "Note/Akkord diatonisch verschieben"},
        {Qt::Key_O, Qt::Key_PageUp, "treble 4/4 c4 d'4 e4 f4 |", "Note/Akkord diatonisch verschieben"},
        {Qt::Key_O, Qt::Key_PageDown, "treble 4/4 c4 d,4 e4 f4 |", "Note/Akkord diatonisch verschieben"},
        {Qt::Key_P, Qt::Key_Up, "treble 4/4 c4 ees4 e4 f4 |", "Note/Akkord chromatisch verschieben"},
        {Qt::Key_P, Qt::Key_PageUp, "treble 4/4 c4 d'4 e4 f4 |", "Note/Akkord chromatisch verschieben"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.music);
        HeldFixture f;
        f.widget()->setKeyboardFlags(0x3FFFFFFF & ~(1 << 19));   // no playing, no stepping on
        f.cursorAt(1);
        f.hold(c.letter, {c.key});
        EXPECT_EQ(f.music(), QString::fromUtf8(c.music));
        EXPECT_EQ(f.undoName(), QString::fromUtf8(c.step));
    }
}

TEST(KeyboardHeldLetters, OWithPageUpShiftsTiedChordsAcrossASystemBreak)
{
    HeldFixture f({QStringLiteral("treble 4/4 c4 d e f~ |"), QStringLiteral("treble 4/4 f4 g a b |")});
    // The ~ in the text stands on the last chord of the first system. This sets ties on the first
    // chord of the second system too, so the connection is recorded on both sides of the break.
    f.chord(0, 1)->SetTies(true, f.chord(0, 1)->TieFlag(true));
    f.widget()->setKeyboardFlags(0x3FFFFFFF & ~(1 << 19));
    f.cursorAt(3);
    f.hold(Qt::Key_O, {Qt::Key_PageUp});
    // The cursor is on the last chord of system 0, yet both f notes rise by an octave; the untied
    // neighbours keep their pitch.
    EXPECT_EQ(f.music(0), QStringLiteral("treble 4/4 c4 d4 e4 f'4~ |"));
    EXPECT_EQ(f.music(1), QStringLiteral("treble 4/4 f'4 g4 a4 b4 |"));
    // One undo is enough to bring back the second system, so its change belongs to the same step
    // as the edit at the cursor.
    ASSERT_TRUE(f.undo());
    EXPECT_EQ(f.music(1), QStringLiteral("treble 4/4 f4 g4 a4 b4 |"));
}

TEST(KeyboardHeldLetters, OOnASelectionTransposesBySemitones)
{
    HeldFixture f;
    f.widget()->setKeyboardFlags(0x3FFFFFFF & ~(1 << 19));
    TSelection range;
    range.anchor = TPos(0, 0, 0, f.noteIndex(0), 0, 0, 0);
    // The cursor end stands before the third chord, so the range covers c and d and leaves e
    // alone.
    range.cursor = TPos(0, 0, 0, f.noteIndex(2), 0, 0, 0);
    f.select(range);
    f.hold(Qt::Key_O, {Qt::Key_PageUp});
    EXPECT_EQ(f.music(), QStringLiteral("treble 4/4 c'4 d'4 e4 f4 |"));
    f.select(range);
    // Down lowers by one semitone here: c' becomes b and d' becomes cis'. A diatonic step, as O
    // makes on a single chord, would have turned d' into c'.
    f.hold(Qt::Key_O, {Qt::Key_Down});
    EXPECT_EQ(f.music(), QStringLiteral("treble 4/4 b4 cis'4 e4 f4 |"));
}

TEST(KeyboardHeldLetters, OPressedAndReleasedPlaysAndStepsRight)
{
    HeldFixture f;
    // Clears bit 20 and leaves bit 19 set, the one that the shifting tests switch off.
    f.widget()->setKeyboardFlags(0x3FFFFFFF & ~(1 << 20));   // the play-only variant
    f.cursorAt(1);
    const int steps = f.undoIndex();
    f.press(Qt::Key_O);
    f.release(Qt::Key_O);
    f.settle();
    // With no other key between press and release, the cursor moves on from the second chord to
    // the third. The checks below make sure that this counts as navigation: no undo step and the
    // same notes.
    EXPECT_EQ(f.widget()->selection().cursor.object, f.noteIndex(2));
    EXPECT_EQ(f.undoIndex(), steps);
    EXPECT_EQ(f.music(), QStringLiteral("treble 4/4 c4 d4 e4 f4 |"));
}

} // namespace keyboardheldletterstest
