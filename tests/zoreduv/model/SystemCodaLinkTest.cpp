// A system linked to the previous one (a coda on the same line) turned into
// explicit stave distances for the older file forms.
#include "ScoreText.h"

#include "fileformat/XmlValues.h"
#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"

#include <gtest/gtest.h>

namespace {

class SystemCodaLinkTest : public ::testing::Test
{
protected:
    SystemCodaLinkTest()
    {
        for (const char* text : {"treble c4 ; bass c4", "treble d4 ; bass d4", "treble e4 ; bass e4"}) {
            System* sys = scoretext::system(QString::fromLatin1(text), &score);
            sys->score = &score;
            score.systems.append(sys);
        }
        scoretext::staveLayouts(&score, 2);
        score.layout.systemsBetween = 5;
        first()->staves.at(0)->extraDistTop = 2;
        first()->staves.at(0)->extraDistBottom = 3;
        first()->staves.at(1)->extraDistTop = 150;   // beyond what a stave may hold
        first()->staves.at(1)->extraDistBottom = -4;
        second()->isCoda = true;
        third()->isCoda = true;
    }
    ~SystemCodaLinkTest() override { setXmlWriteMode(6); }

    System* first() { return score.systems.at(0); }
    System* second() { return score.systems.at(1); }
    System* third() { return score.systems.at(2); }

    Score score;
};

} // namespace

TEST_F(SystemCodaLinkTest, LinkedSystemTakesTheChainsDistancesAndIsLiftedOntoThePreviousLine)
{
    ASSERT_TRUE(second()->IsLinkedToPrev());
    // Height of the first system: 5 between systems, 4 + 4 per stave layout, the extra distances.
    const int previousHeight = first()->HeightInLineDists();
    EXPECT_EQ(previousHeight, 5 + 8 + 8 + 2 + 3 + 150 - 4);

    second()->ConvertCodaLink();
    EXPECT_EQ(second()->staves.at(0)->extraDistTop, qBound(-100, 2 - previousHeight, 100));
    EXPECT_EQ(second()->staves.at(0)->extraDistBottom, 3);
    EXPECT_EQ(second()->staves.at(1)->extraDistTop, 100);
    EXPECT_EQ(second()->staves.at(1)->extraDistBottom, -4);
    EXPECT_TRUE(second()->isCoda);   // the model keeps the link

    // The first system and a system that is not linked stay as they are.
    first()->ConvertCodaLink();
    EXPECT_EQ(first()->staves.at(0)->extraDistTop, 2);
    third()->isCoda = false;
    third()->ConvertCodaLink();
    EXPECT_EQ(third()->staves.at(0)->extraDistTop, 0);
    // A stave count that differs from the previous system's breaks the link.
    third()->isCoda = true;
    delete third()->RemoveStave(1);
    third()->ConvertCodaLink();
    EXPECT_EQ(third()->staves.at(0)->extraDistTop, 0);
}

TEST_F(SystemCodaLinkTest, OlderWriteModesConvertTheLinkInsteadOfWritingIt)
{
    score.UpdateScoreNode(6);
    EXPECT_NE(score.xmlTree.toByteArray().indexOf("isCoda"), -1);
    EXPECT_EQ(second()->staves.at(0)->extraDistTop, 0);

    score.UpdateScoreNode(4);
    EXPECT_EQ(score.xmlTree.toByteArray().indexOf("isCoda"), -1);
    EXPECT_EQ(second()->staves.at(1)->extraDistTop, 100);
    EXPECT_EQ(second()->staves.at(1)->extraDistBottom, -4);
    EXPECT_LT(second()->staves.at(0)->extraDistTop, 0);
}
