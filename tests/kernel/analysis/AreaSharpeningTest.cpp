#include "analysis/AreaSharpening.h"

#include "backgrwork/CBackgrWorkProt.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../FatalTest.h"

namespace {

WeightedRange AreaSharpeningTest_flat(int begin, int end, double w = 1.0)
{
    WeightedRange r;
    r.begin = begin;
    r.end = end;
    r.weights.assign(size_t(end - begin + 1), w);
    return r;
}

class AreaSharpeningTest_CancelProt : public CBackgrWorkProt
{
public:
    bool progress(double) override { return false; }
};

} // namespace

TEST(WeightedRange, DefaultAndRamp)
{
    const WeightedRange def;
    EXPECT_EQ(def.begin, 0);
    EXPECT_EQ(def.end, 0);
    EXPECT_EQ(def.weights, std::vector<double>{1.0});

    WeightedRange r;
    r.setRamp(10 - 4, 10, 10, 10 + 4, 2.0);
    EXPECT_EQ(r.begin, 7);
    EXPECT_EQ(r.end, 13);
    ASSERT_EQ(r.weights.size(), 7u); // 2r - 1
    EXPECT_DOUBLE_EQ(r.weights[3], 2.0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(r.weights[size_t(i)], r.weights[size_t(6 - i)]);
        EXPECT_LT(r.weights[size_t(i)], r.weights[size_t(i + 1)]);
    }
    // t = 1/4 on the rising side: 2 t^2 = 1/8.
    EXPECT_DOUBLE_EQ(r.weights[0], 2.0 * 0.125);
}

TEST(CombineAreasToSharp, OverlapsShareOneOnset)
{
    std::vector<int> assign;
    ASSERT_TRUE(combineAreasToSharp(40, {AreaSharpeningTest_flat(10, 20), AreaSharpeningTest_flat(15, 25)}, assign,
                                    nullptr, nullptr, nullptr));
    EXPECT_EQ(assign, (std::vector<int>{15, 15}));
}

TEST(CombineAreasToSharp, EdgeCases)
{
    std::vector<int> assign;
    // Outside the samples: never chosen.
    ASSERT_TRUE(combineAreasToSharp(10, {AreaSharpeningTest_flat(20, 30), AreaSharpeningTest_flat(2, 4, 0.0)},
                                    assign, nullptr, nullptr, nullptr));
    EXPECT_EQ(assign[0], -1);
    EXPECT_EQ(assign[1], 2); // zero weights are still assigned
    ASSERT_TRUE(combineAreasToSharp(0, {AreaSharpeningTest_flat(0, 3)}, assign, nullptr, nullptr, nullptr));
    EXPECT_EQ(assign, std::vector<int>{-1});
    // Two separate groups get two onsets, the stronger first.
    ASSERT_TRUE(combineAreasToSharp(100,
                                    {AreaSharpeningTest_flat(10, 12), AreaSharpeningTest_flat(11, 14),
                                     AreaSharpeningTest_flat(50, 60, 3.0)},
                                    assign, nullptr, nullptr, nullptr));
    EXPECT_EQ(assign, (std::vector<int>{11, 11, 50}));
}

TEST(CombineAreasToSharp, SecondPassMovesSecondaryToPrimaryOfItsClass)
{
    // Primary of class 1 alone at 30; a strong pair at 20 pulls the secondary
    // candidate of class 1 there in the first pass; the second pass moves it
    // to 30, where its own weight is largest among samples with class 1.
    WeightedRange primary = AreaSharpeningTest_flat(30, 30, 1.0);
    WeightedRange strong = AreaSharpeningTest_flat(18, 22, 5.0);
    WeightedRange secondary = AreaSharpeningTest_flat(19, 35, 1.0);
    std::vector<bool> sec{false, false, true};
    std::vector<int> cls{1, 0, 1};
    std::vector<int> assign;
    ASSERT_TRUE(combineAreasToSharp(50, {primary, strong, secondary}, assign, &sec, &cls, nullptr));
    EXPECT_EQ(assign, (std::vector<int>{30, 19, 30}));
    // Without a primary of its class in range it keeps the first-pass sample.
    cls = {2, 0, 1};
    ASSERT_TRUE(combineAreasToSharp(50, {primary, strong, secondary}, assign, &sec, &cls, nullptr));
    EXPECT_EQ(assign[2], 19);
}

TEST(CombineAreasToSharp, CancelReturnsFalse)
{
    AreaSharpeningTest_CancelProt prot;
    std::vector<int> assign;
    EXPECT_FALSE(combineAreasToSharp(10, {AreaSharpeningTest_flat(1, 2)}, assign, nullptr, nullptr, &prot));
}

TEST(CombineAreasToSharpDeath, InconsistentArguments)
{
    std::vector<int> assign;
    std::vector<bool> sec{false};
    std::vector<int> cls{0, 1};
    EXPECT_FATAL(combineAreasToSharp(-1, {}, assign, nullptr, nullptr, nullptr),
                 "combineAreasToSharp - Invalid numSample value");
    EXPECT_FATAL(combineAreasToSharp(5, {WeightedRange()}, assign, &sec, nullptr, nullptr),
                 "combineAreasToSharp - Inconsistent pbSec / pnClass");
    EXPECT_FATAL(combineAreasToSharp(5, {WeightedRange()}, assign, &sec, &cls, nullptr),
                 "combineAreasToSharp - Inconsistent pbSec / pnClass size");
}
