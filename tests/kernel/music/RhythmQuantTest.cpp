/*
 * Checks how played tone times, first converted from seconds to fractions of a whole note, are
 * rounded to note values. Most tests pass tones through one helper that splits them into the
 * parallel vectors the quantiser takes, then compare the begins and ends, which come back in input
 * order. Seconds and rhythm times go in side by side: the rhythm times are rounded, while the
 * onsets in seconds help decide whether tones that meet on one grid point stay a chord.
 */
#include "music/RhythmQuant.h"

#include "music/CTempoMap.h"

#include <gtest/gtest.h>

#include "../FatalTest.h"

namespace {

struct RhythmQuantTest_Tone {
    double onset; // seconds
    double r;     // rhythm begin
    double e;     // rhythm end
};

// Quantises tones given as (onset seconds, rhythm begin, rhythm end).
void RhythmQuantTest_run(const std::vector<RhythmQuantTest_Tone>& tones, const CMusicTime& time, CFraction upbeat,
                         const CQuantSettings& q, std::vector<CFraction>& b, std::vector<CFraction>& e,
                         const std::vector<CFraction>* hints = nullptr)
{
    std::vector<double> on, off, rb, re;
    for (const RhythmQuantTest_Tone& t : tones) {
        on.push_back(t.onset);
        // The end in seconds is a fixed 0.1 after the onset and unrelated to t.e, so expected note
        // ends must be derived from the rhythm end.
        off.push_back(t.onset + 0.1);
        rb.push_back(t.r);
        re.push_back(t.e);
    }
    quantizeToneRhythmTimes(on, off, rb, re, nullptr, hints, time, upbeat, q, b, e);
}

// The large default for minChordMs, ten seconds, lets tones that round to the same point stay one
// chord. Tests about separate onsets have to pass 0.
CQuantSettings RhythmQuantTest_settings(int raster, bool triplet, int rest0 = 8, int minChordMs = 10000)
{
    CQuantSettings q;
    q.raster = std::uint8_t(raster);
    q.triplet = triplet ? 1 : 0;
    q.rest0 = std::uint8_t(rest0);
    q.minChordTimeMs = std::int16_t(minChordMs);
    return q;
}

const CMusicTime RhythmQuantTest_44(4, 4);
const CFraction RhythmQuantTest_zero(0, 1);

} // namespace

TEST(RhythmQuant, ConvertTimes)
{
    std::vector<double> rb, re;
    // The default tempo map takes two seconds per whole note, so 3.0 s becomes 1.5. The onset at
    // -1.0 s is held at 0.
    convertToneTimesToRhythmT({-1.0, 1.0}, {0.5, 3.0}, CTempoMap(), rb, re);
    EXPECT_EQ(rb, (std::vector<double>{0.0, 0.5}));
    EXPECT_EQ(re, (std::vector<double>{0.25, 1.5}));
}

TEST(RhythmQuant, NoTones)
{
    // Starts with a leftover entry to show that the outputs are cleared even when there is nothing
    // to quantise.
    std::vector<CFraction> b{CFraction(1, 2)}, e;
    RhythmQuantTest_run({}, RhythmQuantTest_44, RhythmQuantTest_zero, CQuantSettings(), b, e);
    EXPECT_TRUE(b.empty());
    EXPECT_TRUE(e.empty());
}

TEST(RhythmQuant, GridRounding)
{
    struct Case { double r; int raster; CMusicTime time; CFraction upbeat; CFraction begin; };
    // With raster 8, 0.30 is 2.4 eighths and goes down to 2/8, while 0.32 is 2.56 and goes up to
    // 3/8. In 5/8 time a quarter grid could not hold 0.125, so the result 1/8 shows the finer
    // step.
    const Case cases[] = {
        {0.30, 8, CMusicTime(4, 4), CFraction(0, 1), CFraction(1, 4)},
        {0.32, 8, CMusicTime(4, 4), CFraction(0, 1), CFraction(3, 8)},
        {0.70, 4, CMusicTime(4, 4), CFraction(1, 4), CFraction(3, 4)},  // 0.95 from the bar line
        {0.0625, 16, CMusicTime(3, 4), CFraction(0, 1), CFraction(1, 16)}, // 3/4 keeps 1/16
        {0.125, 4, CMusicTime(5, 8), CFraction(0, 1), CFraction(1, 8)},    // 5/8 halves 1/4 to 1/8
    };
    for (const Case& c : cases) {
        std::vector<CFraction> b, e;
        RhythmQuantTest_run({{1.0, c.r, c.r + 0.5}}, c.time, c.upbeat, RhythmQuantTest_settings(c.raster, false), b,
                            e);
        EXPECT_EQ(b[0], c.begin) << c.r;
    }
}

TEST(RhythmQuant, TripletsNeedAGroup)
{
    // 0.33 goes to the triplet 1/3 first; it keeps it only with neighbours
    // completing a triplet group.
    const CQuantSettings q = RhythmQuantTest_settings(8, true);
    struct Case { std::vector<double> others; bool keeps; };
    const Case cases[] = {
        {{}, false},
        {{0.25, 5.0 / 12}, true}, // unit 1/12
        {{0.0, 1.0 / 6}, true},   // unit 1/6
        {{0.0, 2.0 / 3}, true},   // unit 1/3
    };
    for (const Case& c : cases) {
        std::vector<RhythmQuantTest_Tone> tones;
        std::vector<double> rs = c.others;
        rs.push_back(0.33);
        // The quantiser gets the tones in time order, so 0.33 may land at any index and is looked
        // up again below. The exact search works because the value is only copied, never
        // calculated.
        std::sort(rs.begin(), rs.end());
        for (double r : rs)
            tones.push_back({r * 2.0, r, r + 0.05});
        std::vector<CFraction> b, e;
        RhythmQuantTest_run(tones, RhythmQuantTest_44, RhythmQuantTest_zero, q, b, e);
        const auto it = std::find(rs.begin(), rs.end(), 0.33);
        const CFraction got = b[size_t(it - rs.begin())];
        // Without a group 0.33 falls back to the eighth grid, where 2.64 eighths round to 3/8.
        EXPECT_EQ(got, c.keeps ? CFraction(1, 3) : CFraction(3, 8)) << c.others.size();
    }
}

TEST(RhythmQuant, TripletGroupGetsTripletLengths)
{
    const CQuantSettings q = RhythmQuantTest_settings(8, true);
    std::vector<CFraction> b, e;
    RhythmQuantTest_run({{0.0, 0.0, 0.2}, {0.33, 1.0 / 6, 0.3}, {0.66, 1.0 / 3, 0.45}}, RhythmQuantTest_44,
                        RhythmQuantTest_zero, q, b, e);
    EXPECT_EQ(b, (std::vector<CFraction>{CFraction(0, 1), CFraction(1, 6), CFraction(1, 3)}));
    // On the plain eighth grid the end 0.2 would become 1/4 and overlap the second tone at 1/6. In
    // the group it becomes 1/6, and the three tones last 1/6 each.
    EXPECT_EQ(e, (std::vector<CFraction>{CFraction(1, 6), CFraction(1, 3), CFraction(1, 2)}));
}

TEST(RhythmQuant, SeparateOnsetsStaySeparate)
{
    // Two tones 30 ms apart that round to the same eighth.
    std::vector<CFraction> b, e;
    RhythmQuantTest_run({{1.0, 0.25, 0.5}, {1.03, 0.26, 0.5}}, RhythmQuantTest_44, RhythmQuantTest_zero,
                        RhythmQuantTest_settings(8, false), b, e);
    EXPECT_EQ(b[0], b[1]); // one chord with the default minimum chord time
    // A minimum chord time of 0 no longer allows the 30 ms between the onsets to be merged. Even
    // at 1/32 the second begin is 8.32 steps and rounds to 8, the same point as the first, so
    // rounding alone cannot part them.
    RhythmQuantTest_run({{1.0, 0.25, 0.5}, {1.03, 0.26, 0.5}}, RhythmQuantTest_44, RhythmQuantTest_zero,
                        RhythmQuantTest_settings(8, false, 8, 0), b, e);
    EXPECT_EQ(b[0], CFraction(1, 4));
    EXPECT_EQ(b[1], CFraction(1, 4) + CFraction(1, 32)); // refined down to 1/32, then pushed out
}

TEST(RhythmQuant, HintsRefineTheGrid)
{
    // Without the hint 0.30 rounds to 1/4 on this grid. The hint at 5/16 (0.3125) lies closer and
    // wins.
    std::vector<CFraction> hints{CFraction(5, 16)};
    std::vector<CFraction> b, e;
    RhythmQuantTest_run({{1.0, 0.30, 0.6}}, RhythmQuantTest_44, RhythmQuantTest_zero,
                        RhythmQuantTest_settings(8, false), b, e, &hints);
    EXPECT_EQ(b[0], CFraction(5, 16));
}

TEST(RhythmQuant, ChordsAndRests)
{
    // A chord ending 1/16 before the bar line.
    struct Case { int rest0; CFraction end; };
    // Both tones begin at 0.5 and share the later end, although the second stops at 0.75. The gap
    // of 1/16 before the bar line survives only with rest0 16; with 8 it is too short for a rest
    // and the chord is drawn out to 1.
    for (const Case c : {Case{8, CFraction(1, 1)}, Case{16, CFraction(15, 16)}, Case{0, CFraction(1, 1)}}) {
        std::vector<CFraction> b, e;
        RhythmQuantTest_run({{0.0, 0.5, 0.9375}, {0.0, 0.5, 0.75}}, RhythmQuantTest_44, RhythmQuantTest_zero,
                            RhythmQuantTest_settings(16, false, c.rest0), b, e);
        EXPECT_EQ(e[0], c.end) << c.rest0;
        EXPECT_EQ(e[1], c.end) << c.rest0;
    }
    // With rest0 0 every gap before the next tone is closed.
    std::vector<CFraction> b, e;
    RhythmQuantTest_run({{0.0, 0.0, 0.25}, {2.0, 0.75, 1.0}}, RhythmQuantTest_44, RhythmQuantTest_zero,
                        RhythmQuantTest_settings(8, false, 0), b, e);
    EXPECT_EQ(e[0], CFraction(3, 4));
    // A zero-length tone lasts one grid step.
    RhythmQuantTest_run({{0.0, 0.5, 0.5}}, RhythmQuantTest_44, RhythmQuantTest_zero,
                        RhythmQuantTest_settings(8, false, 4), b, e);
    // One eighth is added to 1/2. With rest0 4 the remaining 3/8 up to the bar line stays open.
    EXPECT_EQ(e[0], CFraction(5, 8));
}

TEST(RhythmQuant, PerToneSettings)
{
    std::vector<ToneNotation> notation(1);
    // The tone's own raster of 4 overrides the 8 passed for all: 0.32 is 1.28 quarters and gives
    // 1/4, where eighths would give 3/8.
    notation[0].quant.raster = 4;
    std::vector<CFraction> b, e;
    quantizeToneRhythmTimes({1.0}, {1.5}, {0.32}, {0.6}, &notation, nullptr, RhythmQuantTest_44,
                            RhythmQuantTest_zero, RhythmQuantTest_settings(8, false), b, e);
    EXPECT_EQ(b[0], CFraction(1, 4));
}

TEST(RhythmQuantDeath, InvalidInput)
{
    std::vector<CFraction> b, e;
    EXPECT_FATAL(quantizeToneRhythmTimes({1.0}, {}, {0.3}, {0.5}, nullptr, nullptr, RhythmQuantTest_44,
                                         RhythmQuantTest_zero, CQuantSettings(), b, e),
                 "quantizeToneRhythmTimes - Invalid vector sizes");
    // An upbeat as long as the whole 4/4 bar is refused, and this is checked even when there are
    // no tones.
    EXPECT_FATAL(quantizeToneRhythmTimes({}, {}, {}, {}, nullptr, nullptr, RhythmQuantTest_44, CFraction(1, 1),
                                         CQuantSettings(), b, e),
                 "quantizeToneRhythmTimes - Invalid time upbeat");
    std::vector<double> rb, re;
    EXPECT_FATAL(convertToneTimesToRhythmT({1.0}, {}, CTempoMap(), rb, re),
                 "convertToneTimesToRhythmT - Invalid vector sizes");
}
