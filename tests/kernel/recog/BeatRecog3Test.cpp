/*
 * Runs the beat tracker of BeatRecog3 on synthetic click tracks and compares the beat ticks, the
 * bar position of the first beat and the state it returns. The inputs are vectors with one entry
 * per tick: onset strength O, distance measure D and beat demands C, with Bc left at -1. Tests
 * that call setDefaults set the sample count, tempo range or tick length afterwards, so that their
 * own values hold. The scoring function, the bar measure and the argument checks are tested
 * directly.
 */
#include "recog/BeatRecog3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../FatalTest.h"

namespace {

// A neutral input: no onsets, a constant distance measure and no demand on any tick. The vectors
// and params.sampleCount must keep the same length n, so a test that changes one has to change the
// others.
struct BeatRecog3Test_Input {
    BeatRecogParams params;
    std::vector<double> O, D;
    std::vector<int> C, Bc;

    explicit BeatRecog3Test_Input(int n)
        : O(size_t(n), 0.0), D(size_t(n), 0.01), C(size_t(n), BeatRecog3::freeTick), Bc(size_t(n), -1)
    {
        params.sampleCount = n;
    }
};

// Clicks every period ticks starting at first.
BeatRecog3Test_Input BeatRecog3Test_clicks(int n, int first, int period)
{
    // The period must be positive, or the loop does not end. A first tick at or beyond n leaves
    // the input silent.
    BeatRecog3Test_Input in(n);
    for (int t = first; t < n; t += period)
        in.O[size_t(t)] = 1.0;
    return in;
}

} // namespace

TEST(BeatRecog3, DistFunc)
{
    EXPECT_DOUBLE_EQ(BeatRecog3::distFunc1(1.0, 1 / 1.3, 1.3), 1.0);
    EXPECT_NEAR(BeatRecog3::distFunc1(1.3, 1 / 1.3, 1.3), std::exp(-4.5), 1e-12);
    EXPECT_NEAR(BeatRecog3::distFunc1(1 / 1.3, 1 / 1.3, 1.3), std::exp(-4.5), 1e-12);
    // 1.15 lies halfway between 1 and the limit 1.3, so the exponent is a quarter of its value at
    // the limit: (0.15 / 0.3)^2 = 0.25.
    EXPECT_NEAR(BeatRecog3::distFunc1(1.15, 1 / 1.3, 1.3), std::exp(-4.5 * 0.25), 1e-12);
}

TEST(BeatRecog3, Defaults)
{
    BeatRecogParams p;
    BeatRecog3::setDefaults(p, 2);
    EXPECT_EQ(p.version, 2);
    EXPECT_DOUBLE_EQ(p.beat1Weight, 1.5);
    EXPECT_DOUBLE_EQ(p.midBarWeight, 1.4);
    EXPECT_DOUBLE_EQ(p.beatMidWeight, 0.8);
    EXPECT_DOUBLE_EQ(p.subBeatWeight, 0.3);
    EXPECT_DOUBLE_EQ(p.minDistRel, 0.625);
    EXPECT_DOUBLE_EQ(p.maxDistRel, 1.6);
    // The same record is filled again, so version 1 has to overwrite what version 2 left, such as
    // beat1Weight 1.5 and subBeatWeight 0.3.
    BeatRecog3::setDefaults(p, 1);
    EXPECT_DOUBLE_EQ(p.beat1Weight, 1.15);
    // Method 3's scoring: the interval in ticks^0.33, no tempo preference.
    EXPECT_DOUBLE_EQ(p.intervalExponent, 0.33);
    EXPECT_DOUBLE_EQ(p.intervalUnit, 0.0);
    EXPECT_DOUBLE_EQ(p.tempoPriorWeight, 0.0);
    EXPECT_DOUBLE_EQ(p.subBeatWeight, 0.0);
    EXPECT_DOUBLE_EQ(p.tempoMax, 200.0);
}

TEST(BeatRecog3, EmptyInput)
{
    BeatRecog3Test_Input in(0);
    // The results start with stale values, so the checks below prove that the tracker resets them
    // even when there is nothing to track.
    int first = 5, state = -1;
    std::vector<int> beats{1};
    BeatRecog3::trackBeat(in.params, in.O, in.D, in.C, in.Bc, first, beats, &state);
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(beats.empty());
    EXPECT_EQ(state, 2);
}

TEST(BeatRecog3, ClicksAt120BpmGiveBeatsHalfASecondApart)
{
    // 20 s of clicks every 0.5 s, at both scoring variants.
    for (int version : {1, 2}) {
        BeatRecog3Test_Input in = BeatRecog3Test_clicks(2000, 37, 50);
        BeatRecog3::setDefaults(in.params, version);
        in.params.sampleCount = 2000;
        // At 10 ms per tick this range allows intervals from about 33 to 100 ticks. The clicks' 50
        // fits, half of it does not.
        in.params.tempoMin = 60;
        in.params.tempoMax = 180;
        int first = 0, state = 0;
        std::vector<int> beats;
        BeatRecog3::trackBeat(in.params, in.O, in.D, in.C, in.Bc, first, beats, &state);
        // The clicks at 37, 87, ..., 1987 are 40, so two may be missed.
        ASSERT_GE(beats.size(), 38u) << version;
        for (size_t i = 0; i < beats.size(); ++i) {
            EXPECT_EQ((beats[i] - 37) % 50, 0) << version << " beat " << i;
            if (i > 0) {
                // Beats on every second click would pass the check above; only the spacing rules
                // them out.
                EXPECT_NEAR(beats[i] - beats[i - 1], 50, 1) << version;
            }
        }
        EXPECT_EQ(state, 2);
    }
}

TEST(BeatRecog3, ForcedTicksAndForbiddenTicks)
{
    // The demands outweigh every onset score, also the interval weight and
    // the tempo preference of version 2.
    for (int version : { 1, 2 }) {
        BeatRecog3Test_Input in = BeatRecog3Test_clicks(1200, 20, 50);
        BeatRecog3::setDefaults(in.params, version);
        in.params.sampleCount = 1200;
        in.params.tempoMin = 60;
        in.params.tempoMax = 180;
        // A downbeat demanded on the click at 220, no beat at 420 and some
        // beat at 645, between two clicks.
        in.C[220] = 0;
        // 420 is itself a click (20 + 8 * 50), so without the ban a beat would be expected here.
        in.C[420] = -1;
        // 645 is 25 ticks from the clicks at 620 and 670, so no onset speaks for a beat there;
        // only the demand can bring it.
        in.C[645] = 4;
        int first = 0, state = 0;
        std::vector<int> beats;
        BeatRecog3::trackBeat(in.params, in.O, in.D, in.C, in.Bc, first, beats, &state);
        const auto it = std::find(beats.begin(), beats.end(), 220);
        ASSERT_NE(it, beats.end()) << version;
        const int index = int(it - beats.begin());
        // first is the bar position of beats[0], so beat i has position (first + i) % 4. With
        // first = 1, for example, index 3 is a downbeat.
        EXPECT_EQ((first + index) % 4, 0) << version; // a downbeat
        EXPECT_EQ(std::find(beats.begin(), beats.end(), 420), beats.end()) << version;
        EXPECT_NE(std::find(beats.begin(), beats.end(), 645), beats.end()) << version;
        EXPECT_EQ(state, 2) << version;
    }
}

TEST(BeatRecog3, SlowerOfTwoRelatedTempiWinsInVersion2)
{
    // 30 s at 72 beats per minute: accented beats and eighths of half their
    // strength between them, which are also the beats of 144 per minute.
    // Version 2 weights the onsets by the interval and prefers the usual
    // tempi: it tracks the piece at 72, on the beats.
    const int n = 1000; // 30 ms ticks
    BeatRecog3Test_Input in(n);
    const double beat = 60.0 / 72.0 / 0.03;
    std::vector<int> beatTicks;
    // The bound tests the eighth, the later of the two writes, so both stay inside the vector
    // after rounding. A beat is 27.78 ticks long, which gives 36 beats at 5, 33, 61, 88 and so on.
    for (int k = 0; 5 + (k + 0.5) * beat < n - 1; ++k) {
        const int t = int(std::lround(5 + k * beat));
        beatTicks.push_back(t);
        in.O[size_t(t)] = k % 4 == 0 ? 1.0 : 0.7;
        in.O[size_t(std::lround(5 + (k + 0.5) * beat))] = 0.5;
    }
    BeatRecog3::setDefaults(in.params, 2);
    in.params.sampleCount = n;
    in.params.tickLength = 0.03;
    int first = 0, state = 0;
    std::vector<int> beats;
    BeatRecog3::trackBeat(in.params, in.O, in.D, in.C, in.Bc, first, beats, &state);
    ASSERT_GE(beats.size(), 30u);
    int onBeat = 0;
    for (int b : beats)
        if (std::find(beatTicks.begin(), beatTicks.end(), b) != beatTicks.end())
            ++onBeat;
    EXPECT_GE(onBeat, int(beats.size()) - 1);
    // At most 37 beats: tracking the eighths as well would give about 72.
    EXPECT_LE(beats.size(), beatTicks.size() + 1);

    // Without the interval weight and the preference the eighths make it 144.
    in.params.intervalExponent = 0.0;
    // An exponent of 0 makes the interval weight 1 for every length, so a long interval no longer
    // makes up for the eighth it skips. At least 70 beats are then expected.
    in.params.tempoPriorWeight = 0.0;
    BeatRecog3::trackBeat(in.params, in.O, in.D, in.C, in.Bc, first, beats, &state);
    EXPECT_GE(beats.size(), 2 * beatTicks.size() - 2);
}

TEST(BeatRecog3, EffOnCoarseGridFindsTheFineClicks)
{
    BeatRecog3Test_Input in = BeatRecog3Test_clicks(3000, 11, 50);
    in.params.tempoMin = 50;
    in.params.tempoMax = 300;
    int first = 0, state = 0;
    std::vector<int> beats;
    // A coarse tick covers three fine ones, and the click period of 50 is no multiple of 3.
    // Intervals of exactly 50 therefore need the beats to be refined on the fine grid.
    BeatRecog3::trackBeatEff(0.03, in.params, in.O, in.D, in.C, in.Bc, first, beats, &state);
    ASSERT_GE(beats.size(), 58u);
    for (size_t i = 1; i < beats.size(); ++i)
        EXPECT_EQ(beats[i] - beats[i - 1], 50);
    // With every interval equal to 50, the first beat's phase places all the others on clicks too.
    EXPECT_EQ((beats[0] - 11) % 50, 0);

    // New tick length 0.014 rounds to the fine grid: the same as trackBeat.
    int first2 = 0, state2 = 0;
    std::vector<int> beats2, beats3;
    BeatRecog3::trackBeatEff(0.014, in.params, in.O, in.D, in.C, in.Bc, first2, beats2, &state2);
    BeatRecog3::trackBeat(in.params, in.O, in.D, in.C, in.Bc, first, beats3, &state);
    EXPECT_EQ(beats2, beats3);
}

TEST(BeatRecog3, EffLowersStateForGroupsWithTwoForcedTicks)
{
    BeatRecog3Test_Input in = BeatRecog3Test_clicks(600, 0, 50);
    // Both demands fall into one coarse tick of three (99 to 101), which can hold only one beat.
    // The state drops to 0, and the beat at 100, also a click, is the one kept.
    in.C[100] = 4;
    in.C[101] = 4;
    int first = 0, state = 0;
    std::vector<int> beats;
    BeatRecog3::trackBeatEff(0.03, in.params, in.O, in.D, in.C, in.Bc, first, beats, &state);
    EXPECT_EQ(state, 0);
    EXPECT_NE(std::find(beats.begin(), beats.end(), 99 + 1), beats.end());
}

TEST(BeatRecog3, BarMeasure)
{
    // Accents on every third beat.
    std::vector<int> beats;
    std::vector<double> measure(100, 0.0);
    for (int i = 0; i < 14; ++i) {
        beats.push_back(i * 5);
        measure[size_t(i * 5)] = i % 3 == 0 ? 1.0 : 0.2;
    }
    const double m3 = BeatRecog3::getBarMeasure(3, 12, beats, measure);
    // In a window of 12 beats each of the four phases gets exactly one accent, a mean of (1.0 +
    // 0.2 + 0.2) / 3, so no phase stands out.
    const double m4 = BeatRecog3::getBarMeasure(4, 12, beats, measure);
    EXPECT_NEAR(m3, 0.8, 1e-12); // every window: accented phase 1.0 against 0.2
    EXPECT_LT(m4, m3);
    // Twelve beats: one window only.
    const std::vector<int> twelve(beats.begin(), beats.begin() + 12);
    EXPECT_NEAR(BeatRecog3::getBarMeasure(3, 12, twelve, measure), 0.8, 1e-12);
    // Eleven beats do not fill a window of 12, and the measure is 0.
    EXPECT_DOUBLE_EQ(BeatRecog3::getBarMeasure(3, 12, std::vector<int>(11, 0), measure), 0.0);
}

TEST(BeatRecog3Death, InvalidArguments)
{
    EXPECT_FATAL(BeatRecog3::distFunc1(1.31, 1 / 1.3, 1.3), "BeatRecog3::distFunc1 - x is out of range");
    // Six beats are not a whole number of bars of four.
    EXPECT_FATAL(BeatRecog3::getBarMeasure(4, 6, {}, {}), "BeatRecog3::getBarMeasure - Invalid window size");
    BeatRecog3Test_Input in(10);
    int first = 0;
    std::vector<int> beats;
    in.params.tempoMin = 0;
    EXPECT_FATAL(BeatRecog3::trackBeat(in.params, in.O, in.D, in.C, in.Bc, first, beats, nullptr),
                 "BeatRecog3::trackBeat - Invalid tempo area");
    // A fresh input is needed because the first one keeps its invalid tempoMin of 0.
    BeatRecog3Test_Input in2(10);
    in2.D.resize(9);
    EXPECT_FATAL(BeatRecog3::trackBeatEff(0.03, in2.params, in2.O, in2.D, in2.C, in2.Bc, first, beats, nullptr),
                 "BeatRecog3::trackBeatEff - Invalid dist-measure vector length");
    // This input still has tempoMin 0, yet the message expected is about the tick length:
    // trackBeatEff must check that before the tempo area is looked at.
    EXPECT_FATAL(BeatRecog3::trackBeatEff(0.0, in.params, in.O, in.D, in.C, in.Bc, first, beats, nullptr),
                 "BeatRecog3::trackBeatEff - Invalid new tick length");
}
