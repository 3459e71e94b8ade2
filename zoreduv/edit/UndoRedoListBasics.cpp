// The undo list as far as the score document needs it before the editing
// issue builds the undo history: construction with the library's step limit,
// registering commands, closing, combining and flushing steps. Undo, redo and
// the step names come with the editing issue, which replaces this file.
#include "edit/UndoRedoList.h"

#include "core/ZoreduvImpl.h"
#include "edit/Command.h"

namespace {

// Library-wide identifier of the next closed step, shared by all scores.
int g_undoRedoNextStepId = 0;

} // namespace

UndoRedoList::UndoRedoList()
{
    if (const ZoreduvImpl* impl = ZoreduvImpl::instance())
        maxSteps = impl->undoLimit();
}

bool UndoRedoList::Add(Command* cmd)
{
    if (closed) {
        while (steps.size() > current)
            delete steps.takeLast();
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
    if (c < 0 || e > steps.size() || (current > c && current < e) || (savedPos > first && savedPos < end))
        return false;
    UndoRedoStep* target = steps.at(c);
    for (int i = c + 1; i < e; ++i) {
        target->commands += steps.at(i)->commands;
        steps.at(i)->commands.clear();
    }
    target->name = stepName;
    const int merged = e - c - 1;
    for (int i = 0; i < merged; ++i)
        delete steps.takeAt(c + 1);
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

void UndoRedoList::SetMaxSteps(int n)
{
    maxSteps = n;
    while (steps.size() > n && !steps.isEmpty()) {
        delete steps.takeFirst();
        ++dropped;
        --current;
    }
    if (current < 0)
        current = 0;
}
