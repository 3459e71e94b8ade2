/*
 * Runs one edit on a score and checks that it can be undone and redone. Dumps taken before and
 * after the edit, after Undo and after Redo are compared as text. The result tells whether the
 * edit changed the dump; a change must add exactly one undo step.
 */
#include "DocEditTestSupport.h"

#include "document/Score.h"
#include "edit/TSelection.h"

#include <gtest/gtest.h>

bool docEditTestStep(Score& score, const std::function<void()>& edit)
{
    const ScoreCommandTestDump before = scoreCommandTestDump(score);
    const int steps = score.UndoRedoIndex();
    edit();
    const ScoreCommandTestDump after = scoreCommandTestDump(score);
    EXPECT_EQ(after.kept.toStdString(), after.model.toStdString());
    // Leaves before Undo, which would otherwise take back an earlier step.
    if (after == before)
        return false;
    EXPECT_EQ(score.UndoRedoIndex(), steps + 1);
    TSelection sel;
    EXPECT_TRUE(score.Undo(sel));
    const ScoreCommandTestDump undone = scoreCommandTestDump(score);
    EXPECT_EQ(undone.kept.toStdString(), before.kept.toStdString());
    EXPECT_EQ(undone.model.toStdString(), before.model.toStdString());
    EXPECT_TRUE(score.Redo(sel));
    const ScoreCommandTestDump redone = scoreCommandTestDump(score);
    EXPECT_EQ(redone.kept.toStdString(), after.kept.toStdString());
    EXPECT_EQ(redone.model.toStdString(), after.model.toStdString());
    return true;
}
