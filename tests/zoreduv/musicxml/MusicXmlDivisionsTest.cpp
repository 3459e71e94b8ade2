// Fine divisions of a quarter: the clock arithmetic of the import at the
// finest divisions it reads, many bars into a piece, and a file of two
// parts whose divisions share no factor, one of them the finest.
#include "MusicXmlTestSupport.h"

#include "../model/ScoreText.h"

#include "api/Zoreduv.h"
#include "musicxml/M2M.h"
#include "scoredoc/Score.h"

#include <gtest/gtest.h>

#include <limits>

namespace musicxmldivisionstest {

using PartTime = M2M::PartTime;

// The finest divisions and the next below them (no common factor): a
// position in one compared with, and measured from, one in the other.
constexpr qint64 kFinest = M2M::MaxDivisions;
constexpr qint64 kNext = M2M::MaxDivisions - 1;

TEST(MusicXmlPartTime, ClocksOfTheFinestDivisionsCountExactlyManyBarsIn)
{
    static_assert(qint64(M2M::MaxWholeNotes) * 4 * M2M::MaxDivisions <= std::numeric_limits<int>::max(),
                  "the longest duration at the finest divisions is an int");
    const struct
    {
        const char* label;
        qint64 quarters;    // where both positions stand, in quarters
        qint64 finestOff;   // the first position lies this many of its divisions later
        bool after;         // the first lies later than the second
        qint64 apartAt;     // first minus second, in divisions kFinest * kNext
    } cases[] = {
        { "one bar in, same place", 4, 0, false, 0 },
        { "a bar of 4/4 a thousand bars in, same place", 4000, 0, false, 0 },
        { "ten thousand bars in, one division later", 40000, 1, true, kNext },
        { "ten thousand bars in, one division earlier", 40000, -1, false, -kNext },
        { "a million quarters in, one division later", 1000000, 1, true, kNext },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const PartTime first{ c.quarters * kFinest + c.finestOff, kFinest };
        const PartTime second{ c.quarters * kNext, kNext };
        EXPECT_EQ(first.after(second), c.after);
        EXPECT_EQ(second.before(first), c.after);
        EXPECT_EQ(first.same(second), c.finestOff == 0);
        const PartTime apart = first.minus(second);
        EXPECT_EQ(apart.divisions, kFinest * kNext);
        EXPECT_EQ(apart.at, c.apartAt);
        EXPECT_EQ(first.in(kNext), c.quarters * kNext + (c.finestOff < 0 ? -1 : 0));
        // Moved back by what lies between, the first stands where the second does.
        EXPECT_TRUE(first.minus(apart).same(second));
    }
}

// Positions whose exact difference no 64-bit count holds are measured in
// the finer of the two divisions.
TEST(MusicXmlPartTime, ADifferenceBeyondSixtyFourBitsIsCountedInTheFinerDivisions)
{
    const qint64 quarters = 300000000;   // more than the finest divisions' product holds
    const PartTime first{ quarters * kFinest + 5, kFinest };
    const PartTime second{ 0, kNext };
    const PartTime apart = first.minus(second);
    EXPECT_EQ(apart.divisions, kFinest);
    EXPECT_EQ(apart.at, quarters * kFinest + 5);
}

class MusicXmlDivisionsTest : public musicxmltest::OpenedFixtureTest
{
};

// The flute counts 960960 divisions a quarter, the cello the finest the
// import reads; both parts' bars stay together.
TEST_F(MusicXmlDivisionsTest, PartsOfTheFinestDivisionsAreRead)
{
    Score* score = open(QStringLiteral("bars_divisions_finest.musicxml"));
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(scoretext::compactSystems(*score).join(QStringLiteral(" / ")).toStdString(),
              "treble 4/4 c8t d8t e8t f4 g2 | a1 | ; bass 4/4 c1 | g,2 a,2 |");
    EXPECT_EQ(musicxmltest::barsOf(*score), 2);
}

} // namespace musicxmldivisionstest
