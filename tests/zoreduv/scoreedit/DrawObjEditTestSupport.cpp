/*
 * Runs one edit on a score and checks that it makes a single undo step whose undo and redo restore
 * the earlier and later states. Dumps taken around each move are compared after the file names in
 * them are made alike.
 */
#include "DrawObjEditTestSupport.h"

#include "ScoreCommandTestSupport.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

ScoreCommandTestDump drawObjEditTestDump(Score& score)
{
    // Cuts the number off an embedded name, so that "obj____12" and "obj____3" both become "obj".
    static const QRegularExpression fileName(QStringLiteral("obj_+\\d+"));
    ScoreCommandTestDump dump = scoreCommandTestDump(score);
    dump.kept = QString::fromUtf8(dump.kept).replace(fileName, QStringLiteral("obj")).toUtf8();
    dump.model = QString::fromUtf8(dump.model).replace(fileName, QStringLiteral("obj")).toUtf8();
    return dump;
}

} // namespace

bool drawObjEditTestStep(Score& score, const std::function<void()>& edit)
{
    const ScoreCommandTestDump before = drawObjEditTestDump(score);
    const int steps = score.UndoRedoIndex();
    edit();
    const ScoreCommandTestDump after = drawObjEditTestDump(score);
    EXPECT_EQ(after.kept.toStdString(), after.model.toStdString());
    // An edit without effect ends here, before a step is expected or undone.
    if (after == before)
        return false;
    EXPECT_EQ(score.UndoRedoIndex(), steps + 1);
    TSelection sel;
    EXPECT_TRUE(score.Undo(sel));
    const ScoreCommandTestDump undone = drawObjEditTestDump(score);
    EXPECT_EQ(undone.kept.toStdString(), before.kept.toStdString());
    EXPECT_EQ(undone.model.toStdString(), before.model.toStdString());
    EXPECT_TRUE(score.Redo(sel));
    const ScoreCommandTestDump redone = drawObjEditTestDump(score);
    EXPECT_EQ(redone.kept.toStdString(), after.kept.toStdString());
    EXPECT_EQ(redone.model.toStdString(), after.model.toStdString());
    return true;
}
