/*
 * Builds small scores from text, runs edit commands on them and checks undo and redo by comparing
 * XML dumps. The undo check needs a dump from before the command and one from after it, and the
 * command's step must already be closed. Taking a dump swaps the score's XML tree out for a moment
 * and puts it back, so dumps can be taken between steps.
 */
#include "ScoreCommandTestSupport.h"

#include "../model/ScoreText.h"
#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoreedit/Command.h"
#include "scoreedit/TSelection.h"

#include <gtest/gtest.h>

std::unique_ptr<Score> scoreCommandTestScore(const QStringList& systemTexts)
{
    std::unique_ptr<Score> score(new Score);
    int staves = 0;
    for (const QString& text : systemTexts) {
        System* sys = scoretext::system(text, score.get());
        sys->score = score.get();
        score->systems.append(sys);
        staves = qMax(staves, sys->NStaves());
    }
    // Runs after the loop because it needs the largest stave count: systems of 1 and 3 staves give
    // 3.
    scoretext::staveLayouts(score.get(), staves);
    score->Synchronize(0);
    score->UpdateScoreNode(6);
    return score;
}

ScoreCommandTestDump scoreCommandTestDump(Score& score)
{
    ScoreCommandTestDump dump;
    dump.kept = score.xmlTree.toByteArray();
    const XmlNode kept = score.xmlTree;
    // With the member emptied, the update has no earlier tree to build on and must write from the
    // model.
    score.xmlTree = XmlNode();
    score.UpdateScoreNode(6);
    dump.model = score.xmlTree.toByteArray();
    score.xmlTree = kept;
    return dump;
}

void scoreCommandTestUndoRedo(Score& score, const ScoreCommandTestDump& before, const ScoreCommandTestDump& after)
{
    TSelection sel;
    EXPECT_TRUE(score.Undo(sel));
    const ScoreCommandTestDump undone = scoreCommandTestDump(score);
    EXPECT_EQ(undone.kept.toStdString(), before.kept.toStdString());
    EXPECT_EQ(undone.model.toStdString(), before.model.toStdString());
    EXPECT_TRUE(score.Redo(sel));
    const ScoreCommandTestDump redone = scoreCommandTestDump(score);
    EXPECT_EQ(redone.kept.toStdString(), after.kept.toStdString());
    EXPECT_EQ(redone.model.toStdString(), after.model.toStdString());
}

bool scoreCommandTestRun(Score& score, Command* cmd, const QString& name)
{
    const bool done = score.DoCommand(cmd);
    // A negative changeMinSystem is raised to 0, so -1 lays out from the first system.
    score.UpdateSystemsFrom(qMax(0, score.changeMinSystem), false);
    score.CloseUndoCmd(name, 0, 0, 0);
    return done;
}

VozOvudo* scoreCommandTestVoice(Score& score, int system, int stave, int voice)
{
    return score.systems.at(system)->GetStave(stave)->GetVoice(voice);
}
