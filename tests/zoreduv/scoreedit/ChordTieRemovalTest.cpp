// Taking the incoming tie off a chord inside an open change, with undo.
#include "../model/ScoreText.h"
#include "DocEditTestSupport.h"
#include "api/Zoreduv.h"
#include "model/NChord.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <gtest/gtest.h>

namespace chordtieremovaltest {

NChord* tieTestChord(Score& score, int object)
{
    NoteObj* obj = scoreCommandTestVoice(score)->GetNoteObj(object);
    return obj && obj->IsChord() ? static_cast<NChord*>(obj) : nullptr;
}

TEST(ChordTieRemoval, ClearsBothEndsOfTheTieInOneUndoableStep)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4~ c4~ c4 d4")});
    NChord* middle = tieTestChord(*score, 3);
    ASSERT_NE(middle, nullptr);
    ASSERT_TRUE(middle->TieFlag(false));
    ASSERT_TRUE(middle->TieFlag(true));

    EXPECT_TRUE(docEditTestStep(*score, [&] {
        score->prepareDocChange(true, false);
        middle->RemoveIncomingTie(score.get());
        score->CloseUndoCmd(QStringLiteral("Haltebogen löschen"), 0, 0, 0);
    }));
    // After undo and redo the live objects are the command's copies: look them up again.
    const NChord* first = tieTestChord(*score, 2);
    const NChord* second = tieTestChord(*score, 3);
    EXPECT_FALSE(first->TieFlag(true));
    EXPECT_FALSE(second->TieFlag(false));
    // The outgoing tie of the chord stays, so does the incoming one of the first chord's partner.
    EXPECT_TRUE(second->TieFlag(true));
    EXPECT_TRUE(tieTestChord(*score, 4)->TieFlag(false));
    EXPECT_EQ(scoreCommandTestVoice(*score)->objects.size(), 6);
}

TEST(ChordTieRemoval, AChordWithoutIncomingTieRecordsNothing)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4~ c4 d2")});
    const int steps = score->UndoRedoIndex();
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    tieTestChord(*score, 2)->RemoveIncomingTie(score.get());
    tieTestChord(*score, 4)->RemoveIncomingTie(score.get());
    EXPECT_EQ(score->UndoRedoIndex(), steps);
    EXPECT_TRUE(score->undoList.closed);
    EXPECT_EQ(scoreCommandTestDump(*score), before);
}

} // namespace chordtieremovaltest
