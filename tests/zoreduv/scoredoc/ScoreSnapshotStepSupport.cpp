/*
 * Wraps an edit in a snapshot command, closes it as a named undo step and compares dumps of the
 * score taken before and after, then again through undo and redo.
 */
#include "ScoreSnapshotStepSupport.h"

#include "../scoreedit/ScoreCommandTestSupport.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdScoreX.h"

#include <gtest/gtest.h>

#include <climits>

void scoreSnapshotStep(Score& score, const std::function<void()>& edit, const QString& name)
{
    const ScoreCommandTestDump before = scoreCommandTestDump(score);
    // Has to exist before edit runs, since it holds the state to go back to.
    auto* cmd = new CmdScoreX(&score);
    edit();
    score.Synchronize(0);
    score.AddCommand(cmd);
    score.UpdateSystemsNode(0, score.NSystems() - 1);
    score.CloseUndoCmd(name, 0, INT_MAX, 0);
    QString stepName;
    EXPECT_TRUE(score.UndoName(stepName));
    EXPECT_EQ(stepName, name);
    const ScoreCommandTestDump after = scoreCommandTestDump(score);
    EXPECT_EQ(after.kept.toStdString(), after.model.toStdString());
    EXPECT_NE(after.model.toStdString(), before.model.toStdString());
    scoreCommandTestUndoRedo(score, before, after);
}
