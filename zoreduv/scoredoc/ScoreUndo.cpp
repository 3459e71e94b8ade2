// The score's side of the undo history: running and recording commands,
// undoing, redoing and jumping through the steps, and the step names.
#include "scoredoc/Score.h"

#include "base/ZoreduvTools.h"
#include "scoreedit/CmdScore.h"
#include "scoreedit/Command.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <climits>

void Score::openChange()
{
    changeFinished = false;
    if (!changeOpen) {
        overflowSystems.clear();
        underflowSystems.clear();
    }
    changeOpen = true;
    emit zoreduvDoc->si_docChanging(false);
}

bool Score::DoCommand(Command* cmd)
{
    openChange();
    if (changeFinished) {
        prepareDocChange(true, false);
    } else {
        // The XML editor's item model is rebuilt on demand.
        releaseXmlModel();
    }
    TPos scratch;
    if (!cmd->Redo(scratch, nullptr)) {
        delete cmd;
        return false;
    }
    AddCommand(cmd);
    return true;
}

void Score::AddCommand(Command* cmd)
{
    undoList.Add(cmd);
    forgetDroppedScoreCommand();
}

void Score::forgetDroppedScoreCommand()
{
    if (!pendingScoreCommand)
        return;
    for (const UndoRedoStep* step : qAsConst(undoList.steps)) {
        if (step->commands.contains(pendingScoreCommand))
            return;
    }
    pendingScoreCommand = nullptr;
    pendingScoreCommandName.clear();
}

void Score::RegisterUndo(const QString& name)
{
    auto* cmd = new CmdScore(this);
    pendingScoreCommand = cmd;
    pendingScoreCommandName = name;
    AddCommand(cmd);
}

namespace {

// Runs one step of the history in the given direction and what its flags ask for.
bool scoreUndoStep(Score* score, bool undo, TSelection& sel, int& flags)
{
    const bool done = undo ? score->undoList.Undo(sel.cursor, &flags) : score->undoList.Redo(sel.cursor, &flags);
    if (flags & Command::SystemsMoved)
        score->ArrangeSystems(true);
    if (flags & Command::BarNumbersChanged)
        score->ComputeBarNumbers();
    score->UpdateSystemsFrom(score->changeMinSystem, false);
    return done;
}

void scoreUndoFinish(Score* score, TSelection& sel, int flags)
{
    sel.Reset();
    sel.MakeValid(score->zoreduvDoc);
    score->finishDocChange(0, INT_MAX, flags, true);
    score->modified = true;
}

// One undo or redo of a whole step as a change of its own; false when there is no such step.
bool scoreUndoOrRedo(Score* score, bool undo, TSelection& sel)
{
    QString name;
    if (!(undo ? score->UndoName(name) : score->RedoName(name)))
        return false;
    score->prepareDocChange(true, true);
    int flags = 0;
    const bool done = scoreUndoStep(score, undo, sel, flags);
    scoreUndoFinish(score, sel, flags);
    return done;
}

} // namespace

bool Score::Undo(TSelection& sel)
{
    return scoreUndoOrRedo(this, true, sel);
}

bool Score::Redo(TSelection& sel)
{
    return scoreUndoOrRedo(this, false, sel);
}

bool Score::SetUndoRedoIndex(int index, TSelection& sel)
{
    int c = undoList.current;
    const int target = qBound(0, index, c + qMax(0, undoList.NRedo()));
    if (target == c)
        return false;
    prepareDocChange(true, true);
    int flags = 0;
    while (c != target) {
        scoreUndoStep(this, target < c, sel, flags);
        c += target < c ? -1 : 1;
    }
    scoreUndoFinish(this, sel, flags);
    return true;
}

void Score::FlushUndoRedo()
{
    undoList.FlushAll();
    // The script's pending whole-score command went with its step.
    pendingScoreCommand = nullptr;
    pendingScoreCommandName.clear();
}

void Score::FlushRedo()
{
    undoList.FlushRedo();
    forgetDroppedScoreCommand();
}

bool Score::UndoName(QString& name) const
{
    return undoList.UndoName(name);
}

bool Score::RedoName(QString& name) const
{
    return undoList.RedoName(name);
}

int Score::UndoRedoId() const
{
    return undoList.CurrentId();
}

QStringList Score::UndoRedoSteps() const
{
    QStringList names;
    QString name;
    for (int n = undoList.current - 1; n >= 0; --n) {
        undoList.UndoNameAt(n, name);
        names.append(name);
    }
    for (int i = 0; i < undoList.NRedo(); ++i) {
        undoList.RedoNameAt(i, name);
        names.append(name);
    }
    return names;
}

bool Score::UndoStepClosed() const
{
    return undoList.closed;
}
