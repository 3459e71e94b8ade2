// Switching the single-part mode keeps the drawing objects on their notes.
#include "DrawObjFixture.h"

#include "layout/CStaveLayout.h"

using DrawObjSinglePartTest = DrawObjTest;

// Attaches a range object to the upper stave's note and a point object to the lower one's,
// switches the mode on and off, and expects the same pointers with range and point unchanged.
TEST_F(DrawObjSinglePartTest, ModeOnAndOffKeepsAttachedObjects)
{
    makeScore({"treble c4 d4 ; bass c4 d4"});
    auto* upper = attach<TestRangeObj>(note(0, 1, 0));
    upper->SetNoteRange(1);
    auto* lower = attach<TestPointObj>(note(0, 2, 1));
    lower->p1 = QPoint(2, 3);
    score->layout.StaveLayout(1)->suppressSingle = true;

    score->SetSinglePartMode(true);
    EXPECT_EQ(note(0, 1, 0)->NDrawObjs(), 1);
    EXPECT_EQ(note(0, 1, 0)->GetDrawObj(0), upper);
    score->SetSinglePartMode(false);
    // Checked with ASSERT because note(0, 2, 1) below needs the second stave back.
    ASSERT_EQ(score->System(0)->NStaves(), 2);
    EXPECT_EQ(note(0, 1, 0)->GetDrawObj(0), upper);
    EXPECT_EQ(upper->NoteRange(), 1);
    ASSERT_EQ(note(0, 2, 1)->NDrawObjs(), 1);
    EXPECT_EQ(note(0, 2, 1)->GetDrawObj(0), lower);
    EXPECT_EQ(lower->p1, QPoint(2, 3));
}
