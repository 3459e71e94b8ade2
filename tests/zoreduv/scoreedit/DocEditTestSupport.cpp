/*
 * Judges an edit by the full dumps taken before and after it; an unchanged dump returns early, so
 * neither the step count nor undo and redo is checked then.
 */
#include "DocEditTestSupport.h"

#include "scoredoc/Score.h"

#include <gtest/gtest.h>

bool docEditTestStep(Score& score, const std::function<void()>& edit)
{
    const ScoreCommandTestDump before = scoreCommandTestDump(score);
    const int steps = score.UndoRedoIndex();
    edit();
    const ScoreCommandTestDump after = scoreCommandTestDump(score);
    EXPECT_EQ(after.kept.toStdString(), after.model.toStdString());
    if (after == before)
        return false;
    EXPECT_EQ(score.UndoRedoIndex(), steps + 1);
    scoreCommandTestUndoRedo(score, before, after);
    return true;
}
