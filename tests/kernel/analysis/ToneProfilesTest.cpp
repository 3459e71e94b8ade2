/*
 * Checks the steps that turn a spectrum into a tone profile, clean and filter it, and spread its
 * bins over rows of 16 harmonics per tone. Smoothing and onset filtering are compared with a plain
 * recomputation of their formulas on seeded random data; the other steps use small inputs whose
 * results can be worked out by hand. Several functions change their argument in place, so the
 * tests copy the input first. Wrong sizes and parameters must end in a fatal error with the stated
 * message.
 */
#include "analysis/ToneProfiles.h"

#include "analysis/CFilterKernel.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/ToneRecog.h"
#include "codes/ValueCodes.h"

#include "../FatalTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Harmonics that are not listed stay 0, because the row starts out zeroed. The list may hold at
// most as many values as a row, 16.
COTRow toneProfilesRow(std::initializer_list<double> values)
{
    COTRow r{};
    size_t i = 0;
    for (double v : values)
        r[i++] = v;
    return r;
}

} // namespace

// With zero mean and unit length, the template's product with a row depends on the row's shape and
// not on a constant offset. The equal steps at both ends fit a straight falling line.
TEST(ToneProfiles, HarmonicTemplate)
{
    const COTRow& t = harmonicTemplate();
    double sum = 0.0;
    double norm = 0.0;
    for (double v : t) {
        sum += v;
        norm += v * v;
    }
    EXPECT_NEAR(sum, 0.0, 1e-12);
    EXPECT_NEAR(norm, 1.0, 1e-12);
    EXPECT_GT(t[0], t[1]);
    EXPECT_NEAR(t[0] - t[1], t[14] - t[15], 1e-12);
}

TEST(ToneProfiles, CleanOTProfiles)
{
    COTRows rows;
    rows.push_back(COTRow{});                        // 0: all equal (zero): cleared
    COTRow flat;
    flat.fill(0.3);
    rows.push_back(flat);                            // 1: all equal: n = 0, cleared
    COTRow falling;
    // The line reaches 0 at h = 10 and is held there, so the row has no negative values.
    for (int h = 0; h < 16; ++h)
        falling[size_t(h)] = 1.0 - 0.1 * h > 0 ? 1.0 - 0.1 * h : 0.0;
    rows.push_back(falling);                         // 2: falling linearly: survives
    COTRow rising{};
    rising[15] = 1.0;
    rows.push_back(rising);                          // 3: negative correlation: cleared
    rows.push_back(toneProfilesRow({0, 0, 0, 0, 1, 0.9, 0.8, 0.7})); // 4: first strong harmonic 5: cleared
    rows.push_back(toneProfilesRow({1.0, 0.1, 0.05}));               // 5: fundamental holds most: kept
    rows.push_back(toneProfilesRow({0.02, 1.0, 0.02, 0.01}));        // 6: first = 1, too few flags: cleared
    // The values sum to 4.5, so the 2.5 at harmonic 3 is more than half of it (2.25).
    rows.push_back(toneProfilesRow({0.5, 0.45, 2.5, 0.4, 0.35, 0.3})); // 7: spike at harmonic 3

    const COTRows before = rows;
    ToneRecog::cleanOTProfiles(rows);
    for (int i : {0, 1, 3, 4, 6})
        EXPECT_EQ(rows[size_t(i)], COTRow{}) << i;
    // Surviving rows are scaled by their correlation; the fundamental is never cut.
    EXPECT_GT(rows[2][0], 0.0);
    EXPECT_GT(rows[5][0], 0.0);
    // The fundamental is scaled but not cut, so its ratio to the old value yields the factor that
    // applies to the whole row.
    const double rho5 = rows[5][0] / before[5][0];
    EXPECT_GT(rho5, 0.0);
    EXPECT_LE(rho5, 1.0);
    EXPECT_NEAR(rows[5][1], before[5][1] * rho5, 1e-12);
    // The spike (more than half of the sum) is cut to the smaller of its
    // neighbours, and the pair it forms with harmonic 4 to the smaller of the
    // pair's neighbours (0.35), all as they were before the cut.
    ASSERT_GT(rows[7][0], 0.0);
    const double rho7 = rows[7][0] / before[7][0];
    // The spike alone would drop to min(0.45, 0.4) = 0.4. Together with harmonic 4 it makes 2.9,
    // also above 2.25, so both fall to min(0.45, 0.35) = 0.35 before scaling.
    EXPECT_NEAR(rows[7][2], 0.35 * rho7, 1e-12);
    EXPECT_NEAR(rows[7][3], 0.35 * rho7, 1e-12);
    EXPECT_NEAR(rows[7][1], before[7][1] * rho7, 1e-12);
    EXPECT_NEAR(rows[7][5], before[7][5] * rho7, 1e-12);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int h = 0; h < 16; ++h)
            EXPECT_LE(rows[r][size_t(h)], std::max(0.0, before[r][size_t(h)]) + 1e-12);
}

// The size is a half-width: size 4 means a window of 9 weights centred on the bin.
TEST(ToneProfiles, SmoothMatchesFormula)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int size : {0, 1, 2, 4}) {
        for (int kind : {1, 2}) {
            std::vector<double> p(37);
            for (double& v : p)
                v = u(rng);
            const std::vector<double> original = p;
            smoothToneProfile(p, size, kind, 2.0);
            CFilterKernel k(2 * size + 1, kind, 2.0);
            k.normaliseToMax();
            for (int i = 0; i < int(p.size()); ++i) {
                double expected = 0.0;
                // Neighbours beyond the ends are left out and the remaining weights are not
                // rescaled. For bin 0 and size 2, just the weights 2, 3 and 4 count.
                for (int j = -size; j <= size; ++j)
                    if (i + j >= 0 && i + j < int(p.size()))
                        expected += k.weight(j + size) * original[size_t(i + j)];
                EXPECT_NEAR(p[size_t(i)], expected, 1e-12) << size << " " << kind << " " << i;
            }
        }
    }
    std::vector<double> empty;
    smoothToneProfile(empty, 2, 1, 2.0);
    EXPECT_TRUE(empty.empty());
    // A negative size is refused even for an empty profile, so the check must come before any
    // early return for empty input.
    EXPECT_FATAL(smoothToneProfile(empty, -1, 1, 2.0), "smoothToneProfile - Invalid smooth size");
}

// From each bin the filter takes the mean, over the earlier profiles, of their largest value
// within w bins, and stops at 0. Taking the maximum lets a slightly shifted peak still count as
// already sounding.
TEST(ToneProfiles, OnsetFilterMatchesFormula)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-0.2, 1.0);
    const int n = 23;
    std::vector<std::vector<double>> prev(4, std::vector<double>(size_t(n)));
    for (auto& p : prev)
        for (double& v : p)
            v = u(rng);
    // The list holds pointers into prev, so prev must not be resized while the list is in use.
    std::vector<const std::vector<double>*> list;
    for (const auto& p : prev)
        list.push_back(&p);
    // Width 0 compares single bins, while 30 is wider than the 23 bins and so covers the whole
    // profile.
    for (int w : {0, 1, 5, 30}) {
        std::vector<double> profile(static_cast<size_t>(n));
        for (double& v : profile)
            v = u(rng) * 2.0;
        const std::vector<double> original = profile;
        filterOnsetToneProfile(list, profile, w);
        for (int i = 0; i < n; ++i) {
            double sum = 0.0;
            for (const auto& p : prev) {
                // Starting at 0 makes a window of purely negative values count as nothing instead
                // of raising the result.
                double m = 0.0;
                for (int j = std::max(i - w, 0); j <= std::min(i + w, n - 1); ++j)
                    m = std::max(m, p[size_t(j)]);
                sum += m;
            }
            // With a value of 1.5 and four maxima summing to 3.2, the result is 1.5 - 0.8 = 0.7.
            EXPECT_NEAR(profile[size_t(i)], std::max(original[size_t(i)] - sum / 4.0, 0.0), 1e-12) << w << " " << i;
        }
    }
    std::vector<double> unchanged{1.0, 2.0};
    filterOnsetToneProfile(std::vector<const std::vector<double>*>{}, unchanged, 5);
    EXPECT_EQ(unchanged, (std::vector<double>{1.0, 2.0}));
    // The earlier profiles have 23 bins and this one has 2.
    EXPECT_FATAL(filterOnsetToneProfile(list, unchanged, 5), "filterOnsetToneProfile - Invalid wind profile size");
}

TEST(ToneProfiles, MonoAndPlainReadOut)
{
    std::vector<double> out;
    getMonoToneProfile({1.0, 3.0}, {2.0, -1.0}, out);
    EXPECT_EQ(out, (std::vector<double>{1.5, 1.0}));
    EXPECT_FATAL(getMonoToneProfile({1.0}, {1.0, 2.0}, out), "getMonoToneProfile - Invalid profile size");

    COTProfileFormat f;
    f.initExtToneScala(60, 61, 110, 1, 440.0);
    // Each bin holds its own index, so a value read out tells which bin it came from.
    std::vector<double> P(size_t(f.numExtBins));
    for (size_t i = 0; i < P.size(); ++i)
        P[i] = double(i);
    COTRows rows;
    getOTProfileFromToneProfile(f, P, rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], 1.0);
    // Harmonic h lies 12 * log2(h) semitones above its fundamental, rounded to a bin: 12 for the
    // second, 19 for the third, 48 for the sixteenth. Pitch 61 is bin 1, hence 13 and 49.
    EXPECT_EQ(rows[1][1], 13.0);
    EXPECT_EQ(rows[1][15], 49.0);
    EXPECT_EQ(rows[0][2], 19.0);
    COTProfileFormat small;
    small.initExtToneScala(60, 61, 70, 1, 440.0);
    std::vector<double> Q(size_t(small.numExtBins), 1.0);
    getOTProfileFromToneProfile(small, Q, rows);
    // The second harmonic of pitch 60 is 72, but this format ends at 70.
    EXPECT_EQ(rows[0][1], 0.0); // past the extended range
    EXPECT_FATAL(getOTProfileFromToneProfile(small, P, rows), "getOTProfileFromToneProfile - Invalid tone profile size");
}

TEST(ToneProfiles, MapStrategies)
{
    COTProfileFormat S;
    S.initExtToneScala(40, 70, 120, 1, 440.0);
    COTMap map;
    buildOTMap(S, S, map);
    std::vector<double> P(size_t(S.numExtBins), 0.0);
    const int bin = 24; // pitch 64: fundamental, harmonic 2 of 52, harmonic 3 of 45, harmonic 4 of 40
    P[size_t(bin)] = 2.0;
    COTRows plaus(size_t(S.numBins), COTRow{});
    COTRows out;

    // Without any plausibility and without residual parameters, the bin's energy goes nowhere.
    getOTProfileFromToneProfileMapOT(S, S, map, P, 0, plaus, out, nullptr);
    for (const COTRow& r : out)
        EXPECT_EQ(r, COTRow{});

    plaus[24][0] = 1.0;
    plaus[12][1] = 3.0;
    plaus[5][2] = 3.0;
    getOTProfileFromToneProfileMapOT(S, S, map, P, 0, plaus, out, nullptr);
    // Strategy 0 gives the whole energy of a bin to one claimant, the most plausible.
    EXPECT_EQ(out[12][1], 2.0); // the first of the two largest
    EXPECT_EQ(out[5][2], 0.0);
    EXPECT_EQ(out[24][0], 0.0);

    getOTProfileFromToneProfileMapOT(S, S, map, P, 1, plaus, out, nullptr);
    // Strategy 1 shares the energy in proportion to plausibility, here 1 : 3 : 3 out of 7.
    EXPECT_DOUBLE_EQ(out[24][0], 2.0 * 1.0 / 7.0);
    EXPECT_DOUBLE_EQ(out[12][1], 2.0 * 3.0 / 7.0);
    EXPECT_DOUBLE_EQ(out[5][2], 2.0 * 3.0 / 7.0);

    // Residual: factor x best plausibility below the bin's energy: the rest
    // becomes its own fundamental, faded in over the ramp.
    plaus.assign(plaus.size(), COTRow{});
    plaus[12][1] = 0.1;
    // The ramp limits are bins, not pitches. Bin 24 lies above 20, so the residual counts in full.
    const COTResidualParams full{5.0, 10, 20};
    getOTProfileFromToneProfileMapOT(S, S, map, P, 1, plaus, out, &full);
    // Five times the best plausibility 0.1 explains 0.5 of the energy 2.0, which leaves 1.5. The
    // residual comes on top: the share of harmonic 2 below keeps its full 2.0.
    EXPECT_DOUBLE_EQ(out[24][0], 2.0 - 0.5);
    EXPECT_DOUBLE_EQ(out[12][1], 2.0);
    const COTResidualParams ramp{5.0, 20, 28};
    getOTProfileFromToneProfileMapOT(S, S, map, P, 1, plaus, out, &ramp);
    // Bin 24 is halfway along the ramp from 20 to 28, so half of the 1.5 is added.
    EXPECT_DOUBLE_EQ(out[24][0], 0.5 * 1.5);
    const COTResidualParams low{5.0, 30, 40};
    getOTProfileFromToneProfileMapOT(S, S, map, P, 1, plaus, out, &low);
    // Bin 24 lies below the start of the ramp at 30, so no residual is added.
    EXPECT_DOUBLE_EQ(out[24][0], 0.0);

    EXPECT_FATAL(getOTProfileFromToneProfileMapOT(S, S, map, P, 2, plaus, out, nullptr),
                 "getOTProfileFromToneProfileMapOT - Invalid map strategy");
    EXPECT_FATAL(getOTProfileFromToneProfileMapOT(S, S, map, P, 1, COTRows(3), out, nullptr),
                 "getOTProfileFromToneProfileMapOT - Invalid size of tone-plausibility-vector");
    EXPECT_FATAL(getOTProfileFromToneProfileMapOT(S, S, COTMap(2), P, 1, plaus, out, nullptr),
                 "getOTProfileFromToneProfileMapOT - Invalid ot map size");
}

TEST(ToneProfiles, ToneProfileFromSpectrum)
{
    CWaveSpectrum spec;
    spec.setSize(1, 64);
    spec.setFrqsFFT(1024, 128); // 8 Hz per bin
    CSpecSample& s = spec.sample(0);
    // Frequency 0 has no pitch, as its logarithm does not exist; the total below therefore leaves
    // this 0.5 out.
    s.values[0].ampl = cubicCode8::encode(0.5);    // frequency 0: skipped
    s.values[55].ampl = cubicCode8::encode(0.3);   // 440 Hz
    s.values[55].dev = linearCode16::encode(linearCode16::Signed60, 0.0);
    s.values[27].ampl = cubicCode8::encode(0.2);   // 216 Hz + 4 Hz = 220 Hz
    s.values[27].dev = linearCode16::encode(linearCode16::Signed60, 4.0);
    COTProfileFormat f;
    f.initExtToneScala(50, 70, 80, 10, 440.0);
    std::vector<double> out;
    getToneProfileFromSpectrum(&spec, s, f, out);
    ASSERT_EQ(int(out.size()), f.numExtBins);
    double total = 0.0;
    for (double v : out)
        total += v;
    // The expected values are decoded from the stored codes, so that rounding in the coding does
    // not count as an error.
    EXPECT_NEAR(total, cubicCode8::decode(s.values[55].ampl) + cubicCode8::decode(s.values[27].ampl), 1e-12);
    EXPECT_DOUBLE_EQ(out[size_t(f.binOfPitch(69.0))], cubicCode8::decode(s.values[55].ampl));
    // Pitch 57 lies on the edge between two bins (bin centres are 57 +- 0.05);
    // the coded deviation decides which one.
    const size_t b57 = size_t(f.binOfPitch(57.0));
    // The sum of both neighbouring bins is checked, so the test holds whichever side the coded 4
    // Hz falls on.
    EXPECT_NEAR(out[b57 - 1] + out[b57], cubicCode8::decode(s.values[27].ampl), 1e-12);

    // Three values do not match the 64 that the spectrum was set up with.
    CSpecSample wrong;
    wrong.resize(3);
    EXPECT_FATAL(getToneProfileFromSpectrum(&spec, wrong, f, out), "getToneProfileFromSpectrum - Invalid sample size");
    EXPECT_FATAL(getToneProfileFromSpectrum(nullptr, s, f, out),
                 "getToneProfileFromSpectrum - No wave spectrum specified");
}
