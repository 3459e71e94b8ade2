#include "recog/OnsetValues2.h"

#include <gtest/gtest.h>

namespace {

// Onset values of pitches 60..63 over n samples, activations all 0.
void onsetAreasTest_init(OnsetValues2& v, const RecogInstrSet& set, int n)
{
    v.init(set, 60, 63, 440.0, n);
}

void onsetAreasTest_set(std::vector<std::uint8_t>& row, int from, int to, double activation)
{
    for (int t = from; t < to && t < int(row.size()); ++t)
        row[size_t(t)] = OnsetValues2::encodeActivation(activation);
}

OnsetSegmentParams onsetAreasTest_params(const RecogInstrSet& set, bool assignInstr)
{
    OnsetSegmentParams p;
    p.instrSet = set;
    p.assignInstr = assignInstr;
    return p;
}

} // namespace

TEST(OnsetAreas, SustainedActivationGivesOneAreaPerQuietStretch)
{
    const RecogInstrSet set(RecogInstrSet::Classical, false, 1);
    OnsetValues2 v;
    onsetAreasTest_init(v, set, 100);
    onsetAreasTest_set(v.onRow(0, 1, 2), 40, 100, 0.9);
    std::vector<WeightedRange> areas;
    std::vector<int> pitches, instruments;
    ASSERT_TRUE(v.findSustainAreas(onsetAreasTest_params(set, false), areas, pitches, instruments, false, nullptr));
    ASSERT_EQ(areas.size(), 1u);
    WeightedRange expected;
    expected.setRamp(20, 40, 41, 61, 0.01);
    EXPECT_EQ(areas[0].begin, 21);
    EXPECT_EQ(areas[0].end, 60);
    EXPECT_EQ(areas[0].weights, expected.weights);
    EXPECT_EQ(pitches, std::vector<int>{62});
    EXPECT_EQ(instruments, std::vector<int>{1});

    // append keeps what is there.
    ASSERT_TRUE(v.findSustainAreas(onsetAreasTest_params(set, false), areas, pitches, instruments, true, nullptr));
    EXPECT_EQ(areas.size(), 2u);
}

TEST(OnsetAreas, CloseCandidatesKeepTheStronger)
{
    // Two rises 6 samples apart (minimum distance 12 at resolution 0.5): the
    // stronger second one survives.
    const RecogInstrSet set(RecogInstrSet::Classical, false, 1);
    OnsetValues2 v;
    onsetAreasTest_init(v, set, 80);
    for (int slot : {0, 3}) {
        onsetAreasTest_set(v.onsetRow(0, slot, 1), 20, 23, 0.9);
        onsetAreasTest_set(v.onsetRow(0, slot, 1), 26, 29, 1.0);
    }
    v.calcCumSums();
    std::vector<WeightedRange> areas;
    std::vector<int> pitches;
    std::vector<std::vector<std::uint8_t>> flags;
    ASSERT_TRUE(v.findOnsetAreas(onsetAreasTest_params(set, false), areas, pitches, flags, nullptr));
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(pitches, std::vector<int>{61});
    // Isolated, belonging to slot 0: half-width capped at 6 (resolution >= 0.5).
    EXPECT_EQ(areas[0].begin, 26 - 6 + 1);
    EXPECT_EQ(areas[0].end, 26 + 6 - 1);
    ASSERT_EQ(flags.size(), 3u);
    EXPECT_EQ(flags[0], std::vector<std::uint8_t>{1});
    EXPECT_EQ(flags[1], std::vector<std::uint8_t>{0});

    // At resolution 1 the minimum distance is 5: both stay.
    OnsetSegmentParams fine = onsetAreasTest_params(set, false);
    fine.resolution = 1.0;
    ASSERT_TRUE(v.findOnsetAreas(fine, areas, pitches, flags, nullptr));
    EXPECT_EQ(areas.size(), 2u);
}

TEST(OnsetAreas, InstrumentMembershipFromRunningSums)
{
    // A rise in the all-instruments slot; instrument 2 carries 2 x 0.75 only.
    const RecogInstrSet set(RecogInstrSet::Classical, false, 1);
    OnsetValues2 v;
    onsetAreasTest_init(v, set, 80);
    for (int layer = 0; layer < 2; ++layer) {
        onsetAreasTest_set(v.onsetRow(layer, 3, 0), 30, 33, 0.9);
        onsetAreasTest_set(v.onsetRow(layer, 2, 0), 30, 32, 0.9);
    }
    v.calcCumSums();
    std::vector<WeightedRange> areas;
    std::vector<int> pitches;
    std::vector<std::vector<std::uint8_t>> flags;
    // Below 2.125 everywhere: dropped...
    ASSERT_TRUE(v.findOnsetAreas(onsetAreasTest_params(set, false), areas, pitches, flags, nullptr));
    EXPECT_TRUE(areas.empty());
    // ...unless instruments are assigned: then it goes to the strongest.
    ASSERT_TRUE(v.findOnsetAreas(onsetAreasTest_params(set, true), areas, pitches, flags, nullptr));
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(flags[2], std::vector<std::uint8_t>{1});
    EXPECT_EQ(flags[0], std::vector<std::uint8_t>{0});
    // Not slot 0: the isolated area gets the largest half-width, 10.
    EXPECT_EQ(areas[0].begin, 21);
    EXPECT_EQ(areas[0].end, 39);
}

TEST(OnsetAreas, PerInstrumentDetectorOfPopSets)
{
    const RecogInstrSet pop(RecogInstrSet::Pop, true, 7);
    OnsetValues2 v;
    onsetAreasTest_init(v, pop, 120);
    onsetAreasTest_set(v.onsetRow(0, 0, 0), 10, 12, 0.9);
    onsetAreasTest_set(v.onsetRow(0, 2, 3), 60, 62, 0.9);
    v.calcCumSums();
    std::vector<WeightedRange> areas;
    std::vector<int> pitches, instruments;
    ASSERT_TRUE(v.findInstrOnsetAreas(onsetAreasTest_params(pop, false), areas, pitches, instruments, nullptr));
    EXPECT_EQ(pitches, (std::vector<int>{60, 63}));
    EXPECT_EQ(instruments, (std::vector<int>{0, 2}));
    // Isolated: the largest half-width (15 at resolution 0.5), capped at 6
    // for pop sets, but never below the smallest half-width (10).
    EXPECT_EQ(areas[1].begin, 60 - 10 + 1);
    OnsetSegmentParams finer = onsetAreasTest_params(pop, false);
    finer.resolution = 0.75;
    ASSERT_TRUE(v.findInstrOnsetAreas(finer, areas, pitches, instruments, nullptr));
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[1].begin, 60 - 6 + 1);
    EXPECT_EQ(areas[1].end, 60 + 6 - 1);

    // A pitch shifted out of the range is skipped: one semitone up reads
    // pitch M at index M + 1 - 60, so 63 falls out and 62 reads row 3.
    OnsetSegmentParams up = onsetAreasTest_params(pop, false);
    up.stdPitch = 440.0 * 1.06;
    ASSERT_TRUE(v.findInstrOnsetAreas(up, areas, pitches, instruments, nullptr));
    EXPECT_EQ(pitches, (std::vector<int>{62}));
}
