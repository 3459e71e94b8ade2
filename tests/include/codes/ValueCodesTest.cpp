// Tests of the value coding tables.
#include "codes/ValueCodes.h"
#include "tools/Tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

// The tests compare many doubles with exact equality, so this must be the same double as the
// bounds in the tables.
constexpr double codesTestPi = 3.141592653589793;

} // namespace

// ---------------------------------------------------------------------------
// linearCode16
// ---------------------------------------------------------------------------

TEST(LinearCode16, RangesAndFactors)
{
    struct Case { int coding; double lo, hi; bool periodic; };
    const Case cases[] = {
        {linearCode16::Signed1, -1.0, 1.0, false},
        {linearCode16::Signed60, -60.0, 60.0, false},
        {linearCode16::Phase, -codesTestPi, codesTestPi, true},
        {linearCode16::Signed150, -150.0, 150.0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(linearCode16::minValue(c.coding), c.lo);
        EXPECT_EQ(linearCode16::maxValue(c.coding), c.hi);
        EXPECT_EQ(linearCode16::isPeriodic(c.coding), c.periodic);
        // The usable codes 0 to 65534 form 65534 steps. For Signed60 that is 65534 / 120, about
        // 546 codes per unit.
        EXPECT_EQ(linearCode16::encodeFactor(c.coding), 65534.0 / (c.hi - c.lo));
    }
}

// A code k decodes to lo + k * (hi - lo) / 65534. With an even number of steps the middle code
// 32767 hits zero exactly, and the spare code 65535 repeats the maximum.
TEST(LinearCode16, DecodeDeviationCoding)
{
    const int c = linearCode16::Signed60;
    EXPECT_EQ(linearCode16::decode(c, 32767), 0.0);
    EXPECT_EQ(linearCode16::decode(c, 65534), 60.0);
    EXPECT_EQ(linearCode16::decode(c, 65535), 60.0);
    EXPECT_EQ(linearCode16::decode(c, 0), -60.0);
    EXPECT_EQ(linearCode16::decode(c, 1), -60.0 + 120.0 / 65534);
    // 40000 * 120 / 65534 is about 73.24, which gives a value of about 13.24.
    EXPECT_EQ(linearCode16::decode(c, 40000), -60.0 + 40000 * 120.0 / 65534);
    EXPECT_EQ(linearCode16::decodeTable(c)[12345], linearCode16::decode(c, 12345));
}

TEST(LinearCode16, DecodeEveryCoding)
{
    for (int c = 0; c < linearCode16::codingCount; ++c) {
        const double lo = linearCode16::minValue(c);
        const double hi = linearCode16::maxValue(c);
        // Every range here is symmetric: exact zero in the middle.
        EXPECT_EQ(linearCode16::decode(c, linearCode16::zeroCode), 0.0) << c;
        EXPECT_EQ(linearCode16::decode(c, 65534), hi) << c;
        EXPECT_EQ(linearCode16::decode(c, 65535), hi) << c;
        // In a periodic coding -pi and pi are the same angle, and code 0 stands for the positive
        // one. Code 0 thus decodes above code 1, which is why the check for increasing values
        // leaves it out.
        EXPECT_EQ(linearCode16::decode(c, 0), linearCode16::isPeriodic(c) ? hi : lo) << c;
        // Increasing from code 1 to 65534.
        for (int k = 2; k <= 65534; ++k)
            ASSERT_GT(linearCode16::decode(c, std::uint16_t(k)), linearCode16::decode(c, std::uint16_t(k - 1)))
                << c << " " << k;
    }
    EXPECT_EQ(linearCode16::decode(linearCode16::Phase, 0), codesTestPi);
}

TEST(LinearCode16, Encode)
{
    const int c = linearCode16::Signed60;
    EXPECT_EQ(linearCode16::encode(c, 0.0), 32767);
    EXPECT_EQ(linearCode16::encode(c, -60.0), 0);
    // Values outside a non-periodic range are clamped to the end codes; the spare 65535 is not
    // used for overflow.
    EXPECT_EQ(linearCode16::encode(c, -1000.0), 0);
    EXPECT_EQ(linearCode16::encode(c, 60.0), 65534);
    EXPECT_EQ(linearCode16::encode(c, 1000.0), 65534);
    // NaN shares code 0 with the minimum, so it can't be recognised after decoding.
    EXPECT_EQ(linearCode16::encode(c, std::nan("")), 0);
    // Round trip: every code but the spare decodes to a value that encodes back.
    for (int k = 0; k <= 65534; k += 7)
        ASSERT_EQ(linearCode16::encode(c, linearCode16::decode(c, std::uint16_t(k))), k);
    // Periodic coding wraps: pi and -pi give code 0, 0 gives the middle.
    EXPECT_EQ(linearCode16::encode(linearCode16::Phase, codesTestPi), 0);
    EXPECT_EQ(linearCode16::encode(linearCode16::Phase, -codesTestPi), 0);
    EXPECT_EQ(linearCode16::encode(linearCode16::Phase, 0.0), 32767);
    // A full turn is the same angle as 0 and gets the middle code, where a non-periodic coding
    // would clamp.
    EXPECT_EQ(linearCode16::encode(linearCode16::Phase, 2 * codesTestPi), 32767);
}

// ---------------------------------------------------------------------------
// linearCode8
// ---------------------------------------------------------------------------

TEST(LinearCode8, RangesAndFactors)
{
    EXPECT_EQ(linearCode8::minValue(linearCode8::Unit), 0.0);
    EXPECT_EQ(linearCode8::maxValue(linearCode8::Unit), 1.0);
    EXPECT_EQ(linearCode8::minValue(linearCode8::Signed1), -1.0);
    EXPECT_EQ(linearCode8::maxValue(linearCode8::Signed1), 1.0);
    EXPECT_EQ(linearCode8::minValue(linearCode8::Phase), -codesTestPi);
    EXPECT_EQ(linearCode8::maxValue(linearCode8::Phase), codesTestPi);
    EXPECT_FALSE(linearCode8::isPeriodic(linearCode8::Unit));
    EXPECT_TRUE(linearCode8::isPeriodic(linearCode8::Phase));
    // 254 steps over a width of 1 give 254; Signed1 has a width of 2 and gets 127.
    EXPECT_EQ(linearCode8::encodeFactor(linearCode8::Unit), 254.0);
    EXPECT_EQ(linearCode8::encodeFactor(linearCode8::Signed1), 127.0);
    EXPECT_EQ(phaseCode8::encodeFactor, 254.0 / (2 * codesTestPi));
}

TEST(LinearCode8, DecodeUnitCoding)
{
    const int c = linearCode8::Unit;
    // Unit starts at 0, so its middle code means 0.5. Code that takes 127 for zero is wrong for
    // this coding.
    EXPECT_EQ(linearCode8::decode(c, 127), 127.0 / 254.0); // no exact zero entry
    EXPECT_EQ(linearCode8::decode(c, 254), 1.0);
    EXPECT_EQ(linearCode8::decode(c, 255), 1.0);
    EXPECT_EQ(linearCode8::decode(c, 0), 0.0);
    for (int k = 0; k < 254; ++k)
        EXPECT_EQ(linearCode8::decode(c, std::uint8_t(k)), k / 254.0) << k;
}

TEST(LinearCode8, DecodeSignedCoding)
{
    const int c = linearCode8::Signed1;
    EXPECT_EQ(linearCode8::decode(c, 127), 0.0);
    EXPECT_EQ(linearCode8::decode(c, 0), -1.0);
    EXPECT_EQ(linearCode8::decode(c, 254), 1.0);
    EXPECT_EQ(linearCode8::decode(c, 255), 1.0);
    // One step is 2 / 254, about 0.0079.
    EXPECT_EQ(linearCode8::decodeTable(c)[1], -1.0 + 2.0 / 254);
}

TEST(LinearCode8, Encode)
{
    const int u = linearCode8::Unit;
    EXPECT_EQ(linearCode8::encode(u, -0.5), 0);
    EXPECT_EQ(linearCode8::encode(u, 0.0), 0);
    EXPECT_EQ(linearCode8::encode(u, 1.0), 254);
    EXPECT_EQ(linearCode8::encode(u, 7.0), 254);
    EXPECT_EQ(linearCode8::encode(u, 0.5), 127);
    // Encoding rounds to the nearest code: 0.49 of a step stays at 0, 0.51 of a step reaches 1.
    EXPECT_EQ(linearCode8::encode(u, 1.0 / 254 * 0.49), 0);
    EXPECT_EQ(linearCode8::encode(u, 1.0 / 254 * 0.51), 1);
    const int s = linearCode8::Signed1;
    EXPECT_EQ(linearCode8::encode(s, 0.0), 127);
    EXPECT_EQ(linearCode8::encode(s, -1.0), 0);
    EXPECT_EQ(linearCode8::encode(s, 1.0), 254);
    for (int c = 0; c < linearCode8::codingCount; ++c) {
        // In a periodic coding 254 decodes to pi, and pi encodes to 0. That is the one code in
        // this loop that does not come back as itself.
        for (int k = 1; k <= 254; ++k)
            EXPECT_EQ(linearCode8::encode(c, linearCode8::decode(c, std::uint8_t(k))),
                      linearCode8::isPeriodic(c) && k == 254 ? 0 : k)
                << c << " " << k;
    }
}

// The rule behind the arithmetic tables: an operation on codes equals decoding the operands,
// calculating in double and encoding the result. Clamping or wrapping therefore happens once, at
// the end.
TEST(LinearCode8, CodeTablesFollowTheirDefinition)
{
    for (int c = 0; c < linearCode8::codingCount; ++c) {
        const double* v = linearCode8::decodeTable(c);
        const valueCodes::Code8Tables& t = linearCode8::tables(c);
        // Runs to 255 so that the spare code has valid entries too; any 8-bit value may be used as
        // an index.
        for (int a = 0; a < 256; ++a) {
            const auto ca = std::uint8_t(a);
            ASSERT_EQ(linearCode8::absolute(c, ca), linearCode8::encode(c, std::fabs(v[a])));
            ASSERT_EQ(t.absolute[a], linearCode8::absolute(c, ca));
            for (int b = 0; b < 256; ++b) {
                const auto cb = std::uint8_t(b);
                ASSERT_EQ(linearCode8::sum(c, ca, cb), linearCode8::encode(c, v[a] + v[b])) << c << " " << a << " " << b;
                ASSERT_EQ(linearCode8::difference(c, ca, cb), linearCode8::encode(c, v[a] - v[b]));
                // The sum is halved before it is encoded, so it can't be clamped too early. When
                // one code is odd and the other even, the mean lies half-way between two codes and
                // the last bit can decide the rounding; the expression here has to match the one
                // that filled the table.
                ASSERT_EQ(linearCode8::mean(c, ca, cb), linearCode8::encode(c, (v[a] + v[b]) * 0.5));
            }
        }
    }
}

TEST(LinearCode8, SignedArithmeticExamples)
{
    const int s = linearCode8::Signed1;
    EXPECT_EQ(linearCode8::sum(s, 127, 127), 127);
    // Equal operands give the value 0, which is code 127 here and not code 0.
    EXPECT_EQ(linearCode8::difference(s, 200, 200), 127);
    EXPECT_EQ(linearCode8::sum(s, 254, 254), 254); // clamped at 1
    EXPECT_EQ(linearCode8::difference(s, 0, 254), 0); // clamped at -1
    EXPECT_EQ(linearCode8::mean(s, 0, 254), 127);
    EXPECT_EQ(linearCode8::absolute(s, 0), 254);
    // Code 27 is -100/127; its absolute value 100/127 lies 100 codes above the middle, at 227.
    EXPECT_EQ(linearCode8::absolute(s, 27), 227);
    const int u = linearCode8::Unit;
    EXPECT_EQ(linearCode8::difference(u, 10, 20), 0); // below 0 clamps
    // 100/254 + 27/254 = 127/254. As Unit starts at 0, codes add up directly until they clamp at
    // 254.
    EXPECT_EQ(linearCode8::sum(u, 100, 27), 127);
}

// ---------------------------------------------------------------------------
// phaseCode8
// ---------------------------------------------------------------------------

TEST(PhaseCode8, EdgeCases)
{
    EXPECT_EQ(phaseCode8::decode(0), codesTestPi);
    EXPECT_EQ(phaseCode8::decode(127), 0.0);
    // Codes 0, 254 and 255 all decode to pi, but encode() returns 0 for that angle. Compare angles
    // by their encoded form, not by arbitrary codes.
    EXPECT_EQ(phaseCode8::decode(254), codesTestPi);
    EXPECT_EQ(phaseCode8::decode(255), codesTestPi);
    EXPECT_EQ(phaseCode8::decode(1), -codesTestPi + 2 * codesTestPi / 254);
    EXPECT_EQ(phaseCode8::encode(codesTestPi), 0);
    EXPECT_EQ(phaseCode8::encode(-codesTestPi), 0);
    // 127 + 254 / 4 = 190.5, which rounds up to 191.
    EXPECT_EQ(phaseCode8::encode(codesTestPi / 2), 191);
    EXPECT_EQ(phaseCode8::encode(0.0), phaseCode8::zeroCode);
    EXPECT_EQ(phaseCode8::encode(2 * codesTestPi), 127);
    EXPECT_EQ(phaseCode8::encode(-2 * codesTestPi), 127);
    // Several turns are removed as well: 5 pi is the same angle as pi.
    EXPECT_EQ(phaseCode8::encode(5 * codesTestPi), 0);
    EXPECT_EQ(phaseCode8::encode(std::nan("")), 0);
}

TEST(PhaseCode8, SameTablesAsLinearCoding2)
{
    // Compares addresses: both interfaces must share one set of tables, not hold equal copies.
    EXPECT_EQ(phaseCode8::decodeTable(), linearCode8::decodeTable(linearCode8::Phase));
    EXPECT_EQ(&phaseCode8::tables(), &linearCode8::tables(linearCode8::Phase));
    // Steps of 5 and 3 keep the number of pairs small and still reach 255, the spare code, in both
    // loops.
    for (int a = 0; a < 256; a += 5) {
        for (int b = 0; b < 256; b += 3) {
            EXPECT_EQ(phaseCode8::sum(std::uint8_t(a), std::uint8_t(b)),
                      linearCode8::sum(linearCode8::Phase, std::uint8_t(a), std::uint8_t(b)));
            EXPECT_EQ(phaseCode8::difference(std::uint8_t(a), std::uint8_t(b)),
                      phaseCode8::encode(phaseCode8::decode(std::uint8_t(a)) - phaseCode8::decode(std::uint8_t(b))));
            // The mean is the plain average of the decoded angles, not the middle of the shorter
            // arc. Codes 1 and 253 lie close together around pi, yet their mean is 0, code 127.
            EXPECT_EQ(phaseCode8::mean(std::uint8_t(a), std::uint8_t(b)),
                      phaseCode8::encode((phaseCode8::decode(std::uint8_t(a)) + phaseCode8::decode(std::uint8_t(b))) * 0.5));
        }
    }
}

TEST(PhaseCode8, ArithmeticWraps)
{
    const std::uint8_t half = phaseCode8::encode(codesTestPi / 2);
    // The difference of equal angles is angle 0, which has code 127.
    EXPECT_EQ(phaseCode8::difference(half, half), 127);
    EXPECT_EQ(phaseCode8::sum(0, 127), 0);   // pi + 0 = pi
    EXPECT_EQ(phaseCode8::sum(0, 0), 127);   // pi + pi = 0 (mod 2 pi)
    // (pi + pi) / 2 is pi again. Going through the wrapped sum, which is 0, would give 127
    // instead.
    EXPECT_EQ(phaseCode8::mean(0, 0), 0);
    EXPECT_EQ(phaseCode8::absolute(0), 0);   // |pi| = pi
    EXPECT_EQ(phaseCode8::absolute(64), 190); // |-63/127 pi| = 63/127 pi
    EXPECT_EQ(phaseCode8::absolute(190), 190);
    EXPECT_EQ(phaseCode8::absolute(127), 127);
}

// ---------------------------------------------------------------------------
// cubicCode8
// ---------------------------------------------------------------------------

TEST(CubicCode8, Decode)
{
    EXPECT_EQ(cubicCode8::decode(0), -1.0);
    EXPECT_EQ(cubicCode8::decode(127), 0.0);
    EXPECT_EQ(cubicCode8::decode(254), 1.0);
    EXPECT_EQ(cubicCode8::decode(255), 1.0);
    for (int i = 1; i < 254; ++i) {
        // The code is first mapped linearly to -1..1 and then cubed, which makes the steps fine
        // near zero and coarse at the ends: code 128 is about 4.9e-7, while the step from 253 to
        // 254 is about 0.023.
        const double f = (i - 127) / 127.0;
        EXPECT_NEAR(cubicCode8::decode(std::uint8_t(i)), (f < 0 ? -1 : 1) * std::pow(std::fabs(f), 3), 1e-15) << i;
    }
    // Stops at 254 because the spare code 255 repeats the value 1 and would break the strict
    // order.
    for (int i = 1; i <= 254; ++i)
        EXPECT_GT(cubicCode8::decode(std::uint8_t(i)), cubicCode8::decode(std::uint8_t(i - 1))) << i;
    // Symmetric around the middle code.
    for (int k = 0; k <= 127; ++k)
        EXPECT_EQ(cubicCode8::decode(std::uint8_t(127 + k)), -cubicCode8::decode(std::uint8_t(127 - k))) << k;
}

TEST(CubicCode8, Thresholds)
{
    const double* t = cubicCode8::thresholds();
    for (int i = 0; i < cubicCode8::thresholdCount; ++i) {
        // Threshold i separates codes i and i + 1. It is the cube of the half-way code, not the
        // average of the two neighbouring values: for i = 127 it is (0.5 / 127)^3, about 6.1e-8,
        // where the average would be about 2.4e-7.
        const double f = (i - 127 + 0.5) / 127.0;
        EXPECT_NEAR(t[i], f * f * f, 1e-15) << i;
        // Between the two neighbouring values.
        EXPECT_GT(t[i], cubicCode8::decode(std::uint8_t(i)));
        EXPECT_LT(t[i], cubicCode8::decode(std::uint8_t(i + 1)));
    }
}

TEST(CubicCode8, Encode)
{
    struct Case { double x; int code; };
    // For 0.5 the cube root is about 0.794, and 127 + 0.794 * 127 = 227.8 gives 228; -0.5 gives
    // 26.2 and so 26. The values of 1e-9 lie inside the innermost thresholds of about 6.1e-8 and
    // keep the middle code.
    const Case cases[] = {
        {0.0, 127}, {1.0, 254}, {-1.0, 0}, {0.5, 228}, {-0.5, 26},
        {5.0, 254}, {-5.0, 0}, {1e-9, 127}, {-1e-9, 127},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cubicCode8::encode(c.x), c.code) << "x = " << c.x;
    // 127 + cbrt(x) * 127, rounded by the thresholds.
    EXPECT_EQ(cubicCode8::encode(0.5), 127 + int(std::cbrt(0.5) * 127 + 0.5));
    // A threshold itself belongs to the upper code.
    const double* t = cubicCode8::thresholds();
    EXPECT_EQ(cubicCode8::encode(t[127]), 128);
    // nextafter() yields the closest double below the threshold, so this pins the boundary to the
    // last bit.
    EXPECT_EQ(cubicCode8::encode(std::nextafter(t[127], -1.0)), 127);
    // Every code but the spare decodes to a value that encodes back.
    for (int k = 0; k <= 254; ++k)
        EXPECT_EQ(cubicCode8::encode(cubicCode8::decode(std::uint8_t(k))), k) << k;
}

// The same rule as for the linear tables, but codes can't simply be added here because the steps
// are unequal; the calculation has to go through the decoded values.
TEST(CubicCode8, CodeTablesFollowTheirDefinition)
{
    const double* v = cubicCode8::decodeTable();
    for (int a = 0; a < 256; ++a) {
        const auto ca = std::uint8_t(a);
        ASSERT_EQ(cubicCode8::absolute(ca), cubicCode8::encode(std::fabs(v[a])));
        for (int b = 0; b < 256; ++b) {
            const auto cb = std::uint8_t(b);
            ASSERT_EQ(cubicCode8::sum(ca, cb), cubicCode8::encode(v[a] + v[b]));
            ASSERT_EQ(cubicCode8::difference(ca, cb), cubicCode8::encode(v[a] - v[b]));
            ASSERT_EQ(cubicCode8::mean(ca, cb), cubicCode8::encode((v[a] + v[b]) * 0.5));
            // The raw table is indexed with the first operand first and must agree with the
            // accessor.
            ASSERT_EQ(cubicCode8::tables().mean[a][b], cubicCode8::mean(ca, cb));
        }
    }
}

TEST(CubicCode8, ArithmeticExamples)
{
    for (int a = 0; a < 256; ++a)
        EXPECT_EQ(cubicCode8::difference(std::uint8_t(a), std::uint8_t(a)), 127) << a;
    EXPECT_EQ(cubicCode8::sum(127, 127), 127);
    // 1 + 1 is clamped to 1, and in the next line -1 - 1 to -1.
    EXPECT_EQ(cubicCode8::sum(254, 254), 254);
    EXPECT_EQ(cubicCode8::sum(0, 0), 0);
    EXPECT_EQ(cubicCode8::mean(0, 254), 127);
    EXPECT_EQ(cubicCode8::mean(254, 254), 254);
    EXPECT_EQ(cubicCode8::absolute(0), 254);
    // Code 100 lies 27 below the middle, and its absolute value lies 27 above it, at 154.
    EXPECT_EQ(cubicCode8::absolute(100), 154);
    EXPECT_EQ(cubicCode8::absolute(200), 200);
    // The operands are codes 228 and 26, both 101 away from the middle, so their decoded values
    // cancel exactly.
    EXPECT_EQ(cubicCode8::sum(cubicCode8::encode(0.5), cubicCode8::encode(-0.5)), 127);
}

// ---------------------------------------------------------------------------
// Start-up and threads
// ---------------------------------------------------------------------------

TEST(ValueCodes, BuiltBeforeMainAndStableAfterInitTools)
{
    // Tables were filled during static initialisation; calling initTools()
    // again changes nothing.
    const double before = cubicCode8::decode(200);
    // Code 200 stands for (73 / 127)^3, about 0.19; a zero here would mean that the table had not
    // been filled yet.
    EXPECT_NE(before, 0.0);
    initTools();
    EXPECT_EQ(cubicCode8::decode(200), before);
    EXPECT_EQ(linearCode16::decode(linearCode16::Signed60, 65534), 60.0);
}

// Four threads read the same tables without a lock and must arrive at the same checksum.
TEST(ValueCodes, ReadFromManyThreads)
{
    std::vector<std::thread> threads;
    // Sized before the threads start, so the vector never reallocates and each thread writes to
    // its own element without a lock.
    std::vector<long> sums(4, 0);
    for (int k = 0; k < 4; ++k) {
        // k is captured by value because the loop changes it while the threads run; sums is
        // captured by reference and must outlive them.
        threads.emplace_back([k, &sums] {
            long s = 0;
            for (int a = 0; a < 256; ++a)
                for (int b = 0; b < 256; ++b)
                    s += cubicCode8::mean(std::uint8_t(a), std::uint8_t(b)) + phaseCode8::sum(std::uint8_t(a), std::uint8_t(b));
            sums[size_t(k)] = s;
        });
    }
    // The sums may be read only after the joins, which make the threads' writes visible here.
    for (auto& t : threads)
        t.join();
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ(sums[size_t(k)], sums[0]);
}
