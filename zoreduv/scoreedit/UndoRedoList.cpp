/*
 * Groups commands into undo steps and runs them backward or forward. Add opens a step if none is
 * open, Close names it and moves current past it, and Undo and Redo then move current over closed
 * steps. Combine and savedPos work with total indexes, which also count the steps dropped at the
 * front, so dropped must be subtracted before indexing steps.
 */
#include "scoreedit/UndoRedoList.h"

#include "base/LibraryContext.h"
#include "scoreedit/Command.h"

namespace {

// Library-wide identifier of the next closed step, shared by all scores.
int g_undoRedoNextStepId = 0;

} // namespace

UndoRedoList::UndoRedoList()
{
    if (const LibraryContext* impl = LibraryContext::instance())
        maxSteps = impl->undoLimit();
}

bool UndoRedoList::Add(Command* cmd)
{
    if (closed) {
        // The flush leaves steps.size() equal to current, so the new step lands at index current,
        // where Add and Close look for the open step.
        FlushRedo();
        steps.append(new UndoRedoStep);
        closed = false;
    }
    steps.at(current)->commands.append(cmd);
    return true;
}

void UndoRedoList::Close(const QString& stepName)
{
    if (closed || current >= steps.size() || steps.at(current)->commands.isEmpty())
        return;
    UndoRedoStep* step = steps.at(current);
    step->name = stepName;
    step->id = g_undoRedoNextStepId++;
    ++current;
    // With a limit of 100 and nothing dropped yet, the 101st step makes current 101; the oldest
    // step goes, current returns to 100, and dropped + current still gives 101.
    if (current > maxSteps) {
        ++dropped;
        --current;
        delete steps.takeFirst();
    }
    closed = true;
}

bool UndoRedoList::Combine(int first, int end, const QString& stepName)
{
    const int c = first - dropped;
    const int e = end - dropped;
    if (c >= e)
        return true;
    // Neither current nor savedPos may lie strictly inside the range, as the merge removes the
    // states between its steps.
    if (c < 0 || e > steps.size() || (current > c && current < e) || (savedPos > first && savedPos < end))
        return false;
    UndoRedoStep* target = steps.at(c);
    for (int i = c + 1; i < e; ++i) {
        target->commands += steps.at(i)->commands;
        // A step deletes its commands, so the moved ones must leave this list before the step is
        // deleted.
        steps.at(i)->commands.clear();
    }
    target->name = stepName;
    const int merged = e - c - 1;
    for (int i = 0; i < merged; ++i)
        delete steps.takeAt(c + 1);
    // With dropped 2, merging 3 to 6 gives c = 1, e = 4 and merged = 2: a current of 5 becomes 3,
    // a savedPos of 7 becomes 5.
    if (current > c)
        current -= merged;
    if (savedPos > first)
        savedPos -= merged;
    return true;
}

void UndoRedoList::FlushAll()
{
    qDeleteAll(steps);
    steps.clear();
    current = 0;
    closed = true;
    dropped = 0;
}

bool UndoRedoList::Undo(TPos& cursor, int* flags)
{
    if (current <= 0 || current > steps.size())
        return false;
    --current;
    const QVector<Command*>& commands = steps.at(current)->commands;
    for (int i = commands.size() - 1; i >= 0; --i)
        commands.at(i)->Undo(cursor, flags);
    return true;
}

bool UndoRedoList::Redo(TPos& cursor, int* flags)
{
    if (current >= steps.size())
        return false;
    for (Command* cmd : qAsConst(steps.at(current)->commands))
        cmd->Redo(cursor, flags);
    ++current;
    return true;
}

int UndoRedoList::NRedo() const
{
    return steps.size() - current - (closed ? 0 : 1);
}

bool UndoRedoList::RedoName(QString& name) const
{
    return RedoNameAt(0, name);
}

bool UndoRedoList::RedoNameAt(int i, QString& name) const
{
    const int k = current + i;
    if (i < 0 || k >= steps.size() - (closed ? 0 : 1)) {
        name.clear();
        return false;
    }
    name = steps.at(k)->name;
    return true;
}

bool UndoRedoList::UndoName(QString& name) const
{
    return UndoNameAt(0, name);
}

bool UndoRedoList::UndoNameAt(int i, QString& name) const
{
    // With current 3, i = 0 reads steps[2], while i = 3 gives k = 0 and fails.
    const int k = current - i;
    if (k < 1 || k > steps.size()) {
        name.clear();
        return false;
    }
    name = steps.at(k - 1)->name;
    return true;
}

int UndoRedoList::CurrentId() const
{
    return current > 0 && current <= steps.size() ? steps.at(current - 1)->id : -1;
}

void UndoRedoList::FlushRedo()
{
    // A saved state among the discarded steps can never be reached again:
    // forget it, so that no later state looks saved.
    if (savedPos > dropped + current)
        savedPos = -1;
    while (steps.size() > current)
        delete steps.takeLast();
}

void UndoRedoList::SetMaxSteps(int n)
{
    maxSteps = n;
    // The isEmpty test ends the loop when n is negative.
    while (steps.size() > n && !steps.isEmpty()) {
        delete steps.takeFirst();
        ++dropped;
        --current;
    }
    if (current < 0)
        current = 0;
}
