#pragma once

#include "../scoreedit/ScoreCommandTestSupport.h"
#include "scoredoc/Score.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Runs an edit that records one named undo step. Answers whether it was recorded; then the step is undone
// and redone against the full dump and the kept tree. A refused edit (edit answers false) must leave
// everything as it was, with no step.
inline bool scoreEditStepCheck(Score& score, const std::function<bool()>& edit, const char* name)
{
    const ScoreCommandTestDump before = scoreCommandTestDump(score);
    const int steps = score.UndoRedoIndex();
    if (!edit()) {
        EXPECT_TRUE(scoreCommandTestDump(score) == before);
        EXPECT_EQ(score.UndoRedoIndex(), steps);
        return false;
    }
    QString stepName;
    EXPECT_TRUE(score.UndoName(stepName));
    EXPECT_EQ(stepName.toStdString(), std::string(name));
    const ScoreCommandTestDump after = scoreCommandTestDump(score);
    EXPECT_EQ(after.kept.toStdString(), after.model.toStdString());
    scoreCommandTestUndoRedo(score, before, after);
    return true;
}
