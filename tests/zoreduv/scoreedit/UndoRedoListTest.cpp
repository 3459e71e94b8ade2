#include "scoreedit/Command.h"
#include "scoreedit/TPos.h"
#include "scoreedit/UndoRedoList.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A command that appends its number to a shared log on every run, negated on undo.
class UndoRedoListTestCmd : public Command
{
public:
    UndoRedoListTestCmd(QVector<int>* log, int n, int* deleted = nullptr) : m_log(log), m_n(n), m_deleted(deleted) {}
    ~UndoRedoListTestCmd() override
    {
        if (m_deleted)
            ++*m_deleted;
    }
    bool Redo(TPos& cursor, int* flags) override
    {
        m_log->append(m_n);
        cursor.object = m_n;
        if (flags)
            *flags |= SystemsMoved;
        return true;
    }
    void Undo(TPos& cursor, int* flags) override
    {
        m_log->append(-m_n);
        cursor.object = -m_n;
        if (flags)
            *flags |= BarNumbersChanged;
    }

private:
    QVector<int>* m_log;
    int m_n;
    int* m_deleted;
};

// A list with `count` closed steps named "s1".."sN", each of one command numbered like its step.
void undoRedoListTestFill(UndoRedoList& list, QVector<int>& log, int count, int* deleted = nullptr, int from = 1)
{
    for (int i = from; i < from + count; ++i) {
        list.Add(new UndoRedoListTestCmd(&log, i, deleted));
        list.Close(QStringLiteral("s%1").arg(i));
    }
}

} // namespace

TEST(UndoRedoListTest, StepsUndoInReverseAndRedoInOrderWithTheirFlags)
{
    UndoRedoList list;
    QVector<int> log;
    list.Add(new UndoRedoListTestCmd(&log, 1));
    list.Add(new UndoRedoListTestCmd(&log, 2));
    list.Close(QStringLiteral("two"));
    TPos cursor;
    int flags = 0;
    EXPECT_TRUE(list.Undo(cursor, &flags));
    EXPECT_EQ(log, QVector<int>({-2, -1}));
    EXPECT_EQ(cursor.object, -1);
    EXPECT_EQ(flags, int(Command::BarNumbersChanged));
    EXPECT_FALSE(list.Undo(cursor, &flags));   // nothing left to undo
    EXPECT_TRUE(list.Redo(cursor, &flags));
    EXPECT_EQ(log, QVector<int>({-2, -1, 1, 2}));
    EXPECT_EQ(flags, Command::BarNumbersChanged | Command::SystemsMoved);
    EXPECT_FALSE(list.Redo(cursor, nullptr));  // nothing left to redo
}

TEST(UndoRedoListTest, NamesCountsAndIdentifiers)
{
    UndoRedoList list;
    QString name;
    EXPECT_FALSE(list.UndoName(name));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(list.CurrentId(), -1);

    QVector<int> log;
    undoRedoListTestFill(list, log, 3);
    const int id3 = list.CurrentId();
    TPos cursor;
    list.Undo(cursor, nullptr);
    EXPECT_EQ(list.current, 2);
    EXPECT_EQ(list.NRedo(), 1);
    EXPECT_EQ(list.CurrentId(), id3 - 1);   // ids come from one rising counter
    EXPECT_TRUE(list.UndoName(name));
    EXPECT_EQ(name, QStringLiteral("s2"));
    EXPECT_TRUE(list.UndoNameAt(1, name));
    EXPECT_EQ(name, QStringLiteral("s1"));
    EXPECT_FALSE(list.UndoNameAt(2, name));
    EXPECT_TRUE(list.RedoName(name));
    EXPECT_EQ(name, QStringLiteral("s3"));
    EXPECT_FALSE(list.RedoNameAt(1, name));

    // An open step is neither undoable nor redoable, and takes no identifier until closed.
    list.current = 3;
    list.Add(new UndoRedoListTestCmd(&log, 9));
    EXPECT_EQ(list.NRedo(), 0);
    EXPECT_FALSE(list.RedoName(name));
    EXPECT_EQ(list.steps.last()->id, 0);

    // Closing with no command neither makes a step nor uses an identifier.
    UndoRedoList other;
    other.Close(QStringLiteral("nothing"));
    EXPECT_TRUE(other.steps.isEmpty());
    list.Close(QStringLiteral("s9"));
    EXPECT_EQ(list.CurrentId(), id3 + 1);
}

TEST(UndoRedoListTest, TheStepLimitDropsTheOldestStepAndCountsIt)
{
    UndoRedoList list;
    list.SetMaxSteps(100);
    QVector<int> log;
    int deleted = 0;
    undoRedoListTestFill(list, log, 101, &deleted);
    EXPECT_EQ(list.steps.size(), 100);
    EXPECT_EQ(list.dropped, 1);
    EXPECT_EQ(list.dropped + list.current, 101);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(list.steps.first()->name, QStringLiteral("s2"));
    QString name;
    list.UndoName(name);
    EXPECT_EQ(name, QStringLiteral("s101"));
}

TEST(UndoRedoListTest, AnEditAfterUndoDiscardsTheRedoableSteps)
{
    UndoRedoList list;
    QVector<int> log;
    int deleted = 0;
    undoRedoListTestFill(list, log, 4, &deleted);
    TPos cursor;
    list.Undo(cursor, nullptr);
    list.Undo(cursor, nullptr);
    list.Add(new UndoRedoListTestCmd(&log, 7, &deleted));
    EXPECT_EQ(deleted, 2);
    list.Close(QStringLiteral("s7"));
    EXPECT_EQ(list.steps.size(), 3);
    EXPECT_EQ(list.NRedo(), 0);
}

TEST(UndoRedoListTest, TheSavedPositionNeverPointsAtADiscardedState)
{
    // Save, undo and edit: the saved state is gone, so the document must count as modified.
    UndoRedoList list;
    QVector<int> log;
    undoRedoListTestFill(list, log, 3);
    list.MarkSaved();
    EXPECT_EQ(list.savedPos, 3);
    TPos cursor;
    list.Undo(cursor, nullptr);
    list.Add(new UndoRedoListTestCmd(&log, 5));
    list.Close(QStringLiteral("s5"));
    EXPECT_EQ(list.dropped + list.current, 3);
    EXPECT_EQ(list.savedPos, -1);

    // FlushRedo forgets a saved state among the removed steps the same way ...
    UndoRedoList flushed;
    undoRedoListTestFill(flushed, log, 2);
    flushed.MarkSaved();
    flushed.Undo(cursor, nullptr);
    flushed.FlushRedo();
    EXPECT_EQ(flushed.savedPos, -1);
    EXPECT_EQ(flushed.steps.size(), 1);

    // ... but keeps one that is still reachable.
    UndoRedoList kept;
    undoRedoListTestFill(kept, log, 2);
    kept.Undo(cursor, nullptr);
    kept.MarkSaved();
    kept.FlushRedo();
    EXPECT_EQ(kept.savedPos, 1);

    // FlushAll leaves the saved position alone.
    kept.FlushAll();
    EXPECT_EQ(kept.savedPos, 1);
    EXPECT_EQ(kept.CurrentId(), -1);
    EXPECT_TRUE(kept.closed);
}

TEST(UndoRedoListTest, CombineRefusesRangesHidingTheCurrentOrSavedPosition)
{
    struct Case
    {
        int first, end, current, saved;
        bool ok;
        int steps, newCurrent;
    };
    const Case cases[] = {
        {1, 4, 5, 0, true, 3, 3},    // merges s2..s4
        {1, 4, 4, 0, true, 3, 2},    // ends exactly at current: current right behind the merged step
        {1, 4, 2, 0, false, 5, 2},   // current inside
        {1, 4, 5, 3, false, 5, 5},   // saved position inside
        {3, 3, 5, 0, true, 5, 5},    // empty range
        {2, 6, 5, 0, false, 5, 5},   // past the end
    };
    for (const Case& c : cases) {
        UndoRedoList list;
        QVector<int> log;
        undoRedoListTestFill(list, log, 5);
        TPos cursor;
        while (list.current > c.current)
            list.Undo(cursor, nullptr);
        list.savedPos = c.saved;
        const int id = list.steps.at(qMin(c.first, 4))->id;
        EXPECT_EQ(list.Combine(c.first, c.end, QStringLiteral("joined")), c.ok) << c.first << ".." << c.end;
        EXPECT_EQ(list.steps.size(), c.steps) << c.first << ".." << c.end;
        EXPECT_EQ(list.current, c.newCurrent) << c.first << ".." << c.end;
        if (c.ok && c.end > c.first) {
            EXPECT_EQ(list.steps.at(c.first)->name, QStringLiteral("joined"));
            EXPECT_EQ(list.steps.at(c.first)->id, id);
            EXPECT_EQ(list.steps.at(c.first)->commands.size(), c.end - c.first);
        }
    }
}
