/*
 * Pins down how score positions and selections compare and change, and what running a command's
 * redo twice does. The selection tests rest on the position rules: which end counts as the start,
 * and whether a selection is empty, follow from position order and equality, so a change to TPos
 * comparison can fail both groups. The command test defines a small command of its own and drives
 * it through a base class pointer.
 */
#include "scoreedit/Command.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"

#include <gtest/gtest.h>

#include <QVariant>

namespace {

// The last two constructor arguments stay 0, so positions built here can differ only in the five
// indexes that decide the order.
TPos pos(int system, int stave, int voice, int object, int column = 0)
{
    return TPos(system, stave, voice, object, column, 0, 0);
}

} // namespace

TEST(TPosTest, ConstructionKeepsAllHeadsAndNullingKeepsTheHeadMask)
{
    // Seven different non-zero values, so an index that SetNull left alone would show up in the
    // sum below.
    TPos p(1, 2, 3, 4, 5, 6, 7);
    EXPECT_EQ(p.headMask, -1);
    p.headMask = 0x5;
    p.SetNull();
    EXPECT_EQ(p.system + p.stave + p.voice + p.object + p.column + p.extra + p.page, 0);
    EXPECT_EQ(p.headMask, 0x5);
    // A background position is marked by system -1, and its page field then holds the page number
    // passed in.
    p.SetBackgr(3);
    EXPECT_TRUE(p.IsBackgr());
    EXPECT_EQ(p.system, -1);
    EXPECT_EQ(p.page, 3);
}

TEST(TPosTest, EqualityIgnoresExtraAndComparesPageOnlyForBackground)
{
    TPos a(1, 2, 3, 4, 5, 6, 7);
    TPos b(1, 2, 3, 4, 5, 99, 8);
    EXPECT_TRUE(a == b);          // extra never compared, page only for background positions
    b.column = 6;
    EXPECT_TRUE(a != b);

    TPos pageA, pageB;
    pageA.SetBackgr(1);
    pageB.SetBackgr(2);
    EXPECT_FALSE(pageA == pageB);
    pageB.page = 1;
    EXPECT_TRUE(pageA == pageB);

    TPos head = a;
    head.headMask = 1;
    EXPECT_FALSE(a == head);
    EXPECT_TRUE(isEqualWithoutHeadMask(a, head));
}

TEST(TPosTest, OrderIsLexicographicOverTheFiveIndexes)
{
    EXPECT_TRUE(pos(0, 5, 5, 5) < pos(1, 0, 0, 0));
    EXPECT_TRUE(pos(1, 0, 9, 9) < pos(1, 1, 0, 0));
    // Column 9 against column 0 shows that the object index decides before the column is looked
    // at.
    EXPECT_TRUE(pos(1, 1, 1, 2, 9) < pos(1, 1, 1, 3, 0));
    EXPECT_TRUE(pos(1, 1, 1, 3, 0) < pos(1, 1, 1, 3, 1));
    EXPECT_FALSE(pos(1, 1, 1, 3, 1) < pos(1, 1, 1, 3, 1));

    // page and head mask play no part in the order
    TPos a(2, 0, 0, 0, 0, 0, 9);
    TPos b(2, 0, 0, 0, 0, 0, 1);
    b.headMask = 3;
    // Neither is less than the other although their head masks differ, so a container sorted by
    // this order would treat them as the same key even where == tells them apart.
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);

    EXPECT_TRUE(pos(1, 1, 0, 9).isLowerThan(pos(1, 1, 1, 0)));
    // Within one voice isLowerThan is false even for object 0 against object 9, which operator<
    // would put in order.
    EXPECT_FALSE(pos(1, 1, 1, 0).isLowerThan(pos(1, 1, 1, 9)));
    EXPECT_TRUE(pos(1, 1, 1, 0).isEqualWeak(TPos(1, 1, 1, 0, 7, 7, 7)));
}

TEST(TSelectionTest, NewSelectionIsAnEmptyNormalCursor)
{
    TSelection sel;
    EXPECT_TRUE(sel.IsEmpty());
    EXPECT_TRUE(sel.IsNormalCursor());
    EXPECT_EQ(sel.head, -1);
    EXPECT_EQ(sel.verse, -1);
    EXPECT_EQ(sel.textPos, -1);
    EXPECT_EQ(sel.contextKind, int(TSelection::ContextNone));
    EXPECT_EQ(sel.anchor.headMask, -1);
}

TEST(TSelectionTest, StartAndEndFollowThePositionOrder)
{
    TSelection sel;
    sel.anchor = pos(0, 1, 0, 8);
    sel.cursor = pos(0, 0, 0, 2);
    // Comparing addresses proves that a reference to the member itself comes back, not a copy. The
    // cursor is the start because stave 0 comes before stave 1, whatever the object indexes say.
    EXPECT_EQ(&sel.StartPos(), &sel.cursor);
    EXPECT_EQ(&sel.EndPos(), &sel.anchor);
    EXPECT_EQ(&sel.GetPos(0), &sel.anchor);
    EXPECT_EQ(&sel.GetPos(1), &sel.cursor);

    // equal keys: the cursor is the start
    sel.anchor = sel.cursor;
    EXPECT_EQ(&sel.StartPos(), &sel.cursor);

    sel.anchor = pos(0, 0, 0, 1);
    sel.Reverse();
    EXPECT_EQ(sel.anchor, pos(0, 0, 0, 2));
    EXPECT_EQ(sel.cursor, pos(0, 0, 0, 1));
    EXPECT_FALSE(sel.IsEmpty());
}

TEST(TSelectionTest, ResetCollapsesOntoTheCursorButKeepsLyricsAndContext)
{
    TSelection sel;
    sel.anchor = pos(0, 0, 0, 1);
    sel.cursor = pos(0, 0, 0, 4);
    sel.allStaves = true;
    sel.head = 2;
    sel.notes.append(pos(0, 0, 0, 3));
    sel.drawObjs.append({pos(0, 0, 0, 3), 1});
    sel.lyricsMode = true;
    sel.verse = 2;
    sel.contextKind = TSelection::ContextBeam;
    sel.context = QVariant(42);

    sel.Reset();
    // The cursor's place wins: the anchor moves from object 1 to object 4.
    EXPECT_EQ(sel.anchor, pos(0, 0, 0, 4));
    EXPECT_FALSE(sel.allStaves);
    EXPECT_EQ(sel.head, -1);
    EXPECT_TRUE(sel.notes.isEmpty());
    EXPECT_TRUE(sel.drawObjs.isEmpty());
    EXPECT_TRUE(sel.lyricsMode);
    EXPECT_EQ(sel.verse, 2);
    EXPECT_EQ(sel.contextKind, int(TSelection::ContextBeam));
    EXPECT_TRUE(sel.IsEmpty());
    EXPECT_FALSE(sel.IsNormalCursor());   // lyrics mode is not a normal cursor

    sel.SetNull();
    EXPECT_FALSE(sel.lyricsMode);
    EXPECT_EQ(sel.verse, -1);
    EXPECT_EQ(sel.contextKind, int(TSelection::ContextNone));
    EXPECT_EQ(sel.context, QVariant(42));   // the context survives SetNull
}

TEST(TSelectionTest, RemoveContextCollapsesOnlyANoteObjectContext)
{
    TSelection sel;
    // Anchor and cursor start apart so that a collapse can be seen; the bar number context must
    // leave the anchor at object 3.
    sel.anchor = pos(0, 0, 0, 3);
    sel.cursor = pos(0, 0, 0, 2);
    sel.contextKind = TSelection::ContextBarNumber;
    sel.RemoveContext();
    EXPECT_EQ(sel.contextKind, 0);
    EXPECT_EQ(sel.anchor, pos(0, 0, 0, 3));

    sel.contextKind = TSelection::ContextNoteObj;
    sel.RemoveContext();
    EXPECT_EQ(sel.contextKind, 0);
    EXPECT_EQ(sel.anchor, pos(0, 0, 0, 2));
}

TEST(TSelectionTest, EqualityIgnoresContextAndLyricsFieldsOutsideLyricsMode)
{
    TSelection a;
    a.cursor = pos(1, 0, 0, 2);
    a.anchor = a.cursor;
    TSelection b = a;
    b.context = QVariant(QStringLiteral("other"));
    b.verse = 4;                  // not compared outside lyrics mode
    EXPECT_TRUE(a == b);

    a.lyricsMode = b.lyricsMode = true;
    EXPECT_TRUE(a != b);          // in lyrics mode the verse counts
    b.verse = a.verse;
    EXPECT_TRUE(a == b);

    b.drawObjs.append({pos(1, 0, 0, 2), 0});
    a.drawObjs.append({pos(1, 0, 0, 2), 1});
    EXPECT_TRUE(a != b);          // entries compare position and index
    a.drawObjs[0].index = 0;
    EXPECT_TRUE(a == b);

    b.contextKind = TSelection::ContextStaveName;
    EXPECT_TRUE(a != b);
}

TEST(TSelectionTest, EmptyWeakComparesOnlyTheObjectSlots)
{
    TSelection sel;
    // The ends differ only in column, 0 against 2, which is enough for IsEmpty to fail but not
    // IsEmptyWeak.
    sel.anchor = TPos(0, 1, 0, 3, 0, 0, 0);
    sel.cursor = TPos(0, 1, 0, 3, 2, 0, 0);
    EXPECT_FALSE(sel.IsEmpty());
    EXPECT_TRUE(sel.IsEmptyWeak());
    // One background end is enough for IsBackgr here; the cursor is still an ordinary position.
    sel.anchor.SetBackgr(0);
    EXPECT_TRUE(sel.IsBackgr());
    EXPECT_FALSE(sel.IsEmptyWeak());
}

namespace {

// A command that swaps a stored value with the document, as snapshot commands do.
class SwapCommand : public Command
{
public:
    // The target is borrowed, so it must outlive the command.
    SwapCommand(int* target, int value) : m_target(target), m_value(value) {}
    bool Redo(TPos& cursor, int* flags) override
    {
        // After the swap m_value holds the old document value: document 1 and stored 5 become 5
        // and 1, and a second run turns them back.
        std::swap(*m_target, m_value);
        cursor.object = *m_target;
        // Callers may pass null when they do not want the flags. Bits are added with |= so that
        // those from earlier commands survive.
        if (flags)
            *flags |= SystemsMoved;
        return true;
    }

private:
    int* m_target;
    int m_value;
};

} // namespace

TEST(CommandTest, BaseUndoRunsRedoAgainSoSwapCommandsAreTheirOwnInverse)
{
    int documentValue = 1;
    Command* cmd = new SwapCommand(&documentValue, 5);
    TPos cursor;
    int flags = Command::BarNumbersChanged;   // commands only ever add bits
    EXPECT_TRUE(cmd->Redo(cursor, &flags));
    EXPECT_EQ(documentValue, 5);
    EXPECT_EQ(cursor.object, 5);
    // SwapCommand has no Undo of its own, so this reaches the base version. The null also checks
    // that the flags stay as the first Redo left them.
    cmd->Undo(cursor, nullptr);   // no flags reported
    EXPECT_EQ(documentValue, 1);
    EXPECT_EQ(cursor.object, 1);
    EXPECT_EQ(flags, Command::BarNumbersChanged | Command::SystemsMoved);
    delete cmd;
}
