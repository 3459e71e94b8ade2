#include "analysis/AreaPartition.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../FatalTest.h"

TEST(AreaPartition, InitSpreadsThePointsEvenly)
{
    AreaPartition part;
    EXPECT_EQ(part.init({0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}), 3);
    EXPECT_EQ(part.pos, (std::vector<double>{0.25, 0.5, 0.75}));
    // Every point inside its bounds: nothing changes.
    EXPECT_TRUE(part.iterate());
    EXPECT_EQ(part.pos, (std::vector<double>{0.25, 0.5, 0.75}));
}

TEST(AreaPartition, IterateMovesTheFarthestPointAndScalesTheOthers)
{
    AreaPartition one;
    one.init({0.6}, {0.8});
    EXPECT_FALSE(one.iterate());
    EXPECT_DOUBLE_EQ(one.pos[0], 0.6);
    EXPECT_TRUE(one.iterate());

    AreaPartition two;
    two.init({0.0, 0.8}, {1.0, 1.0});
    EXPECT_FALSE(two.iterate());
    EXPECT_DOUBLE_EQ(two.pos[1], 0.8);
    EXPECT_DOUBLE_EQ(two.pos[0], 0.4); // keeps half of the second point's position
    EXPECT_TRUE(two.iterate());

    // A point moved down scales the points above with [pos, 1].
    AreaPartition three;
    three.init({0.0, 0.0, 0.0}, {1.0, 0.3, 1.0});
    EXPECT_FALSE(three.iterate());
    EXPECT_DOUBLE_EQ(three.pos[1], 0.3);
    EXPECT_DOUBLE_EQ(three.pos[0], 0.15);
    EXPECT_DOUBLE_EQ(three.pos[2], 0.3 + 0.7 * 0.5);
}

TEST(AreaPartition, CrossedAndDegenerateBounds)
{
    // Crossed bounds: the lower one wins.
    AreaPartition crossed;
    crossed.init({0.7}, {0.6});
    EXPECT_FALSE(crossed.iterate());
    EXPECT_DOUBLE_EQ(crossed.pos[0], 0.7);

    // Bounds [0, 0] above a point bounded to [0.2, 0.3]: the first point goes
    // to 0; the second point is then moved with nothing below to scale.
    AreaPartition zero;
    zero.init({0.0, 0.2}, {0.0, 0.3});
    for (int i = 0; i < 10 && !zero.iterate(); ++i) {
    }
    for (double p : zero.pos)
        EXPECT_FALSE(std::isnan(p));
    zero.finish();
    EXPECT_DOUBLE_EQ(zero.pos[0], 0.0);
    EXPECT_GE(zero.pos[1], 0.2);
    EXPECT_LE(zero.pos[1], 0.3);

    // A point at 1 moved down with points above it at 1.
    AreaPartition top;
    top.init({0.0, 1.0, 0.0}, {1.0, 1.0, 0.5});
    for (int i = 0; i < 20 && !top.iterate(); ++i) {
    }
    for (double p : top.pos)
        EXPECT_FALSE(std::isnan(p));
}

TEST(AreaPartition, FinishClampsEveryPoint)
{
    AreaPartition part;
    part.init({0.5, 0.0, 0.9}, {0.6, 0.1, 1.0});
    part.finish();
    EXPECT_EQ(part.pos, (std::vector<double>{0.5, 0.1, 0.9}));
}

TEST(AreaPartitionDeath, UseBeforeInit)
{
    AreaPartition part;
    EXPECT_FATAL(part.iterate(), "AreaPartition::iterate - Not init");
    EXPECT_FATAL(part.finish(), "AreaPartition::iterate - Not init");
    AreaPartition empty;
    empty.init({}, {});
    EXPECT_FATAL(empty.iterate(), "AreaPartition::iterate - Not init");
}
