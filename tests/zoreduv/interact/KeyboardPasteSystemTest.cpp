// Ctrl+D of the score view's keyboard: the content of the cursor's system is
// replaced by what the clipboard holds, as one undo step, and the cursor
// stands behind what came in. The clipboard is filled with Ctrl+C from
// selections of the score itself: one note, a chord, a range over a bar
// line, a range over two systems, notes with lyrics; the system replaced is
// one in the middle or the last of the score. Every case is undone and
// redone, and the other systems never change.
#include "KeyboardEditFixture.h"

#include "../model/ScoreText.h"

#include "api/Zoreduv.h"
#include "interact/KeyboardManager.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace keyboardpastesystemtest {

struct PasteFixture : KeyboardEditFixture
{
    explicit PasteFixture(const QStringList& systems)
        : KeyboardEditFixture(systems)
    {
        widget()->setKeyboardFlags(0x3FFFFFFF);
    }
    // A range in the first voice from the n-th to before the m-th chord or
    // rest (m past the last: the voice's end), both in their systems.
    void range(int fromSystem, int from, int toSystem, int to)
    {
        TSelection sel;
        sel.anchor = TPos(fromSystem, 0, 0, noteIndex(from, fromSystem), 0, 0, 0);
        const int end = noteIndex(to, toSystem);
        sel.cursor = TPos(toSystem, 0, 0, end >= 0 ? end : voice(toSystem)->NNoteObjs(), 0, 0, 0);
        select(sel);
    }
    QStringList systemList() const { return scoretext::compactSystems(*score); }
    // Every system in the compact form, " / " between them.
    std::string systems() const { return systemList().join(QStringLiteral(" / ")).toStdString(); }
    bool redo()
    {
        TSelection sel = widget()->selection();
        const bool done = score->zoreduvDoc->doRedo(sel);
        settle();
        return done;
    }
    QString syllable(int n, int system) const
    {
        LyricSyllable s;
        NChord* c = chord(n, system);
        return c && c->GetVerse(0, s) ? s.ToEditText(nullptr, nullptr) : QString();
    }
};

} // namespace keyboardpastesystemtest

using namespace keyboardpastesystemtest;

// Ctrl+C on a selection, the cursor into another system, Ctrl+D: that
// system holds the copied music after its leading signatures, the others are
// untouched, the step is one, the cursor stands behind the pasted music;
// undo gives the score back, redo the pasted one.
TEST(KeyboardPasteSystem, CtrlDReplacesTheSystemsContentByTheClipboard)
{
    const QStringList music = {QStringLiteral("treble 4/4 c4 d e f | g a b c' |"), QStringLiteral("treble 4/4 g4 a b c' |"),
                               QStringLiteral("treble 4/4 <c e g>2 d2 |")};
    const struct
    {
        const char* name;
        int fromSystem, from, toSystem, to;   // the copied range
        int target;                           // the system Ctrl+D replaces
        const char* replaced;                 // the target system afterwards
        int pastedObjects;                    // chords and rests pasted (the cursor stands behind them)
    } cases[] = {
        {"one note", 0, 1, 0, 2, 1, "treble 4/4 d4", 1},
        {"a chord", 2, 0, 2, 1, 1, "treble 4/4 <c e g>2", 1},
        {"over a bar line", 0, 2, 0, 6, 1, "treble 4/4 e4 f4 g4 a4 |", 4},
        {"into the last system", 0, 0, 0, 2, 2, "treble 4/4 c4 d4", 2},
        {"a whole system into the middle", 2, 0, 2, 99, 1, "treble 4/4 <c e g>2 d2 |", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PasteFixture f(music);
        const QStringList beforeList = f.systemList();
        const std::string before = f.systems();
        f.range(c.fromSystem, c.from, c.toSystem, c.to);
        f.click(Qt::Key_C, Qt::ControlModifier);
        ASSERT_EQ(f.undoIndex(), 0);
        f.cursorAt(1, c.target);
        QSignalSpy changed(f.widget(), &ZoreduvView::si_selectionChanged);
        f.click(Qt::Key_D, Qt::ControlModifier);

        QStringList systems = beforeList;
        systems[c.target] = QLatin1String(c.replaced);
        const std::string expected = systems.join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(f.systems(), expected);
        EXPECT_EQ(f.undoIndex(), 1);
        EXPECT_EQ(f.undoName(), QStringLiteral("Noten etc. aus Zwischenablage einfügen"));
        const TSelection sel = f.widget()->selection();
        EXPECT_TRUE(sel.IsEmpty());
        EXPECT_FALSE(sel.allStaves);
        EXPECT_EQ(sel.cursor.system, c.target);
        EXPECT_EQ(sel.cursor.object, f.noteIndex(c.pastedObjects - 1, c.target) + 1);
        EXPECT_EQ(f.keys()->selection().cursor, sel.cursor);
        EXPECT_GE(changed.count(), 1);

        ASSERT_TRUE(f.undo());
        EXPECT_EQ(f.systems(), before);
        ASSERT_TRUE(f.redo());
        EXPECT_EQ(f.systems(), expected);
        // The clipboard stays: Ctrl+D again gives the same system.
        f.cursorAt(0, c.target);
        f.click(Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(f.systems(), expected);
        EXPECT_EQ(f.undoIndex(), 2);
    }
}

// Notes with lyrics bring their syllables along.
TEST(KeyboardPasteSystem, CtrlDPastesTheLyricsOfTheCopiedNotes)
{
    PasteFixture f({QStringLiteral("treble 4/4 c4 d e f |"), QStringLiteral("treble 4/4 g4 a b c' |")});
    LyricSyllable first;
    first.text = QStringLiteral("Son");
    first.hyphen = true;
    LyricSyllable second;
    second.text = QStringLiteral("ne");
    f.chord(0)->SetVerse(0, first);
    f.chord(1)->SetVerse(0, second);
    f.score->RelayoutSystem(0);
    f.settle();
    f.range(0, 0, 0, 2);
    f.click(Qt::Key_C, Qt::ControlModifier);
    f.cursorAt(2, 1);
    f.click(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(f.music(1).toStdString(), "treble 4/4 c4 d4");
    EXPECT_EQ(f.widget()->selection().cursor.system, 1);
    EXPECT_EQ(f.widget()->selection().cursor.object, f.noteIndex(1, 1) + 1);
    EXPECT_EQ(f.syllable(0, 1).toStdString(), "Son-");
    EXPECT_EQ(f.syllable(1, 1).toStdString(), "ne");
    EXPECT_EQ(f.syllable(0, 0).toStdString(), "Son-");
    ASSERT_TRUE(f.undo());
    EXPECT_EQ(f.music(1).toStdString(), "treble 4/4 g4 a4 b4 c'4 |");
    EXPECT_EQ(f.syllable(0, 1).toStdString(), "");
    ASSERT_TRUE(f.redo());
    EXPECT_EQ(f.syllable(0, 1).toStdString(), "Son-");
}

// A range over two systems comes as systems: Ctrl+D puts its first part
// where the replaced content was and its second part at the start of a new
// system behind it (the replaced system was the last); nothing before the
// target system changes, and undo gives the score back whole.
TEST(KeyboardPasteSystem, CtrlDWithARangeOverTwoSystems)
{
    PasteFixture f({QStringLiteral("treble 4/4 c4 d e f |"), QStringLiteral("treble 4/4 g4 a b c' |"),
                    QStringLiteral("treble 4/4 e4 f g a |")});
    const std::string before = f.systems();
    f.range(0, 2, 1, 2);
    f.click(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(f.view.library.clipboardHasSections());
    f.cursorAt(0, 2);
    f.click(Qt::Key_D, Qt::ControlModifier);
    const std::string after = f.systems();
    EXPECT_EQ(after, "treble 4/4 c4 d4 e4 f4 | / treble 4/4 g4 a4 b4 c'4 | / treble 4/4 e4 f4 / treble g4 a4 |");
    EXPECT_EQ(f.undoIndex(), 1);
    EXPECT_EQ(f.undoName().toStdString(), "Systemabschnitte aus Zwischenablage einfügen");
    // The selection spans what came in, over all staves.
    const TSelection sel = f.widget()->selection();
    EXPECT_TRUE(sel.allStaves);
    EXPECT_EQ(sel.anchor.system, 2);
    EXPECT_EQ(sel.cursor.system, 3);
    ASSERT_TRUE(f.undo());
    EXPECT_EQ(f.systems(), before);
    ASSERT_TRUE(f.redo());
    EXPECT_EQ(f.systems(), after);
}

// Shift+Ctrl+D replaces only the cursor's voice; without something to paste
// the system stays selected and nothing changes.
TEST(KeyboardPasteSystem, ShiftCtrlDAndAnEmptyClipboard)
{
    {
        PasteFixture f({QStringLiteral("treble 4/4 c4 d e f |"), QStringLiteral("treble 4/4 g4 a b c' |")});
        f.range(0, 0, 0, 1);
        f.click(Qt::Key_C, Qt::ControlModifier);
        f.cursorAt(2, 1);
        f.click(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(f.score->NSystems(), 2) << f.systems();
        EXPECT_EQ(f.music(1).toStdString(), "treble 4/4 c4");
        EXPECT_EQ(f.widget()->selection().cursor.system, 1);
        EXPECT_TRUE(f.widget()->selection().IsEmpty());
        EXPECT_EQ(f.music(0).toStdString(), "treble 4/4 c4 d4 e4 f4 |");
        EXPECT_EQ(f.undoIndex(), 1);
        ASSERT_TRUE(f.undo());
        EXPECT_EQ(f.music(1).toStdString(), "treble 4/4 g4 a4 b4 c'4 |");
    }
    {
        PasteFixture f({QStringLiteral("treble 4/4 c4 d e f |"), QStringLiteral("treble 4/4 g4 a b c' |")});
        QGuiApplication::clipboard()->clear();
        const std::string before = f.systems();
        f.cursorAt(1, 1);
        f.click(Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(f.systems(), before);
        EXPECT_EQ(f.undoIndex(), 0);
        EXPECT_FALSE(f.widget()->selection().IsEmpty());
        EXPECT_EQ(f.widget()->selection().cursor.system, 1);
    }
}

// A system of two staves keeps both staves with their signatures: the notes
// go into the upper stave, the lower stave's content goes as well.
// Ctrl+V over a whole system selected otherwise does the same as Ctrl+D.
TEST(KeyboardPasteSystem, TwoStavesAndCtrlVOverASelectedSystem)
{
    const QStringList music = {QStringLiteral("treble 4/4 c4 d e f ; bass 4/4 c,1"),
                               QStringLiteral("treble 4/4 g4 a b c' ; bass 4/4 g,,1")};
    for (const bool viaSelection : {false, true}) {
        SCOPED_TRACE(viaSelection ? "Ctrl+V over the system" : "Ctrl+D");
        PasteFixture f(music);
        const std::string before = f.systems();
        f.range(0, 0, 0, 2);
        f.click(Qt::Key_C, Qt::ControlModifier);
        f.cursorAt(1, 1);
        if (viaSelection) {
            TSelection sel = f.widget()->selection();
            sel.SelectSystem(f.score->zoreduvDoc, false);
            f.select(sel);
            f.click(Qt::Key_V, Qt::ControlModifier);
        } else {
            f.click(Qt::Key_D, Qt::ControlModifier);
        }
        EXPECT_EQ(f.systems(), "treble 4/4 c4 d4 e4 f4 | ; bass 4/4 c,1 | / treble 4/4 c4 d4 ; bass 4/4");
        EXPECT_EQ(f.undoIndex(), 1);
        EXPECT_EQ(f.widget()->selection().cursor.system, 1);
        EXPECT_TRUE(f.widget()->selection().IsEmpty());
        ASSERT_TRUE(f.undo());
        EXPECT_EQ(f.systems(), before);
    }
}

// Ctrl+V over two whole systems: the first keeps its signatures and takes
// the notes, the second goes; nothing lands in front of a clef.
TEST(KeyboardPasteSystem, CtrlVOverTwoWholeSystems)
{
    PasteFixture f({QStringLiteral("treble 4/4 c4 d e f |"), QStringLiteral("treble 4/4 g4 a b c' |"),
                    QStringLiteral("treble 4/4 e4 f g a |"), QStringLiteral("treble 4/4 c'4 b a g |")});
    const std::string before = f.systems();
    f.range(0, 0, 0, 2);
    f.click(Qt::Key_C, Qt::ControlModifier);
    TSelection sel;
    sel.allStaves = true;
    sel.anchor = TPos(1, 0, 0, 0, 0, 0, 0);
    sel.cursor = TPos(2, 0, 0, f.voice(2)->NNoteObjs(), 0, 0, 0);
    f.select(sel);
    f.click(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.systems(), "treble 4/4 c4 d4 e4 f4 | / treble 4/4 c4 d4 / treble 4/4 c'4 b4 a4 g4 |");
    EXPECT_TRUE(f.widget()->selection().IsEmpty());
    EXPECT_EQ(f.widget()->selection().cursor.system, 1);
    EXPECT_EQ(f.undoIndex(), 1);
    ASSERT_TRUE(f.undo());
    EXPECT_EQ(f.systems(), before);
}

// At the very end of the score (Ctrl+End) Ctrl+D replaces the last system;
// the score keeps its number of systems, and the cursor stands behind the
// pasted notes at the end of the score.
TEST(KeyboardPasteSystem, CtrlDBehindTheLastNote)
{
    PasteFixture f({QStringLiteral("treble 4/4 c4 d e f |"), QStringLiteral("treble 4/4 g4 a b c' |")});
    f.range(0, 1, 0, 3);
    f.click(Qt::Key_C, Qt::ControlModifier);
    f.click(Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(f.widget()->selection().cursor.system, 1);
    ASSERT_EQ(f.widget()->selection().cursor.object, f.voice(1)->NNoteObjs());
    f.click(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(f.systems(), "treble 4/4 c4 d4 e4 f4 | / treble 4/4 d4 e4");
    const TSelection sel = f.widget()->selection();
    EXPECT_TRUE(sel.IsEmpty());
    EXPECT_EQ(sel.cursor.system, 1);
    EXPECT_EQ(sel.cursor.object, f.voice(1)->NNoteObjs());
    ASSERT_TRUE(f.undo());
    EXPECT_EQ(f.systems(), "treble 4/4 c4 d4 e4 f4 | / treble 4/4 g4 a4 b4 c'4 |");
    ASSERT_TRUE(f.redo());
    EXPECT_EQ(f.systems(), "treble 4/4 c4 d4 e4 f4 | / treble 4/4 d4 e4");
}

// A range over two systems into a system in the middle: the first part
// replaces its content, the second part goes into a new system of its own
// in front of the system that followed, which keeps its music.
TEST(KeyboardPasteSystem, CtrlDWithARangeOverTwoSystemsInTheMiddle)
{
    PasteFixture f({QStringLiteral("treble 4/4 c4 d e f |"), QStringLiteral("treble 4/4 g4 a b c' |"),
                    QStringLiteral("treble 4/4 e4 f g a |"), QStringLiteral("treble 4/4 c'4 b a g |")});
    const std::string before = f.systems();
    f.range(0, 2, 1, 2);
    f.click(Qt::Key_C, Qt::ControlModifier);
    f.cursorAt(0, 2);
    f.click(Qt::Key_D, Qt::ControlModifier);
    const std::string after = f.systems();
    EXPECT_EQ(after, "treble 4/4 c4 d4 e4 f4 | / treble 4/4 g4 a4 b4 c'4 | / treble 4/4 e4 f4 / treble g4 a4 | / "
                     "treble 4/4 c'4 b4 a4 g4 |");
    ASSERT_TRUE(f.undo());
    EXPECT_EQ(f.systems(), before);
    ASSERT_TRUE(f.redo());
    EXPECT_EQ(f.systems(), after);
}

// A system that holds only its signatures takes the pasted notes behind them.
TEST(KeyboardPasteSystem, CtrlDIntoASystemOfOnlySignatures)
{
    for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::ControlModifier),
                                             Qt::ControlModifier | Qt::ShiftModifier}) {
        SCOPED_TRACE(mods == Qt::ControlModifier ? "Ctrl+D" : "Shift+Ctrl+D");
        PasteFixture f({QStringLiteral("treble 4/4 c4 d e f |"), QStringLiteral("treble 4/4")});
        const std::string before = f.systems();
        f.range(0, 0, 0, 2);
        f.click(Qt::Key_C, Qt::ControlModifier);
        TSelection sel;
        sel.anchor = sel.cursor = TPos(1, 0, 0, f.voice(1)->NNoteObjs(), 0, 0, 0);
        f.select(sel);
        f.click(Qt::Key_D, mods);
        EXPECT_EQ(f.systems(), "treble 4/4 c4 d4 e4 f4 | / treble 4/4 c4 d4");
        EXPECT_EQ(f.undoIndex(), 1);
        ASSERT_TRUE(f.undo());
        EXPECT_EQ(f.systems(), before);
    }
}
