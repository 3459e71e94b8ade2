/*
 * Checks the pitch scale that divides a range of semitones into bins, together with its tables of
 * harmonic distances and the map from a bin to its possible fundamentals. The scale has a range
 * for fundamentals and an extended one that reaches further up for their harmonics. The map is
 * built from two initialised scales, a fine one and a coarse one, and links bins of both.
 */
#include "analysis/COTProfileFormat.h"

#include "analysis/PitchHelpers.h"
#include "tools/Tools.h"

#include "../FatalTest.h"

#include <gtest/gtest.h>

TEST(COTProfileFormat, DefaultScale)
{
    const COTProfileFormat f;
    EXPECT_EQ(f.offset, 60.0);
    EXPECT_EQ(f.step, 1.0);
    EXPECT_EQ(f.numBins, 1);
    EXPECT_EQ(f.numExtBins, 1);
    EXPECT_EQ(f.stdPitchFrq, 440.0);
    // Distance of harmonic i + 1 from the fundamental in whole semitones, 12 * log2(i + 1)
    // rounded: harmonic 3 is 19.02 and gives 19.
    const std::array<int, 16> offsets{0, 12, 19, 24, 28, 31, 34, 36, 38, 40, 42, 43, 44, 46, 47, 48};
    EXPECT_EQ(f.otOffset, offsets);
    EXPECT_EQ(f.binCenter(0), 60.5);
}

TEST(COTProfileFormat, DocumentScales)
{
    COTProfileFormat t0;
    t0.initExtToneScala(21, 108, 158, 10, 440.0);
    // Both end pitches count: (108 - 21 + 1) * 10 = 880, and for the extended range (158 - 21 + 1)
    // * 10 = 1380.
    EXPECT_EQ(t0.numBins, 880);
    EXPECT_EQ(t0.numExtBins, 1380);
    // The scale starts half a semitone below pitch 21, so bin 5 is centred at 20.5 + 5.5 * 0.1 =
    // 21.05.
    EXPECT_DOUBLE_EQ(t0.offset, 20.5);
    EXPECT_DOUBLE_EQ(t0.binCenter(5), 21.05);
    EXPECT_EQ(t0.otOffset[1], 120);
    EXPECT_EQ(t0.otOffset[2], 190); // 19.02 semitones
    EXPECT_EQ(t0.otOffsetFine[2], roundToInt(semitonesFromRatio(3.0) * 10.0 * 1001.0));
    EXPECT_EQ(t0.otDist[1][2], roundToInt(semitonesFromRatio(1.5) * 10.0)); // harmonic 2 to 3
    // Distances are filled in only from a lower to a higher harmonic; the reverse entry stays 0.
    EXPECT_EQ(t0.otDist[2][1], 0);
    // (69 - 20.5) * 10 = 485.
    EXPECT_EQ(t0.binOfPitch(69.0), 485);

    COTProfileFormat coarse;
    coarse.initExtToneScala(21, 108, 158, 3, 440.0);
    EXPECT_EQ(coarse.numBins, 264);
    EXPECT_EQ(coarse.numExtBins, 414);

    COTProfileFormat plain;
    plain.initToneScala(60, 60, 10, 445.0);
    EXPECT_EQ(plain.numBins, 10);
    EXPECT_EQ(plain.numExtBins, 10);
    EXPECT_EQ(plain.stdPitchFrq, 445.0);
}

TEST(COTProfileFormat, OvertoneMap)
{
    COTProfileFormat t0;
    t0.initExtToneScala(21, 108, 158, 10, 440.0);
    COTProfileFormat coarse;
    coarse.initExtToneScala(21, 108, 158, 3, 440.0);
    COTMap map;
    buildOTMap(t0, coarse, map);
    ASSERT_EQ(map.size(), 1380u);
    // Bin 5 lies below the first harmonic offset: it can only be a fundamental.
    ASSERT_EQ(map[5].size(), 1u);
    EXPECT_EQ(map[5][0].h, 0);
    EXPECT_EQ(map[5][0].fS, 5);
    // The same pitch on the coarse scale: (21.05 - 20.5) * 3 = 1.65, which falls into bin 1.
    EXPECT_EQ(map[5][0].fD, 1);
    // Bin 500 (pitch 70.55) may be harmonic 2 of bin 380, harmonic 3 of 310, ...
    const std::vector<COTMapEntry>& list = map[500];
    ASSERT_GE(list.size(), 3u);
    // h counts from 0, so 1 means harmonic 2. The fundamentals are 500 - 120 = 380 and 500 - 190 =
    // 310.
    EXPECT_EQ(list[1].h, 1);
    EXPECT_EQ(list[1].fS, 380);
    EXPECT_EQ(list[2].h, 2);
    EXPECT_EQ(list[2].fS, 310);
    // Strictly rising h also means that a harmonic appears at most once per bin.
    for (const auto& bin : map)
        for (size_t k = 1; k < bin.size(); ++k)
            EXPECT_LT(bin[k - 1].h, bin[k].h);
    // Extended bins beyond the fundamental range are never their own fundamental.
    EXPECT_TRUE(map[1000].empty() || map[1000][0].h > 0);
}

TEST(COTProfileFormat, FatalArguments)
{
    COTProfileFormat f;
    EXPECT_FATAL(f.initExtToneScala(60, 59, 70, 10, 440.0), "COTProfileFormat::initExtToneScala - Invalid pitch area");
    EXPECT_FATAL(f.initExtToneScala(60, 70, 69, 10, 440.0), "COTProfileFormat::initExtToneScala - Invalid pitch area");
    EXPECT_FATAL(f.initExtToneScala(60, 70, 80, 0, 440.0),
                 "COTProfileFormat::initExtToneScala - Invalid pitches-per-tone-value");
    EXPECT_FATAL(f.initExtToneScala(60, 70, 80, 3, 0.0),
                 "COTProfileFormat::initExtToneScala - Invalid std-pitch-frequency");
    EXPECT_FATAL(f.initToneScala(60, 59, 3, 440.0), "COTProfileFormat::initToneScala - Invalid pitch area");
    EXPECT_FATAL(f.initToneScala(60, 70, 3, -1.0), "COTProfileFormat::initToneScala - Invalid std-pitch-frequency");
    // Two arguments are bad here; the expected message shows that the bins per semitone are
    // checked before the frequency.
    EXPECT_FATAL(f.initToneScala(60, 70, -2, -1.0),
                 "COTProfileFormat::initToneScala - Invalid pitches-per-tone-value");
}
