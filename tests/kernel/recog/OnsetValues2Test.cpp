/*
 * Checks the activation record OnsetValues2: how probabilities become bytes, how range sums read
 * them back, and how the whole record is stored and restored. A shared helper fills a record with
 * hand-picked rows, addressed by layer, slot and pitch index, and builds the cumulative rows
 * before sums are taken. The storage tests send a record through the stream helpers, compare it
 * with hand-written bytes, or damage single fields at known offsets. The remaining tests cover
 * segment data, the comparison of parameters and filterVector.
 */
#include "recog/OnsetValues2.h"

#include "analysis/CFilterKernel.h"

#include "SerializerTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../FatalTest.h"

namespace {

// A small record: 3 instruments (+1 slot), pitches 60..63, 8 samples.
void OnsetValues2Test_fill(OnsetValues2& v)
{
    v.init(RecogInstrSet(), 60, 63, 440.0, 8);
    v.onsetRow(0, 0, 1) = {0, 0, 0, 7, 0, 254, 254, 0};
    v.onRow(0, 0, 1) = {10, 20, 30, 40, 50, 60, 70, 80};
    v.onsetRow(1, 3, 2) = {1, 0, 0, 0, 0, 0, 0, 2};
    v.intensity = {0.5f, 1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f};
    v.intensityMax = 7.f;
    // Runs last, so that the cumulative rows are built from the values assigned above.
    v.calcCumSums();
}

} // namespace

TEST(OnsetValues2, ActivationByteCode)
{
    EXPECT_EQ(OnsetValues2::encodeActivation(0.15), 0);
    EXPECT_EQ(OnsetValues2::encodeActivation(-3.0), 0);
    // The bytes cover 0.15 to 1.15 in 254 steps: (0.5 - 0.15) * 254 = 88.9, rounded to 89. Values
    // outside are clamped to 0 or 254.
    EXPECT_EQ(OnsetValues2::encodeActivation(0.5), 89);
    EXPECT_EQ(OnsetValues2::encodeActivation(1.15), 254);
    EXPECT_EQ(OnsetValues2::encodeActivation(4.0), 254);
    // The two decoders differ by the offset: summedValue is byte / 254, so that byte 0 adds
    // nothing to a sum, while detectionValue adds the 0.15 again.
    EXPECT_DOUBLE_EQ(OnsetValues2::summedValue(254), 1.0);
    EXPECT_DOUBLE_EQ(OnsetValues2::detectionValue(254), 1.15);
    EXPECT_DOUBLE_EQ(OnsetValues2::summedValue(0), 0.0);
    EXPECT_DOUBLE_EQ(OnsetValues2::summedValue(127), 0.5);
}

TEST(OnsetValues2, InitState)
{
    OnsetValues2 v;
    EXPECT_EQ(v.instrCount, 3);
    EXPECT_EQ(v.pitchCount, 88);
    EXPECT_EQ(v.sampleCount, 0);
    v.init(RecogInstrSet(2, true, 7), 21, 108, 442.0, 10);
    EXPECT_EQ(v.intensity, std::vector<float>(10, 1.0f));
    EXPECT_FLOAT_EQ(v.intensityMax, 1.0f);
    EXPECT_EQ(v.onsetProb.size(), 2u);
    EXPECT_EQ(v.onsetProb[1].size(), 4u);
    EXPECT_EQ(v.onsetProb[1][3].size(), 88u);
    // Cumulative rows hold one entry more than there are samples, so a range sum can be the
    // difference of two entries.
    EXPECT_EQ(v.onCum[0][0][0].size(), 11u);
    EXPECT_EQ(v.segData.segCount, 0);
    EXPECT_EQ(v.segData.segStart, std::vector<std::int32_t>{0});
    EXPECT_EQ(v.segData.states.size(), 3u);
    EXPECT_EQ(v.segData.states[0].size(), 88u);
    EXPECT_EQ(v.segData.accidentals.size(), 13u);
    EXPECT_EQ(v.segParams.stdPitch, 442.0);
    EXPECT_EQ(v.segParams.instrSet, RecogInstrSet(2, true, 7));
}

TEST(OnsetValues2, RangeSumsAndPitchShift)
{
    OnsetValues2 v;
    OnsetValues2Test_fill(v);
    const double step = OnsetValues2::summedValue(10);
    // The end is exclusive: 0 to 8 takes in all eight samples, 360 / 254 = 1.417. The intensities,
    // which differ from sample to sample, do not weight the sum.
    EXPECT_NEAR(v.onSum(0, 0, 1, 0, 440.0, 8), (10 + 20 + 30 + 40 + 50 + 60 + 70 + 80) * step / 10.0, 1e-5);
    // A negative end means the single sample at from.
    EXPECT_NEAR(v.onSum(0, 0, 1, 2, 440.0, -1), OnsetValues2::summedValue(30), 1e-6);
    // Samples 3, 4 and 5 hold 7, 0 and 254; sample 6, also 254, is already outside.
    EXPECT_NEAR(v.onsetSum(0, 0, 1, 3, 440.0, 6), OnsetValues2::summedValue(7) + 1.0, 1e-6);
    // 6 % above: one semitone up, so pitch index 0 reads row 1.
    EXPECT_NEAR(v.onSum(0, 0, 0, 2, 440.0 * 1.06, -1), OnsetValues2::summedValue(30), 1e-6);
    // 2 % above: no shift.
    EXPECT_FLOAT_EQ(v.onSum(0, 0, 0, 2, 440.0 * 1.02, -1), 0.0f);
    // Shifted out of the range.
    EXPECT_FLOAT_EQ(v.onSum(0, 0, 3, 0, 440.0 * 1.06, 8), 0.0f);
}

TEST(OnsetValues2, CombinedSegmentStateAndInstruments)
{
    OnsetSegmentData d;
    d.reset(3, 1);
    d.segCount = 1;
    d.segStart = {0, 10};
    for (auto& slot : d.states)
        slot[0].resize(1);
    d.states[0][0][0] = {1, 0.4f};
    d.states[1][0][0] = {2, 0.9f};
    // Combining takes the lowest state and, independently of it, the highest value: (1, 0.4) and
    // (2, 0.9) give (1, 0.9), a pair that neither instrument holds.
    OnsetSegEntry e = d.combinedSegmentState({0, 1}, 0, 0);
    EXPECT_EQ(e.state, 1);
    EXPECT_FLOAT_EQ(e.value, 0.9f);
    d.states[2][0][0] = {0, 0.1f};
    e = d.combinedSegmentState({0, 1, 2}, 0, 0);
    EXPECT_EQ(e.state, 0);
    EXPECT_FLOAT_EQ(e.value, 0.9f);
    e = d.combinedSegmentState({}, 0, 0);
    EXPECT_EQ(e.state, 2);
    EXPECT_FLOAT_EQ(e.value, 0.0f);
    // The 7 must vanish, since the list is replaced and not appended to. Slot 1 is in state 2 and
    // is left out; slots 0 and 2 have states 1 and 0.
    std::vector<int> instr{7};
    d.instrumentsAt(0, 0, instr);
    EXPECT_EQ(instr, (std::vector<int>{0, 2}));
}

TEST(OnsetValues2, ParamsCompareAsWhole)
{
    OnsetSegmentParams a, b;
    EXPECT_FALSE(a != b);
    b.instrSet.mask = 3;
    EXPECT_TRUE(a != b);
    b = a;
    b.sensitivity2 = std::nan("");
    EXPECT_TRUE(a != b);
    a.sensitivity2 = b.sensitivity2;
    EXPECT_TRUE(a != b); // NaN differs from itself
}

TEST(OnsetValues2, ZeroRunForm)
{
    OnsetValues2 v;
    v.init(RecogInstrSet(), 60, 60, 440.0, 5);
    v.onsetRow(0, 0, 0) = {0, 0, 0, 7, 0};
    const QByteArray bytes = recogtest::writeRecord(v);
    // Header: version, instrCount, min, max, count, stdPitch, samples,
    // intensity (count + 5 floats), intensityMax.
    const int header = 4 * 5 + 8 + 4 + 4 + 5 * 4 + 4;
    // Onset row of slot 0 layer 0: byte 0, run 3, byte 7, byte 0, run 1.
    const QByteArray row = bytes.mid(header, 11);
    // A run of zeros becomes a zero byte and an int32 length, even a run of one, while other bytes
    // stand for themselves: 1 + 4 + 1 + 1 + 4 = 11 bytes.
    const QByteArray expected = recogtest::rawBytes([](QDataStream& out) {
        out << quint8(0) << qint32(3) << quint8(7) << quint8(0) << qint32(1);
    });
    EXPECT_EQ(row, expected);
    // The all-zero on row that follows: one zero byte and the run 5.
    const QByteArray zeros =
        recogtest::rawBytes([](QDataStream& out) { out << quint8(0) << qint32(5); });
    EXPECT_EQ(bytes.mid(header + 11, 5), zeros);
}

TEST(OnsetValues2, RoundTrip)
{
    OnsetValues2 v;
    OnsetValues2Test_fill(v);
    v.segParams.sensitivity = 0.7;
    v.segParams.sensitivity2 = 0.2;
    v.segParams.resolution = 0.9;
    v.segParams.assignInstr = false;
    v.segParams.instrSet = RecogInstrSet(2, true, 5);
    v.segParams.m_bCalcIntens = true;
    const QByteArray bytes = recogtest::writeRecord(v);
    OnsetValues2 r;
    ASSERT_TRUE(recogtest::readRecord(r, bytes));
    EXPECT_EQ(r.minPitch, 60);
    EXPECT_EQ(r.pitchCount, 4);
    EXPECT_EQ(r.sampleCount, 8);
    EXPECT_EQ(r.intensity, v.intensity);
    EXPECT_EQ(r.onsetProb, v.onsetProb);
    EXPECT_EQ(r.onProb, v.onProb);
    // The cumulative rows must match too, so a record that was read needs no further calcCumSums
    // call.
    EXPECT_EQ(r.onCum, v.onCum);
    OnsetSegmentParams expected = v.segParams;
    expected.m_bCalcIntens = false; // not stored
    EXPECT_FALSE(r.segParams != expected);
}

TEST(OnsetValues2, ReadsVersionOneAndOldParameters)
{
    const QByteArray bytes = recogtest::rawBytes([](QDataStream& out) {
        out.setFloatingPointPrecision(QDataStream::DoublePrecision);
        // Version 1 has no instrument count: the pitch range follows the version directly, and the
        // reader ends up with 3 instruments.
        out << qint32(1) << qint32(60) << qint32(60) << qint32(1) << 441.0 << qint32(2);
        out << qint32(2);
        // QDataStream writes a float in the precision set on the stream; without this switch each
        // one would take 8 bytes.
        out.setFloatingPointPrecision(QDataStream::SinglePrecision);
        out << 1.0f << 2.0f << 2.0f;
        // layer 0 only: 4 slots x 1 pitch, onset row then on row
        for (int slot = 0; slot < 4; ++slot) {
            out << quint8(slot + 1) << quint8(9);
            out << quint8(0) << qint32(2);
        }
        out.setFloatingPointPrecision(QDataStream::DoublePrecision);
        out << qint32(1) << 445.0;
    });
    OnsetValues2 v;
    ASSERT_TRUE(recogtest::readRecord(v, bytes));
    EXPECT_EQ(v.instrCount, 3);
    // One layer is stored, and the reader gives its rows to the second layer as well.
    EXPECT_EQ(v.onsetProb[1], v.onsetProb[0]);
    EXPECT_EQ(v.onsetProb[0][2][0], (std::vector<std::uint8_t>{3, 9}));
    // The parameter block has its own version and pitch, so 445 replaces the 441 of the header.
    // The block ends after the pitch, and the values checked below are filled in by the reader.
    EXPECT_EQ(v.segParams.stdPitch, 445.0);
    EXPECT_EQ(v.segParams.sensitivity, 0.5);
    EXPECT_FALSE(v.segParams.assignInstr);
    EXPECT_EQ(v.segParams.instrSet, RecogInstrSet());
}

TEST(OnsetValues2, RefusesNewerVersions)
{
    OnsetValues2 v;
    EXPECT_THROW(recogtest::readRecord(v, recogtest::rawBytes([](QDataStream& out) { out << qint32(4); })),
                 WrongVersionException);
    OnsetValues2 w;
    w.init(RecogInstrSet(), 60, 60, 440.0, 1);
    QByteArray bytes = recogtest::writeRecord(w);
    // The parameter version sits after the single activation rows.
    const int paramPos = bytes.size() - (4 + 8 + 13 + 8 + 8 + 8 + 1);
    // Patches the lowest byte of a little-endian int32, whose upper bytes are zero for a small
    // version number.
    bytes[paramPos] = 5;
    OnsetValues2 r;
    EXPECT_THROW(recogtest::readRecord(r, bytes), WrongVersionException);
}

TEST(OnsetValues2, RefusesDamagedRecordsAndKeepsItself)
{
    OnsetValues2 good;
    OnsetValues2Test_fill(good);
    const QByteArray base = recogtest::writeRecord(good);
    struct Case { const char* what; int pos; qint32 value; };
    // Byte offsets: version 0, instrCount 4, min 8, max 12, count 16, std 20,
    // samples 28, intensity count 32.
    const Case cases[] = {
        {"instrument count", 4, 2},
        {"pitch count", 16, 9},
        {"intensity count", 32, 7},
        {"zero run", 32 + 4 + 8 * 4 + 4 + 1, 50}, // run length of the first zero byte
    };
    // Each value contradicts the rest of the record: 2 instruments against 3, 9 pitches against
    // the range 60 to 63, 7 intensities against 8 samples, and a run of 50 zeros in a row of 8.
    for (const Case& c : cases) {
        QByteArray bytes = base;
        recogtest::patchInt32(bytes, c.pos, c.value);
        OnsetValues2 r;
        OnsetValues2Test_fill(r);
        // The stored record has 0.5 here, so a 42 found afterwards shows that the failed read did
        // not overwrite the field.
        r.intensity[0] = 42.0f;
        EXPECT_FALSE(recogtest::readRecord(r, bytes)) << c.what;
        EXPECT_EQ(r.intensity[0], 42.0f) << c.what;
        EXPECT_EQ(r.pitchCount, 4) << c.what;
    }
}

TEST(OnsetValues2, FilterVector)
{
    CFilterKernel k(3, CFilterKernel::Rectangular, 0.0);
    std::vector<float> f{0, 3, 0};
    filterVector(k, f, false);
    // At the ends the kernel sticks out and the remaining weights are rescaled: (0 + 3) / 2 = 1.5.
    // The middle is (0 + 3 + 0) / 3 = 1.
    EXPECT_EQ(f, (std::vector<float>{1.5f, 1.f, 1.5f}));
    std::vector<double> d{0, 3, 0};
    filterVector(k, d, true);
    // With the flag set the centre value is left out: the ends see just the 3, the middle sees two
    // zeros. A single element has no neighbours and becomes 0.
    EXPECT_EQ(d, (std::vector<double>{3, 0, 3}));
    std::vector<double> single{5};
    filterVector(k, single, true);
    EXPECT_EQ(single, std::vector<double>{0});
}

TEST(OnsetValues2Death, EvenKernelIsFatal)
{
    CFilterKernel k(4, CFilterKernel::Rectangular, 0.0);
    std::vector<float> f{1, 2, 3};
    EXPECT_FATAL(filterVector(k, f, false), "filterVector - Invalid window size: must be odd");
}
