/*
 * Tests recognised tones and the per-voice result that holds them. A tone carries sample
 * positions, rhythm positions in whole notes and score positions on the notation grid;
 * calcRhythm() derives the second from the first, and calcScorePositions() the third from the
 * second. The lookups by sample and by rhythm are built separately by updateIndices(), which
 * therefore has to follow a change of the positions it indexes. Further tests cover the choice of
 * accidentals, the cached rhythm of onset segments, and the stored form with damaged input.
 */
#include "../RecordBytes.h"

#include "document/RecogResult.h"
#include "document/VoiceTable.h"
#include "music/RhythmRaster.h"
#include "recog/BeatTable.h"
#include "recog/OnsetValues2.h"
#include "analysis/ToneAreaData.h"

#include <gtest/gtest.h>

using namespace recordbytes;

namespace {

// 10 s at 100 samples per second; with the default tempo map a whole note
// lasts 2 s, so a quarter is 50 samples.
BeatTable recogResultTestBeats()
{
    BeatTable beats;
    beats.init(1000, 0.01, 3, RecogInstrSet());
    beats.calcTempoMap();
    return beats;
}

RecogTone recogResultTestTone(int pitch, int begin, int end)
{
    RecogTone tone;
    tone.pitch = pitch;
    tone.beginSample = begin;
    tone.endSample = end;
    return tone;
}

// Voice 0: C4 [0, 50), then E4 and G4 together [50, 100), F4 [100, 123),
// stored out of time order; voice 1: one tone of zero length.
RecogResult recogResultTestResult()
{
    RecogResult result;
    result.reset(2);
    result.tones[0] = { recogResultTestTone(64, 50, 100), recogResultTestTone(60, 0, 50),
                        recogResultTestTone(65, 100, 123), recogResultTestTone(67, 50, 100) };
    result.tones[1] = { recogResultTestTone(70, 30, 30) };
    // Voice -1 stands for all voices; the two flags select the sample index and the rhythm index.
    // No rhythm has been calculated yet, so only the first is built.
    result.updateIndices(-1, true, false);
    return result;
}

} // namespace

TEST(RecogTone, DefaultsAndConversions)
{
    const RecogTone tone;
    EXPECT_EQ(tone.beginSample, 0);
    EXPECT_EQ(tone.endSample, 1);
    EXPECT_EQ(tone.rhythmEnd, CFraction(1, 4));
    EXPECT_EQ(tone.quantBegin, tone.rhythmBegin);
    EXPECT_EQ(tone.quantEnd, tone.rhythmEnd);

    const BeatTable beats = recogResultTestBeats();
    RecogTone t;
    t.rhythmBegin = CFraction(1, 4);
    t.rhythmEnd = CFraction(1, 8); // maps before its beginning
    // 1/8 is sample 25, before the begin at 50, so the end is raised to one sample after the
    // begin.
    t.updateSamples(beats);
    EXPECT_EQ(t.beginSample, 50);
    EXPECT_EQ(t.endSample, 51);
    t.rhythmBegin = CFraction(100, 1); // after the last sample
    t.rhythmEnd = CFraction(101, 1);
    // 100 whole notes would be sample 20000. The begin is held at 999, the last sample, so that
    // the end at 1000 still lies after it.
    t.updateSamples(beats);
    EXPECT_EQ(t.beginSample, 999);
    EXPECT_EQ(t.endSample, 1000);

    // Never shorter than 1/48, never before 0.
    t.beginSample = 60;
    t.endSample = 61;
    // Samples 60 and 61 are 0.3 and 0.305 of a whole note. Both round to 1/4, so the end is pushed
    // 1/48 past the begin.
    t.updateRhythmT(beats, RhythmRaster(4, false), false);
    EXPECT_EQ(t.rhythmBegin, CFraction(1, 4));
    EXPECT_EQ(t.rhythmEnd, CFraction(1, 4) + CFraction(1, 48));
    t.beginSample = 0;
    t.endSample = 100;
    t.updateRhythmT(beats, RhythmRaster(4, false), false);
    EXPECT_EQ(t.rhythmBegin, CFraction(0, 1));
    EXPECT_EQ(t.rhythmEnd, CFraction(1, 2));
    // Keeping the closer values: 1/2 stays nearer to sample 90 (0.45) than
    // the raster point 1/2 is not, so only strictly closer values replace.
    t.rhythmEnd = CFraction(7, 16);
    t.endSample = 90;
    // Sample 90 is 0.45 of a whole note. The present 7/16 (0.4375) is 0.0125 away and the raster
    // point 1/2 is 0.05 away, so with true as the last argument 7/16 is kept.
    t.updateRhythmT(beats, RhythmRaster(4, false), true);
    EXPECT_EQ(t.rhythmEnd, CFraction(7, 16));
}

TEST(RecogTone, AlterFromOnsetSegments)
{
    OnsetValues2 onsets;
    OnsetSegmentData& seg = onsets.segData;
    seg.segCount = 2;
    seg.segStart = { 0, 60, 200 };
    seg.accidentals.assign(13, std::vector<std::vector<std::int8_t>>(12, std::vector<std::int8_t>(2, 1)));
    // The second index is the pitch class, 61 % 12 = 1, and the third the segment. Row 6 is the
    // one read with a default RecogResult. The two segments get opposite signs, so the result
    // tells which one was used.
    seg.accidentals[6][1] = { 1, -1 };
    RecogResult result;
    RecogTone tone = recogResultTestTone(61, 55, 80);
    tone.calcAlter(440.0, nullptr, &onsets, result, 5);
    EXPECT_EQ(tone.alter, -1); // boundary 60 is nearer than 0
    tone.beginSample = 20;
    tone.calcAlter(440.0, nullptr, &onsets, result, 5);
    EXPECT_EQ(tone.alter, 1);
    seg.segCount = 0;
    // Preset to -1, so the expected 1 must have been written by the call.
    tone.alter = -1;
    tone.calcAlter(440.0, nullptr, &onsets, result, 4);
    EXPECT_EQ(tone.alter, 1); // no segments
}

TEST(RecogTone, AlterFromToneAreasOfTheDetailLevel)
{
    ToneAreaData areas;
    areas.init(21, 108, 440.0, 1000);
    const int level = RecogParams().levelIndex(); // 2
    // The tone area tables count pitches from the lowest one, 21, so pitch 61 is row 40; the onset
    // table in the test above goes by pitch class.
    const int p = 61 - 21;
    areas.m_segCount[size_t(level)] = 3;
    areas.m_segBounds[size_t(level)] = { 0, 40, 100, 1000 };
    areas.m_areaStates[size_t(level)].assign(size_t(areas.m_numPitches), std::vector<ToneAreaData::AreaEntry>(3));
    areas.m_alterTable[size_t(level)].assign(
        13, std::vector<std::vector<std::int8_t>>(size_t(areas.m_numPitches), std::vector<std::int8_t>(3, 1)));
    auto& entries = areas.m_areaStates[size_t(level)][size_t(p)];
    entries[0] = { 0, 1 }; // an area begins at 0
    entries[1] = { 1, 1 }; // closing segment: skipped
    entries[2] = { 0, 0 }; // no value: skipped
    areas.m_alterTable[size_t(level)][6][size_t(p)] = { -1, 1, 1 };

    RecogResult result;
    RecogTone tone = recogResultTestTone(61, 90, 120);
    tone.calcAlter(440.0, &areas, nullptr, result, 3);
    EXPECT_EQ(tone.alter, -1); // segment 0, though 40 and 100 lie nearer

    // Now segments 0 and 2 both qualify. Measured from the tone's begin at 90 they are 90 and 10
    // samples away, and only segment 2 has -1 in the table.
    entries[2] = { 2, 1 };
    areas.m_alterTable[size_t(level)][6][size_t(p)] = { 1, 1, -1 };
    tone.alter = 1;
    tone.calcAlter(440.0, &areas, nullptr, result, 3);
    EXPECT_EQ(tone.alter, -1); // segment 2 at 100 is the nearest one that qualifies

    tone.pitch = 62; // no area qualifies
    tone.calcAlter(440.0, &areas, nullptr, result, 3);
    EXPECT_EQ(tone.alter, 1);
}

TEST(RecogResult, ResetAndQueries)
{
    RecogResult result;
    EXPECT_EQ(result.tones.size(), 1);
    EXPECT_EQ(result.quant.raster, 8);
    EXPECT_EQ(result.quant.minChordTimeMs, 0);
    result.reset(3);
    EXPECT_EQ(result.scoreDiffers, QVector<bool>(3, false));
    EXPECT_EQ(result.sampleIndex.size(), 3);
    EXPECT_FALSE(result.hasTones());

    result = recogResultTestResult();
    EXPECT_TRUE(result.hasTones());
    // Both pitch limits are included: 60 and 64 give 50 samples each, 65 gives 23, and 67 is left
    // out.
    EXPECT_EQ(result.toneSamplesInRange(0, 60, 65), 50 + 50 + 23);
    EXPECT_EQ(result.toneSamplesInRange(0, 66, 67), 50);

    // With one sharp, F sharp (66) belongs to the key, so it is the natural F (65) that needs a
    // sign.
    result.key = CMusicKey(1, false);
    EXPECT_FALSE(result.needsAccidental(66));
    EXPECT_TRUE(result.needsAccidental(65));
    EXPECT_FALSE(result.needsAccidental(67));
}

TEST(RecogResult, ToneIndicesBySample)
{
    const RecogResult result = recogResultTestResult();
    EXPECT_EQ(result.orderByBegin.at(0).first(), 1);
    EXPECT_EQ(result.orderByBegin.at(0).last(), 2);
    const IntervalIndex<int>& index = result.sampleIndex.at(0);
    // Bucket i covers breakpoint i up to, but not including, breakpoint i + 1. The last bucket
    // starts at the final end, 123, and is empty.
    EXPECT_EQ(index.breakpoints, std::vector<int>({ 0, 50, 100, 123 }));
    ASSERT_EQ(index.buckets.size(), 4u);
    EXPECT_EQ(index.buckets[0], std::vector<int>({ 1 }));
    std::vector<int> chord = index.buckets[1];
    // Sorted first so that the check does not depend on the order of tones inside a bucket.
    std::sort(chord.begin(), chord.end());
    EXPECT_EQ(chord, std::vector<int>({ 0, 3 })); // same samples, same bucket
    EXPECT_EQ(index.buckets[2], std::vector<int>({ 2 }));
    EXPECT_TRUE(index.buckets[3].empty());
    EXPECT_EQ(result.tonesAtSample(0, 75)->size(), 2u);
    // Before the first breakpoint there is no bucket, so callers must be ready for a null pointer.
    EXPECT_EQ(result.tonesAtSample(0, -1), nullptr);

    // A tone of zero length is listed in no bucket.
    const IntervalIndex<int>& zero = result.sampleIndex.at(1);
    for (const std::vector<int>& bucket : zero.buckets)
        EXPECT_TRUE(bucket.empty());
}

TEST(RecogResult, RhythmAndScorePositions)
{
    const BeatTable beats = recogResultTestBeats();
    VoiceTable voices;
    voices.setDefaultLayout(0, 2);
    RecogResult result = recogResultTestResult();
    result.calcRhythm(-1, nullptr, beats, voices, 3, false);
    // Has to come after calcRhythm(), since the rhythm index is built from the positions
    // calculated there.
    result.updateIndices(-1, false, true);
    const QVector<RecogTone>& tones = result.tones.at(0);
    EXPECT_EQ(tones.at(1).rhythmBegin, CFraction(0, 1));
    EXPECT_EQ(tones.at(1).rhythmEnd, CFraction(1, 4));
    EXPECT_EQ(tones.at(0).rhythmBegin, CFraction(1, 4));
    EXPECT_EQ(tones.at(3).rhythmBegin, CFraction(1, 4));
    EXPECT_EQ(tones.at(0).rhythmEnd, CFraction(1, 2));
    EXPECT_EQ(tones.at(2).rhythmBegin, CFraction(1, 2));
    EXPECT_EQ(result.orderByRhythm.at(0).first(), 1);
    // 0.3 lies in the slot from 1/4 to 1/2, where tones 0 and 3 sound together.
    EXPECT_EQ(result.tonesAtRhythm(0, 0.3)->size(), 2u);

    // Rhythm positions on the score grid: score positions equal them.
    result.calcScorePositions(-1, beats);
    for (const RecogTone& tone : tones) {
        EXPECT_EQ(tone.quantBegin, tone.rhythmBegin);
        EXPECT_EQ(tone.quantEnd, tone.rhythmEnd);
    }
    EXPECT_FALSE(result.differsFromScore());
    EXPECT_TRUE(result.tonesDifferingFromScore().isEmpty());

    // An accompaniment voice keeps its rhythm positions.
    voices.voiceValues()[1].type = VoiceValues::Acc;
    result.tones[1] = { recogResultTestTone(70, 0, 10) };
    result.tones[1][0].rhythmBegin = CFraction(1, 100);
    result.tones[1][0].rhythmEnd = CFraction(1, 2);
    result.updateIndices(1, true, true);
    result.calcRhythm(1, nullptr, beats, voices, 3, false);
    // The tone begins at sample 0, which would map to 0, so 1/100 shows that nothing was
    // recalculated.
    EXPECT_EQ(result.tones[1][0].rhythmBegin, CFraction(1, 100));

    // A position off the score grid makes the voice differ.
    result.calcScorePositions(1, beats);
    EXPECT_TRUE(result.differsFromScore());
    EXPECT_EQ(result.tonesDifferingFromScore(), QVector<RecogSelTone>({ RecogSelTone(1, 0) }));
    EXPECT_EQ(result.scoreDiffers, QVector<bool>({ false, true }));

    // A voice added after the flags were made: the single voice's run adds the
    // missing flags instead of writing past their end.
    result.tones.append({ recogResultTestTone(72, 0, 10) });
    result.tones[2][0].rhythmBegin = CFraction(1, 100);
    result.tones[2][0].rhythmEnd = CFraction(1, 2);
    result.updateIndices(-1, true, true);
    // updateIndices() adds no flags, so there are two flags for three voices when the next call
    // writes the third.
    ASSERT_EQ(result.scoreDiffers.size(), 2);
    result.calcScorePositions(2, beats);
    EXPECT_EQ(result.scoreDiffers, QVector<bool>({ false, true, true }));
}

TEST(RecogResult, NeuralMethodsStartTonesOnSegments)
{
    const BeatTable beats = recogResultTestBeats();
    VoiceTable voices;
    RecogResult result;
    result.tones[0] = { recogResultTestTone(60, 0, 40), recogResultTestTone(62, 46, 90) };
    result.updateIndices(0, true, false);
    OnsetValues2 onsets;
    onsets.segData.segCount = 3;
    onsets.segData.segStart = { 0, 46, 100, 1000 };

    // Sample 46 is the start of segment 1, so the second tone takes over exactly that segment's
    // rhythm position.
    result.calcRhythm(0, &onsets, beats, voices, 5, false);
    EXPECT_TRUE(result.segmentRhythmValid);
    ASSERT_EQ(result.segmentRhythm.size(), 3);
    EXPECT_EQ(result.tones[0][1].rhythmBegin, result.segmentRhythm.at(1));

    // The cache stays until it is invalidated.
    result.segmentRhythm[1] = CFraction(3, 8);
    result.calcRhythm(0, &onsets, beats, voices, 5, false);
    EXPECT_EQ(result.segmentRhythm.at(1), CFraction(3, 8));
    result.invalidateSegmentRhythm();
    result.calcSegmentRhythm(onsets, beats);
    EXPECT_NE(result.segmentRhythm.at(1), CFraction(3, 8));
}

TEST(RecogResult, StoredFormRoundTripAndDamage)
{
    const BeatTable beats = recogResultTestBeats();
    VoiceTable voices;
    voices.setDefaultLayout(0, 2);
    RecogResult result = recogResultTestResult();
    result.key = CMusicKey(-2, true);
    result.params.sharpness = 30;
    result.tones[0][2].alter = -1;
    result.tones[0][2].velocity = 90;
    result.calcRhythm(-1, nullptr, beats, voices, 3, false);
    result.updateIndices(-1, false, true);
    result.calcScorePositions(-1, beats);
    result.tones[0][2].quantEnd = CFraction(5, 8);
    result.scoreDiffers[0] = true;

    const QByteArray bytes = store([&](CSerializer& s) { result.serialize(s); });
    RecogResult loaded;
    // Preset so that the load has to clear it.
    loaded.segmentRhythmValid = true;
    EXPECT_TRUE(load(bytes, [&](CSerializer& s) { loaded.serialize(s); }));
    EXPECT_EQ(loaded.tones, result.tones);
    EXPECT_EQ(loaded.key, result.key);
    EXPECT_EQ(loaded.params, result.params);
    EXPECT_EQ(loaded.scoreDiffers, result.scoreDiffers);
    EXPECT_FALSE(loaded.segmentRhythmValid);
    for (int v = 0; v < 2; ++v) {
        for (int i = 0; i < result.tones[v].size(); ++i) {
            // Compared on their own, so the test does not rely on RecogTone's equality covering
            // the score positions.
            EXPECT_EQ(loaded.tones[v][i].quantBegin, result.tones[v][i].quantBegin);
            EXPECT_EQ(loaded.tones[v][i].quantEnd, result.tones[v][i].quantEnd);
        }
        EXPECT_EQ(loaded.sampleIndex[v].breakpoints, result.sampleIndex[v].breakpoints);
        EXPECT_EQ(loaded.rhythmIndex[v].breakpoints, result.rhythmIndex[v].breakpoints);
        EXPECT_EQ(loaded.orderByRhythm[v], result.orderByRhythm[v]);
    }

    EXPECT_THROW(load(i32(2) + bytes.mid(4), [&](CSerializer& s) { loaded.serialize(s); }), WrongVersionException);
    // The first tone's byte version sits after the version, the parameters,
    // the key, the quantisation and the two counts.
    const int paramBytes = store([&](CSerializer& s) { result.params.serialize(s); }).size();
    const int keyBytes = store([&](CSerializer& s) { result.key.serialize(s); }).size();
    const int quantBytes = store([&](CSerializer& s) { result.quant.serialize(s); }).size();
    // The 4 is the version, the 8 the voice count and the tone count of voice 0. The sizes between
    // are measured by storing each part alone, so the offset follows when their layout changes.
    const int firstTone = 4 + paramBytes + keyBytes + quantBytes + 8;
    QByteArray newerTone = bytes;
    newerTone[firstTone] = char(2);
    EXPECT_THROW(load(newerTone, [&](CSerializer& s) { loaded.serialize(s); }), WrongVersionException);

    // Taken after the two loads that throw, so the comparison at the end covers the three loads
    // that return false.
    const RecogResult before = loaded;
    QByteArray hugeCount = bytes;
    // Replaces the tone count of voice 0, which sits directly before its first tone.
    hugeCount.replace(firstTone - 4, 4, i32(0x7fffffff));
    EXPECT_FALSE(load(hugeCount, [&](CSerializer& s) { loaded.serialize(s); }));
    QByteArray zeroDenominator = bytes;
    // 17 bytes into the tone record: the leading 1 is its version byte, the closing 4 the
    // numerator in front of this denominator.
    zeroDenominator.replace(firstTone + 1 + 2 + 1 + 1 + 8 + 4, 4, i32(0));
    EXPECT_FALSE(load(zeroDenominator, [&](CSerializer& s) { loaded.serialize(s); }));
    EXPECT_FALSE(load(bytes.left(bytes.size() - 1), [&](CSerializer& s) { loaded.serialize(s); }));
    EXPECT_EQ(loaded.tones, before.tones);
}
