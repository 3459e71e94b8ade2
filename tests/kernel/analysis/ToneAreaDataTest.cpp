#include "analysis/ToneAreaData.h"

#include "../recog/SerializerTestUtil.h"

#include <gtest/gtest.h>

namespace {

// A hand-filled record: pitches 60..71, 100 samples, level 2 with three
// segments. Pitch index 1 (C#) has an area from segment 0 to 1 of class 0,
// pitch index 4 (E) an area of classes 1 and 2 in segment 1 closed in
// segment 2, and the D and A (indices 2 and 9) sound throughout, which
// speaks for C sharp in C major.
void ToneAreaDataTest_fill(ToneAreaData& d)
{
    d.init(60, 71, 440.0, 100);
    const int L = 2;
    d.m_segCount[L] = 3;
    d.m_segBounds[L] = {0, 30, 60, 100};
    for (int p = 0; p < d.m_numPitches; ++p) {
        d.m_areaStates[L][size_t(p)].assign(3, ToneAreaData::AreaEntry{});
        d.m_areaEnergy[L][size_t(p)].assign(3, 0.0f);
    }
    d.m_areaStates[L][1] = {{0, 1}, {2, 1}, {2, 0}};
    d.m_areaEnergy[L][1] = {1.0f, 0.5f, 0.0f};
    d.m_areaStates[L][4] = {{2, 0}, {0, 6}, {1, 6}};
    d.m_areaEnergy[L][4] = {0.0f, 2.0f, 9.0f};
    for (int p : {2, 9}) {
        d.m_areaStates[L][size_t(p)] = {{0, 1}, {2, 1}, {2, 1}};
        d.m_areaEnergy[L][size_t(p)] = {3.0f, 3.0f, 3.0f};
    }
    for (int i = 0; i < 100; ++i) {
        d.m_ampl[size_t(i)] = float(i);
        d.m_amplBase[size_t(i)] = 0.5f;
        d.m_areaAmpl[size_t(i)] = float(i % 7);
    }
    d.m_fullAmpl = 0.75;
    d.m_areaAmplMax = 6.0f;
    for (int p = 0; p < d.m_numPitches; ++p)
        for (int t = 1; t <= 100; ++t)
            d.m_cumBackgr[size_t(p)][size_t(t)] = float(t * (p + 1));
    d.m_peakPos[3][10] = 7;
    d.m_peakAmpl[3][10] = 0.25f;
    d.calcInstrEnergySums(L);
    d.calcAlterations(L);
}

} // namespace

TEST(ToneAreaData, InitSizes)
{
    ToneAreaData d;
    EXPECT_EQ(d.numPitches(), 88);
    d.init(40, 49, 442.0, 20);
    EXPECT_EQ(d.numPitches(), 10);
    EXPECT_EQ(d.m_cumBackgr.size(), 10u);
    EXPECT_EQ(d.m_cumBackgr[0].size(), 21u);
    EXPECT_EQ(d.m_peakPos[9][19], 5);
    EXPECT_FLOAT_EQ(d.amplBase(3), 0.0001f);
    for (int l = 0; l < ToneAreaData::levelCount; ++l) {
        EXPECT_EQ(d.summaryValue(l), 0);
        EXPECT_EQ(d.rowVector(l), std::vector<std::int32_t>{0});
    }
    EXPECT_EQ(d.m_instrEnergySums[4][2].size(), 11u);
    EXPECT_EQ(d.m_alterTable[4].size(), 13u);
}

TEST(ToneAreaData, LookupsWithPitchShift)
{
    ToneAreaData d;
    ToneAreaDataTest_fill(d);
    EXPECT_FLOAT_EQ(d.backgrSum(2, 10, 20, 440.0), 10.0f * 3);
    EXPECT_FLOAT_EQ(d.backgrSum(2, 10, -1, 440.0), 3.0f);
    // 2 % higher: no shift; 6 % higher: pitch index 2 reads row 3.
    EXPECT_FLOAT_EQ(d.backgrSum(2, 10, 20, 440.0 * 1.02), 30.0f);
    EXPECT_FLOAT_EQ(d.backgrSum(2, 10, 20, 440.0 * 1.06), 40.0f);
    EXPECT_FLOAT_EQ(d.backgrSum(11, 10, 20, 440.0 * 1.06), 0.0f);
    EXPECT_FLOAT_EQ(d.peakAmplAt(2, 10, 440.0 * 1.06), 0.25f);
    EXPECT_EQ(d.peakPosAt(2, 10, 440.0 * 1.06), 7);
    EXPECT_EQ(d.peakPosAt(-3, 10, 440.0), 5);
    EXPECT_FLOAT_EQ(d.peakAmplAt(12, 10, 440.0), 0.0f);
    const ToneAreaData::AreaEntry& outside = d.entryAt(2, 40, 0, 440.0);
    EXPECT_EQ(outside.state, 2);
    EXPECT_EQ(outside.instrMask, 0);
    EXPECT_EQ(d.entryAt(2, 1, 0, 440.0).state, 0);
    EXPECT_EQ(d.entryAt(2, 0, 0, 440.0 * 1.06).state, 0); // C reads C# a semitone higher
    EXPECT_EQ(d.keyEntryAt(2, 0, 30, 0, 440.0), 1);
}

TEST(ToneAreaData, EnergySums)
{
    ToneAreaData d;
    ToneAreaDataTest_fill(d);
    // Class 0 holds C# (1.0, 0.5) and D, A (3 each segment).
    EXPECT_FLOAT_EQ(d.pitchEnergy(2, {0}, 1, 0, 1, 440.0), 1.5f);
    // The E area's energy is split between classes 1 and 2; its closing
    // segment adds nothing.
    EXPECT_FLOAT_EQ(d.pitchEnergy(2, {1}, 4, 0, 2, 440.0), 1.0f);
    EXPECT_FLOAT_EQ(d.pitchEnergy(2, {1, 2}, 4, 0, 2, 440.0), 2.0f);
    EXPECT_FLOAT_EQ(d.energyBelow(2, {0}, 3, 0, 0, 440.0), 1.0f + 3.0f);
    // A bound above the range is clamped: all pitches.
    EXPECT_FLOAT_EQ(d.instrEnergy(2, 0, 50, 0, 440.0), 1.0f + 6.0f);
    EXPECT_FLOAT_EQ(d.instrEnergy(2, 0, -5, 0, 440.0), 0.0f);
}

TEST(ToneAreaData, SegmentsWithOnsets)
{
    ToneAreaData d;
    ToneAreaDataTest_fill(d);
    std::vector<int> out{99};
    d.segmentsWithOnsets(2, {1}, 0, 11, 440.0, out);
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3}));
    d.segmentsWithOnsets(2, {0}, 3, 8, 440.0, out);
    EXPECT_EQ(out, std::vector<int>{3}); // always ends with the segment count
    d.segmentsWithOnsets(2, {0}, 0, 11, 440.0, out);
    EXPECT_EQ(out, (std::vector<int>{0, 3}));
}

TEST(ToneAreaData, AlterationsFollowTheContext)
{
    ToneAreaData d;
    ToneAreaDataTest_fill(d);
    // C# with D and A around it: sharp in C major, all segments of the area.
    EXPECT_EQ(d.keyEntryAt(2, 0, 1, 0, 440.0), 1);
    EXPECT_EQ(d.keyEntryAt(2, 0, 1, 1, 440.0), 1);
    // In D flat major (-5) C#/Db is diatonic: nothing written (1).
    EXPECT_EQ(d.keyEntryAt(2, -5, 1, 0, 440.0), 1);
    // In F major (-1) C#/Db is the raised fifth or lowered sixth; D and A
    // (sixth and third degrees) speak for the raised fifth.
    EXPECT_EQ(d.keyEntryAt(2, -1, 1, 0, 440.0), 1);
    for (int k = 0; k < 13; ++k)
        for (int s = 0; s < 3; ++s)
            EXPECT_TRUE(d.m_alterTable[2][size_t(k)][2][size_t(s)] == 1 ||
                        d.m_alterTable[2][size_t(k)][2][size_t(s)] == -1);
}

TEST(ToneAreaData, RoundTripRebuildsDerivedTables)
{
    ToneAreaData d;
    ToneAreaDataTest_fill(d);
    const QByteArray bytes = recogtest::writeRecord(d);
    ToneAreaData r;
    ASSERT_TRUE(recogtest::readRecord(r, bytes));
    EXPECT_EQ(r.numSamples(), 100);
    EXPECT_EQ(r.m_ampl, d.m_ampl);
    EXPECT_EQ(r.m_areaAmpl, d.m_areaAmpl);
    EXPECT_DOUBLE_EQ(r.fullAmpl(), 0.75);
    EXPECT_EQ(r.m_segBounds, d.m_segBounds);
    EXPECT_EQ(r.m_areaEnergy, d.m_areaEnergy);
    EXPECT_EQ(r.m_instrEnergySums, d.m_instrEnergySums);
    EXPECT_EQ(r.m_alterTable, d.m_alterTable);
    EXPECT_EQ(r.entryAt(2, 4, 2, 440.0).state, 1);
    EXPECT_EQ(r.entryAt(2, 4, 2, 440.0).instrMask, 6);
    // Background and peaks are not stored.
    EXPECT_FLOAT_EQ(r.backgrSum(2, 0, 100, 440.0), 0.0f);
    EXPECT_EQ(r.peakPosAt(3, 10, 440.0), 5);
}

TEST(ToneAreaData, ClosingEntryStoredAsByte25)
{
    ToneAreaData d;
    d.init(60, 60, 440.0, 4);
    d.m_segCount[0] = 1;
    d.m_segBounds[0] = {0, 4};
    d.m_areaStates[0][0] = {{1, 6}};
    d.m_areaEnergy[0][0] = {0.0f};
    const QByteArray bytes = recogtest::writeRecord(d);
    // version, min, max, count, std, samples, full, 4 vectors of 4 floats,
    // max, segCount (count + 5), segBounds (count, then per level count and
    // values), level count, pitch count, segment count, then the entry byte.
    const int pos = 4 * 4 + 8 + 4 + 8 + 4 * (4 + 16) + 4 + 4 * 6 + 4 + (4 + 8) + 4 * 8 + 4 + 4 + 4;
    EXPECT_EQ(quint8(bytes.at(pos)), 25);
}

TEST(ToneAreaData, RefusesNewerVersionAndDamagedRecords)
{
    ToneAreaData d;
    EXPECT_THROW(recogtest::readRecord(d, recogtest::rawBytes([](QDataStream& out) { out << qint32(2); })),
                 WrongVersionException);

    ToneAreaData good;
    ToneAreaDataTest_fill(good);
    const QByteArray base = recogtest::writeRecord(good);
    struct Case { const char* what; int pos; qint32 value; };
    const Case cases[] = {
        {"pitch count", 12, 13},
        {"sample count", 24, 101},
        {"ampl count", 36, 99},
        {"huge ampl count", 36, 0x7fffffff},
    };
    for (const Case& c : cases) {
        QByteArray bytes = base;
        recogtest::patchInt32(bytes, c.pos, c.value);
        ToneAreaData r;
        ToneAreaDataTest_fill(r);
        EXPECT_FALSE(recogtest::readRecord(r, bytes)) << c.what;
        EXPECT_EQ(r.numSamples(), 100) << c.what;
        EXPECT_EQ(r.summaryValue(2), 3) << c.what;
    }
    // Cut short: refused as well.
    ToneAreaData r;
    ToneAreaDataTest_fill(r);
    EXPECT_FALSE(recogtest::readRecord(r, base.left(base.size() - 3)));
    EXPECT_EQ(r.summaryValue(2), 3);
}
