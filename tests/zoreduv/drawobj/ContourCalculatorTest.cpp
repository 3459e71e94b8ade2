// The slur contour over the spanned notes: arch heights and control points
// for short, middle and long slurs, the side for uniform, mixed and forced
// stems, mirroring, inner notes pushing the curve out, and the curve's y.
#include "drawobj/ContourCalculator.h"

#include <QPoint>
#include <QVector>

#include <gtest/gtest.h>

namespace contourtest {

// n chords with down stems on the middle line (heads at 0, stem tips at 112), head width 38.
ContourCalculator downStems(const QVector<int>& xs)
{
    ContourCalculator c(xs.size());
    for (int i = 0; i < xs.size(); ++i) {
        c.X[i] = xs[i];
        c.TOP[i] = 0;
        c.BOT[i] = 112;
        c.INNER[i] = 0;
        c.UP[i] = false;
        c.HW[i] = 38;
        c.STEM[i] = true;
    }
    return c;
}

// A chord with its stem up: head at y, stem tip 112 above.
void setUp(ContourCalculator& c, int i, int y)
{
    c.UP[i] = true;
    c.TOP[i] = y - 112;
    c.BOT[i] = y;
    c.INNER[i] = y;
}

} // namespace contourtest


TEST(ContourCalculator, ArchAndControlPointsFollowTheSpan)
{
    struct Case {
        int w;
        QPoint p[4];
    };
    // Down stems: the slur lies above, its ends a space above the heads.
    const Case cases[] = {
        // W = 32: arch 16, the ends pulled apart to 32, x1 = x0 + 8.
        {32, {QPoint(20, -32), QPoint(28, -48), QPoint(12, -48), QPoint(20, -32)}},
        // W = 128: l = 32, control points 32 inside the ends and 32 above them.
        {128, {QPoint(25, -32), QPoint(57, -64), QPoint(-17, -64), QPoint(15, -32)}},
        // W = 200: the full arch 48, control points 32 inside.
        {200, {QPoint(25, -32), QPoint(57, -80), QPoint(-17, -80), QPoint(15, -32)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        ContourCalculator calc = contourtest::downStems({0, c.w});
        QPoint out[4];
        int side = 0;
        calc.CalculateSlur(out, &side);
        EXPECT_EQ(side, 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.p[i]) << "point " << i;
    }
}

TEST(ContourCalculator, MirrorPutsTheSlurOnTheOtherSide)
{
    ContourCalculator calc = contourtest::downStems({0, 200});
    QPoint above[4];
    int side = 0;
    calc.CalculateSlur(above, &side);
    ASSERT_EQ(side, 1);
    calc.flip = true;
    QPoint below[4];
    side = 0;
    calc.CalculateSlur(below, &side);
    EXPECT_EQ(side, -1);
    EXPECT_GT(below[0].y(), 0);
    EXPECT_GT(below[1].y(), below[0].y()) << "the arch bulges downward";
    EXPECT_GT(below[2].y(), below[3].y());
    EXPECT_LT(above[1].y(), above[0].y());
    // A given side is kept, and flip still inverts it.
    side = 1;
    calc.CalculateSlur(below, &side);
    EXPECT_EQ(side, -1);
}

TEST(ContourCalculator, SideOfMixedAndForcedStems)
{
    // Mixed stems without a forced voice direction: the side of the smaller demand wins.
    ContourCalculator mixed = contourtest::downStems({0, 96, 192});
    contourtest::setUp(mixed, 0, 64);
    const bool expectBelow = mixed.SideDemand(false) > mixed.SideDemand(true);
    int side = 0;
    QPoint out[4];
    mixed.CalculateSlur(out, &side);
    EXPECT_EQ(side, expectBelow ? -1 : 1);

    // Up stems alone lie below; down stems alone above.
    ContourCalculator ups = contourtest::downStems({0, 96});
    contourtest::setUp(ups, 0, 0);
    contourtest::setUp(ups, 1, 0);
    side = 0;
    ups.CalculateSlur(out, &side);
    EXPECT_EQ(side, -1);

    // Stems forced up in the voice put the slur above even over down stems; forced down, below.
    for (int forced : {1, -1}) {
        SCOPED_TRACE(forced);
        ContourCalculator calc = contourtest::downStems({0, 96});
        calc.voiceSide = -forced;
        side = 0;
        calc.CalculateSlur(out, &side);
        EXPECT_EQ(side, forced == 1 ? 1 : -1);
    }
}

TEST(ContourCalculator, SideDemandsOfEqualNotesAreEqualAndTheSlurGoesAbove)
{
    ContourCalculator calc = contourtest::downStems({0, 100});
    contourtest::setUp(calc, 0, 0);
    calc.TOP[0] = 0;   // a stemless-looking first chord: both demands are 0
    calc.BOT[0] = 0;
    calc.TOP[1] = 0;
    calc.BOT[1] = 0;
    EXPECT_DOUBLE_EQ(calc.SideDemand(false), calc.SideDemand(true));
    int side = 0;
    QPoint out[4];
    calc.CalculateSlur(out, &side);
    EXPECT_EQ(side, 1);
}

TEST(ContourCalculator, InnerNotesPushTheCurveOutward)
{
    // Three down-stem chords, the middle one five spaces higher than the ends.
    ContourCalculator calc = contourtest::downStems({0, 100, 200});
    calc.TOP[1] = -160;
    calc.INNER[1] = -160;
    QPoint out[4];
    int side = 0;
    calc.CalculateSlur(out, &side);
    ASSERT_EQ(side, 1);
    const QPointF curve[4] = {QPointF(out[0]), QPointF(out[1]), QPointF(200 + out[2].x(), out[2].y()),
                              QPointF(200 + out[3].x(), out[3].y())};
    // The middle head (its stem points down: the head side is its left, x 100) clears the curve.
    EXPECT_LE(BezierYAtX(curve, 100) + 48, -160);
    EXPECT_LT(out[1].y(), -80) << "the arch grew over the plain one of W = 200";
}

TEST(ContourCalculator, EndPointsAndCurveValues)
{
    ContourCalculator calc = contourtest::downStems({10, 50, 90});
    calc.TOP[2] = -20;
    calc.BOT[0] = 140;
    QPoint first, last;
    calc.EndPoints(true, first, last);
    EXPECT_EQ(first, QPoint(10, 0));
    EXPECT_EQ(last, QPoint(90, -20));
    calc.EndPoints(false, first, last);
    EXPECT_EQ(first, QPoint(10, 140));
    EXPECT_EQ(last, QPoint(90, 112));

    const QPointF line[4] = {QPointF(0, 0), QPointF(100, 100), QPointF(200, 200), QPointF(300, 300)};
    struct Probe {
        int x;
        int y;
    };
    for (const Probe& p : {Probe{-5, 0}, Probe{400, 300}, Probe{150, 150}, Probe{30, 30}}) {
        SCOPED_TRACE(p.x);
        EXPECT_NEAR(BezierYAtX(line, p.x), p.y, 2);
    }
    const QPointF narrow[4] = {QPointF(0, 10), QPointF(1, 50), QPointF(2, 50), QPointF(3, 21)};
    EXPECT_EQ(BezierYAtX(narrow, 1), 15) << "ends closer than 4: the mean of the end heights";
}
