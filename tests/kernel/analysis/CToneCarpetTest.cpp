/*
 * Builds small carpets in memory, passes them through byte arrays with CSerializer and compares
 * the results byte by byte. The helpers form a chain: toneCarpetExample makes a known carpet,
 * toneCarpetWrite and toneCarpetRead move it through a stream, and toneCarpetExpectEqual compares
 * two carpets. The setFromProfiles tests work differently: they recompute levels and shapes from
 * hand-made rows and compare them in coded form. The last test requires that a damaged or
 * cancelled read leaves the target carpet as it was.
 */
#include "analysis/CToneCarpet.h"

#include "codes/ValueCodes.h"
#include "serializer/CSerializer.h"

#include <QByteArray>
#include <QDataStream>

#include "../FatalTest.h"

#include "../CancelAfterProt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

bool toneCarpetPointsEqual(const CToneCarpetPoint& a, const CToneCarpetPoint& b)
{
    // The whole struct is compared, so the second channel's bytes count even in a mono carpet.
    // Both sides must hold the same values there, which is why the mono example sets them to 0.
    return std::memcmp(&a, &b, sizeof(CToneCarpetPoint)) == 0;
}

double toneCarpetNorm(const COTRow& r)
{
    double s = 0.0;
    for (double v : r)
        s += v * v;
    return std::sqrt(s);
}

// A carpet of three samples with a few points.
CToneCarpet toneCarpetExample(int channels)
{
    CToneCarpet c;
    c.setNumChan(channels);
    c.setNumSamples(3);
    for (int s = 0; s < 3; ++s) {
        // Sample s gets s + 1 points, so the carpet holds 1 + 2 + 3 = 6 points and a mix-up of the
        // per-sample counts would show. The bins of sample 2 are 200, 207 and 214.
        for (int k = 0; k < s + 1; ++k) {
            CToneCarpetPoint p;
            p.bin = std::int16_t(100 * s + 7 * k);
            p.level[0] = std::uint8_t(140 + k);
            p.onsetLevel[0] = std::uint8_t(130 + s);
            p.level[1] = channels == 2 ? std::uint8_t(150 + k) : 0;
            p.onsetLevel[1] = channels == 2 ? std::uint8_t(131) : 0;
            for (int h = 0; h < 16; ++h)
                p.ot[h] = std::uint8_t(127 + h + k);
            c.sample(s).points.push_back(p);
        }
    }
    return c;
}

// The carpet is taken by non-const reference because the same serialize method both reads and
// writes; the first flag of CSerializer selects writing here and reading in toneCarpetRead.
QByteArray toneCarpetWrite(CToneCarpet& c)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    CSerializer ser(out, true, true);
    EXPECT_TRUE(c.serialize(ser, nullptr));
    return bytes;
}

// Reads bytes into c; returns the stream status.
QDataStream::Status toneCarpetRead(CToneCarpet& c, const QByteArray& bytes, CBackgrWorkProt* prot = nullptr,
                                   bool* result = nullptr)
{
    QDataStream in(bytes);
    CSerializer ser(in, false, true);
    const bool r = c.serialize(ser, prot);
    if (result)
        *result = r;
    // The status is returned apart from serialize's own result because the two report different
    // things: damaged data shows in the status, a cancellation in the result.
    return in.status();
}

void toneCarpetExpectEqual(const CToneCarpet& a, const CToneCarpet& b)
{
    // The sizes are asserted before any element is accessed, which keeps the indexing below within
    // both carpets. A failing ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(a.numChan(), b.numChan());
    ASSERT_EQ(a.numSamples(), b.numSamples());
    for (int s = 0; s < a.numSamples(); ++s) {
        ASSERT_EQ(a.sample(s).points.size(), b.sample(s).points.size());
        for (size_t k = 0; k < a.sample(s).points.size(); ++k)
            EXPECT_TRUE(toneCarpetPointsEqual(a.sample(s).points[k], b.sample(s).points[k])) << s << " " << k;
    }
}

} // namespace

TEST(CToneCarpet, DefaultsAndSizes)
{
    CToneCarpet c;
    EXPECT_EQ(c.numChan(), 1);
    EXPECT_EQ(c.numSamples(), 1);
    EXPECT_TRUE(c.sample(0).points.empty());
    const CToneCarpetPoint p;
    EXPECT_EQ(p.level[0], 0);
    EXPECT_EQ(p.bin, 0);
    // A new point already has the unit shape {1, 0, ...} in coded form, while its levels are raw
    // 0.
    EXPECT_EQ(p.ot[0], cubicCode8::encode(1.0));
    EXPECT_EQ(p.ot[1], cubicCode8::encode(0.0));
    c.setNumSamples(4);
    c.sample(3).points.resize(2);
    // Shrinking must really drop sample 3 with its two points; growing again has to give an empty
    // sample, not the old one.
    c.setNumSamples(2);
    c.setNumSamples(4);
    EXPECT_TRUE(c.sample(3).points.empty());
    EXPECT_FATAL(c.setNumChan(3), "CToneCarpet::setNumChan - Invalid channel count");
}

TEST(CToneCarpet, SetFromProfilesMono)
{
    COTRows A(4, COTRow{});
    COTRows B(4, COTRow{});
    CToneCarpetSample s;
    // Leftover points from before the call show that setFromProfiles replaces the points instead
    // of appending to them.
    s.points.resize(3);
    s.setFromProfiles({&A, nullptr}, {&B, nullptr});
    EXPECT_TRUE(s.points.empty()); // silent sample

    // Rows 0 and 2 stay zero and must give no point, so the two points that remain carry the bins
    // 1 and 3.
    A[1] = COTRow{0.3, 0.2, 0.1};
    A[3] = COTRow{0.1, 0.0, 0.05};
    B[3] = COTRow{0.2, 0.1};
    s.setFromProfiles({&A, nullptr}, {&B, nullptr});
    ASSERT_EQ(s.points.size(), 2u);
    const CToneCarpetPoint& p = s.points[0];
    EXPECT_EQ(p.bin, 1);
    EXPECT_EQ(p.level[0], cubicCode8::encode(toneCarpetNorm(A[1])));
    EXPECT_EQ(p.onsetLevel[0], cubicCode8::encode(0.0)); // no onset energy
    EXPECT_EQ(p.level[1], 0);
    EXPECT_EQ(p.onsetLevel[1], 0);
    const double n = toneCarpetNorm(A[1]);
    for (int h = 0; h < 16; ++h)
        EXPECT_EQ(p.ot[h], cubicCode8::encode(A[1][size_t(h)] / n)) << h;

    // Both rows present: v = B + (m - b) A / a with m = max(a, b).
    const CToneCarpetPoint& q = s.points[1];
    EXPECT_EQ(q.bin, 3);
    const double a = toneCarpetNorm(A[3]);
    // With these rows a is about 0.112 and b about 0.224, so m = b and the A term vanishes: the
    // expected shape is that of B[3] alone, 0.2 / 0.224 = 0.894 for h = 0.
    const double b = toneCarpetNorm(B[3]);
    const double m = std::max(a, b);
    EXPECT_EQ(q.level[0], cubicCode8::encode(m));
    EXPECT_EQ(q.onsetLevel[0], cubicCode8::encode(b));
    COTRow v{};
    for (size_t h = 0; h < 16; ++h)
        v[h] = B[3][h] + (m - b) * A[3][h] / a;
    const double vn = toneCarpetNorm(v);
    for (int h = 0; h < 16; ++h)
        EXPECT_EQ(q.ot[h], cubicCode8::encode(v[size_t(h)] / vn)) << h;

    // Three rows against four: both profiles must cover the same number of bins. The two calls
    // after it break the pairing rules, first with no A for channel 0, then with an A but no B for
    // channel 1.
    COTRows shortRows(3, COTRow{});
    EXPECT_FATAL(s.setFromProfiles({&A, nullptr}, {&shortRows, nullptr}),
                 "CToneCarpetSample::setFromProfiles - Vector length inconsistency");
    EXPECT_FATAL(s.setFromProfiles({nullptr, nullptr}, {&B, nullptr}),
                 "CToneCarpetSample::setFromProfiles - No \\[0\\] structures specified");
    EXPECT_FATAL(s.setFromProfiles({&A, &A}, {&B, nullptr}),
                 "CToneCarpetSample::setFromProfiles - There must be specified both or no R-channel structures");
}

TEST(CToneCarpet, SetFromProfilesStereo)
{
    COTRows A0(2, COTRow{}), A1(2, COTRow{}), B0(2, COTRow{}), B1(2, COTRow{});
    A0[0] = COTRow{0.4, 0.1};
    // Each bin sounds in one channel only, and one sounding channel is enough for a point. Bin 1
    // is purely component 1, so its shape there is exactly 1.0 whatever its level.
    A1[1] = COTRow{0.0, 0.3};
    CToneCarpetSample s;
    s.setFromProfiles({&A0, &A1}, {&B0, &B1});
    ASSERT_EQ(s.points.size(), 2u);
    // Bin 0: only channel 0 sounds; channel 1 keeps the code of 0.0.
    EXPECT_EQ(s.points[0].level[0], cubicCode8::encode(toneCarpetNorm(A0[0])));
    // A channel that is present but silent holds the code of 0.0, whereas the mono test expects a
    // raw 0 for a channel that was not given.
    EXPECT_EQ(s.points[0].level[1], cubicCode8::encode(0.0));
    // Its shape: the level-weighted sum of channel 0's shape and the unit
    // shape {1, 0, ...} of the silent channel (weight 0).
    const double n0 = toneCarpetNorm(A0[0]);
    EXPECT_EQ(s.points[0].ot[0], cubicCode8::encode(0.4 / n0));
    EXPECT_EQ(s.points[0].ot[1], cubicCode8::encode(0.1 / n0));
    EXPECT_EQ(s.points[1].bin, 1);
    EXPECT_EQ(s.points[1].level[0], cubicCode8::encode(0.0));
    EXPECT_EQ(s.points[1].level[1], cubicCode8::encode(0.3));
    EXPECT_EQ(s.points[1].ot[1], cubicCode8::encode(1.0));
}

TEST(CToneCarpet, StoredFormRoundTrips)
{
    for (int channels : {1, 2}) {
        CToneCarpet source = toneCarpetExample(channels);
        // The expected size is 8 + 12 + 6 x 20 = 140 bytes for mono and 8 + 12 + 6 x 22 = 152 for
        // stereo.
        const QByteArray bytes = toneCarpetWrite(source);
        // Header, 3 point counts, 6 points of 18 + 2 x channels bytes.
        EXPECT_EQ(bytes.size(), 8 + 3 * 4 + 6 * (18 + 2 * channels));
        // The target starts as a default carpet with one channel and one sample, so both counts
        // have to come from the stream.
        CToneCarpet read;
        EXPECT_EQ(toneCarpetRead(read, bytes), QDataStream::Ok);
        toneCarpetExpectEqual(read, source);
    }
    // A mono carpet stores only level[0] and onsetLevel[0]; bytes 1 and 3 read as 0.
    CToneCarpet mono = toneCarpetExample(1);
    // Values other than 0 in the unused channel make the loss visible: had they been stored, they
    // would come back as 99 and 98.
    mono.sample(0).points[0].level[1] = 99;
    mono.sample(0).points[0].onsetLevel[1] = 98;
    CToneCarpet read;
    EXPECT_EQ(toneCarpetRead(read, toneCarpetWrite(mono)), QDataStream::Ok);
    EXPECT_EQ(read.sample(0).points[0].level[1], 0);
    EXPECT_EQ(read.sample(0).points[0].onsetLevel[1], 0);
    const QByteArray bytes = toneCarpetWrite(mono);
    // First point: count 1, level 140, onset 130, 16 shape bytes, bin 0 (LE).
    EXPECT_EQ(quint8(bytes[12]), 140);
    // Offset 12 follows the 8 header bytes and the 4-byte point count of sample 0. As mono leaves
    // out the second channel, the onset comes directly after the level and the shape starts at 14.
    EXPECT_EQ(quint8(bytes[13]), 130);
    EXPECT_EQ(quint8(bytes[14]), 127);
}

TEST(CToneCarpet, DamagedOrCancelledReadsKeepTheCarpet)
{
    CToneCarpet stereo = toneCarpetExample(2);
    const QByteArray good = toneCarpetWrite(stereo);

    // Overwrites one 32-bit field in a copy of the good bytes and keeps the length. Offset 0 is
    // the channel count, 4 the sample count and 8 the point count of sample 0.
    auto withInt = [&](int offset, qint32 value) {
        QByteArray b = good;
        QByteArray v;
        QDataStream s(&v, QIODevice::WriteOnly);
        s.setByteOrder(QDataStream::LittleEndian);
        s << value;
        b.replace(offset, 4, v);
        return b;
    };
    struct Case { const char* what; QByteArray bytes; };
    // The truncated case loses only the end of the last 22-byte point. Everything before it reads
    // well, so it shows that nothing is taken over before the whole carpet has been read.
    const Case cases[] = {
        {"channel count 3", withInt(0, 3)},
        {"channel count 0", withInt(0, 0)},
        {"huge sample count", withInt(4, 0x7fffffff)},
        {"negative sample count", withInt(4, -1)},
        {"huge point count", withInt(8, 1000000)},
        {"truncated", good.left(good.size() - 5)},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases) {
        // The target is mono and the stream stereo, so even a partly adopted header would show in
        // the comparison.
        CToneCarpet kept = toneCarpetExample(1);
        bool result = false;
        EXPECT_NE(toneCarpetRead(kept, c.bytes, nullptr, &result), QDataStream::Ok) << c.what;
        // Damage does not count as a cancellation: serialize still returns true and only the
        // stream status tells of the error.
        EXPECT_TRUE(result) << c.what;
        toneCarpetExpectEqual(kept, toneCarpetExample(1));
    }

    CToneCarpet kept = toneCarpetExample(1);
    CancelAfterProt prot(1);
    // Starts as the opposite of the expected value, so the false must come from serialize.
    bool result = true;
    toneCarpetRead(kept, good, &prot, &result);
    EXPECT_FALSE(result);
    toneCarpetExpectEqual(kept, toneCarpetExample(1));

    CancelAfterProt writeProt(0);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    CSerializer ser(out, true, true);
    EXPECT_FALSE(stereo.serialize(ser, &writeProt));
    // Writing reports 0.0 first, and after the refusal there is no second report.
    EXPECT_EQ(writeProt.values, (std::vector<double>{0.0}));
}
