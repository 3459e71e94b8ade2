/*
 * Checks a sorted breakpoint list with one bucket per breakpoint, and a walk that merges several
 * such lists. A bucket holds from its breakpoint up to the next, so a new breakpoint starts with a
 * copy of the bucket it splits. The walk visits the union of the breakpoints in ascending order
 * and gives the position in force in each index.
 */
#include "document/IntervalIndex.h"

#include <gtest/gtest.h>

TEST(IntervalIndex, InsertBreakpoint)
{
    IntervalIndex<int> index;
    EXPECT_EQ(index.insertBreakpoint(10), 0);
    EXPECT_EQ(index.buckets, std::vector<std::vector<int>>({ {} }));
    EXPECT_EQ(index.insertBreakpoint(10), 0);
    EXPECT_EQ(index.breakpoints.size(), 1u);

    const std::vector<int> a = { 1 };
    const std::vector<int> b = { 2, 3 };
    // 7 falls between 5 and 10 and copies a; 15 lies past the last breakpoint and copies b; 3
    // comes before the first, so its bucket is empty. 5 and 10 already exist and return their own
    // position.
    const struct {
        int key;
        int position;
        std::vector<int> bucket;
    } cases[] = { { 15, 2, b }, { 7, 1, a }, { 3, 0, {} }, { 5, 0, a }, { 10, 1, b } };
    for (const auto& c : cases) {
        IntervalIndex<int> two;
        two.breakpoints = { 5, 10 };
        two.buckets = { a, b };
        EXPECT_EQ(two.insertBreakpoint(c.key), c.position) << c.key;
        EXPECT_EQ(two.buckets[size_t(c.position)], c.bucket) << c.key;
        EXPECT_TRUE(std::is_sorted(two.breakpoints.begin(), two.breakpoints.end()));
        EXPECT_EQ(two.breakpoints.size(), two.buckets.size());
    }

    IntervalIndex<double> real;
    real.insertBreakpoint(0.25);
    real.buckets[0] = { 4 };
    EXPECT_EQ(real.bucketAt(0.2), nullptr);
    EXPECT_EQ(*real.bucketAt(0.3), std::vector<int>({ 4 }));
}

TEST(IntervalIndexWalk, VisitsEveryBreakpointOnce)
{
    IntervalIndex<double> x;
    x.breakpoints = { 0.0, 4.0 };
    x.buckets = { {}, {} };
    IntervalIndex<double> y;
    y.breakpoints = { 2.0, 4.0 };
    y.buckets = { {}, {} };
    IntervalIndexWalk walk({ &x, &y });
    std::vector<double> visited;
    std::vector<std::vector<int>> positions;
    while (!walk.finished) {
        visited.push_back(walk.current);
        positions.push_back(walk.positions);
        walk.advance();
    }
    EXPECT_EQ(visited, std::vector<double>({ 0.0, 2.0, 4.0 }));
    // At 0.0 the second index has not begun, hence -1; at 4.0 both advance together, so the shared
    // breakpoint is visited once.
    EXPECT_EQ(positions, std::vector<std::vector<int>>({ { 0, -1 }, { 0, 0 }, { 1, 1 } }));
    EXPECT_EQ(walk.current, 4.0);
    walk.advance(); // nothing once finished
    EXPECT_TRUE(walk.finished);

    const IntervalIndex<double> empty;
    const IntervalIndexWalk none({ &empty });
    EXPECT_TRUE(none.finished);
    EXPECT_EQ(none.current, 0.0);
    const IntervalIndexWalk noIndex({});
    EXPECT_TRUE(noIndex.finished);
    EXPECT_EQ(noIndex.current, 0.0);
}
