// The snap model: the lines an object offers, how lines meet, rounding and
// the grid. Objects without an owner measure 5 scene units per object unit.
#include "interact/SnapElem.h"

#include "drawobj/CRectEllipseObj.h"
#include "drawobj/CSlurObj.h"

#include <gtest/gtest.h>

namespace {

QList<QPair<int, double>> linesOf(const QList<SnapLine>& lines, bool rect)
{
    QList<QPair<int, double>> out;
    for (const SnapLine& l : lines) {
        if (l.bRect == rect)
            out.append({l.kind, l.value});
    }
    return out;
}

} // namespace

TEST(SnapElem, RectangleOffersItsEdgesAndTruncatedCentreTwice)
{
    struct Case
    {
        QPoint a, b;
        QList<QPair<int, double>> x, y;
    };
    // The second rectangle is one unit wider: its centre is halved in object
    // units with truncation, so it stays where the even one has it.
    const QList<Case> cases = {
        {{10, 20}, {50, 40}, {{0, 50}, {1, 150}, {2, 250}}, {{0, 100}, {1, 150}, {3, 200}}},
        {{10, 20}, {51, 41}, {{0, 50}, {1, 150}, {2, 255}}, {{0, 100}, {1, 150}, {3, 205}}},
    };
    for (const Case& c : cases) {
        CRectEllipseObj r(nullptr, 0);
        r.point1 = c.a;
        r.point2 = c.b;
        const SnapElem e(&r, &r);
        EXPECT_EQ(e.obj, &r);
        EXPECT_EQ(e.rect, QRectF(50, 100, c.x.last().second - 50, c.y.last().second - 100));
        // The shape lines, then the same set as bounding-rectangle lines.
        EXPECT_EQ(linesOf(e.xLines, false), c.x);
        EXPECT_EQ(linesOf(e.xLines, true), c.x);
        EXPECT_EQ(linesOf(e.yLines, false), c.y);
        EXPECT_EQ(linesOf(e.yLines, true), c.y);
        EXPECT_FALSE(e.xLines.first().bRect);
        EXPECT_TRUE(e.xLines.last().bRect);
    }
}

TEST(SnapElem, SlurNeitherSnapsNorAttracts)
{
    CSlurObj slur(nullptr);
    const SnapElem e(&slur, &slur);
    EXPECT_FALSE(e.hasLines());
}

TEST(SnapElem, LinesMeetOnlyLinesOfTheSameKindInTheModesSet)
{
    struct Case
    {
        SnapLine a, b;
        int mode;
        bool meet;
    };
    const QList<Case> cases = {
        {{0, 10, false}, {0, 90, false}, 1, true},    // left with left, however far
        {{0, 10, false}, {2, 10, false}, 1, false},   // left never meets right
        {{1, 10, false}, {0, 10, false}, 1, false},   // centre only centre
        {{2, 10, false}, {3, 10, false}, 1, false},   // baseline only baseline
        {{2, 10, false}, {2, 10, false}, 1, true},
        {{0, 10, true}, {0, 10, true}, 1, false},     // mode 1: shape lines only
        {{0, 10, true}, {0, 10, true}, 2, true},      // mode 2: bounding rectangles
        {{0, 10, false}, {0, 10, true}, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.matches(c.b, c.mode), c.meet) << c.a.kind << "/" << c.b.kind << " mode " << c.mode;
}

TEST(SnapElem, RoundsHalfUpAndAlignsToTheObjectGrid)
{
    const QList<QPair<double, int>> rounding = {{0.5, 1}, {-2.5, -2}, {-0.4, 0}, {1.49, 1}, {-0.6, -1}};
    for (const auto& r : rounding)
        EXPECT_EQ(SnapElem::roundHalfUp(r.first), r.second) << r.first;

    CRectEllipseObj grid(nullptr, 0);   // 5 scene units per object unit
    SnapElem e;
    e.addRectLines(QRectF(3.4, 7.6, 100, 11), 12.5, 13, false);
    e.alignToGrid(&grid);
    QList<double> x, y;
    for (const SnapLine& l : e.xLines)
        x.append(l.value);
    for (const SnapLine& l : e.yLines)
        y.append(l.value);
    EXPECT_EQ(x, (QList<double>{5, 15, 105}));
    EXPECT_EQ(y, (QList<double>{10, 15, 20}));
}
