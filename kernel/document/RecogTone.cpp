/*
 * Converts a recognised tone between sample positions and rhythm positions, chooses its accidental
 * and stores it. updateSamples and updateRhythmT run in opposite directions through the same beat
 * table, and each overwrites the pair the other one reads, so the caller must know which pair is
 * the valid one. calcAlter searches by beginSample, so the samples have to be current before it
 * runs.
 */
#include "document/RecogTone.h"

#include "analysis/PitchHelpers.h"
#include "analysis/ToneAreaData.h"
#include "document/RecogResult.h"
#include "music/RhythmRaster.h"
#include "recog/BeatTable.h"
#include "recog/OnsetValues2.h"
#include "serializer/CSerializer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

bool RecogTone::operator==(const RecogTone& other) const
{
    return pitch == other.pitch && velocity == other.velocity && alter == other.alter &&
           beginSample == other.beginSample && endSample == other.endSample && rhythmBegin == other.rhythmBegin &&
           rhythmEnd == other.rhythmEnd;
}

void RecogTone::updateSamples(const BeatTable& beats)
{
    const int n = std::max(1, int(beats.sampleCount));
    // Adding 0.5 before floor rounds to the nearest sample: a time of 1.237 at a tick length of
    // 0.01 gives 123.7 and so sample 124.
    const double b = std::floor(beats.rhythmTToTime(rhythmBegin.toDouble()) / beats.tickLength + 0.5);
    const double e = std::floor(beats.rhythmTToTime(rhythmEnd.toDouble()) / beats.tickLength + 0.5);
    // The upper limits are applied to the doubles, before the cast to int. With N = 100, b = 120
    // and e = 130 become samples 99 and 100.
    beginSample = int(std::clamp(b, 0.0, double(n - 1)));
    endSample = std::max(beginSample + 1, int(std::min(e, double(n))));
}

void RecogTone::updateRhythmT(const BeatTable& beats, const RhythmRaster& raster, bool keepCloser)
{
    const double d = std::max(0.0, beats.timeToRhythmT(beginSample * beats.tickLength));
    const double e = std::max(0.0, beats.timeToRhythmT(endSample * beats.tickLength));
    const CFraction snappedBegin = beats.snapToRaster(CFraction::fromDouble(d), raster);
    const CFraction snappedEnd = beats.snapToRaster(CFraction::fromDouble(e), raster);
    if (!keepCloser) {
        rhythmBegin = snappedBegin;
        rhythmEnd = snappedEnd;
    } else {
        // The strict comparison keeps the stored position on a tie. With d = 0.30 a stored 5/16 is
        // 0.0125 away and a snapped 1/4 is 0.05 away, so 5/16 stays.
        if (std::abs(snappedBegin.toDouble() - d) < std::abs(rhythmBegin.toDouble() - d))
            rhythmBegin = snappedBegin;
        if (std::abs(snappedEnd.toDouble() - e) < std::abs(rhythmEnd.toDouble() - e))
            rhythmEnd = snappedEnd;
    }
    rhythmBegin = std::max(rhythmBegin, CFraction(0, 1));
    // Both ends can snap to the same raster point, so the end is raised last, when the begin is
    // final.
    rhythmEnd = std::max(rhythmEnd, rhythmBegin + CFraction(1, 48));
}

void RecogTone::calcAlter(double stdPitch, ToneAreaData* toneAreas, OnsetValues2* onsets, const RecogResult& result,
                          int method)
{
    alter = 1;
    const int fifths = result.key.fifths;
    if (method >= 4) {
        if (!onsets)
            return;
        const OnsetSegmentData& segments = onsets->segData;
        const std::vector<std::int32_t>& starts = segments.segmentStarts();
        const int count = std::min(segments.segmentCount(), int(starts.size()));
        int best = -1;
        for (int i = 0; i < count; ++i) {
            // The first of two equally near segments wins: starts 0, 100 and 200 with beginSample
            // 150 select index 1.
            if (best < 0 || std::abs(starts[size_t(i)] - beginSample) < std::abs(starts[size_t(best)] - beginSample))
                best = i;
        }
        if (best >= 0)
            alter = segments.accidental(fifths + 6, pitchClass(pitch), best);
        return;
    }
    if (!toneAreas)
        return;
    const int level = result.params.levelIndex();
    if (level < 0 || level >= ToneAreaData::levelCount)
        return;
    const int p = pitch - toneAreas->minPitch();
    const std::vector<std::int32_t>& positions = toneAreas->rowVector(level);
    // Taking the smaller of the two counts keeps i valid for positions.
    const int count = std::min(toneAreas->summaryValue(level), int(positions.size()));
    int best = -1;
    for (int i = 0; i < count; ++i) {
        const ToneAreaData::AreaEntry& entry = toneAreas->entryAt(level, p, i, stdPitch);
        // An unusable entry is passed over even when it is the nearest, so a more distant area can
        // supply the accidental.
        if (entry.state == 1 || entry.instrMask == 0)
            continue;
        if (best < 0 || std::abs(positions[size_t(i)] - beginSample) < std::abs(positions[size_t(best)] - beginSample))
            best = i;
    }
    if (best >= 0)
        alter = toneAreas->keyEntryAt(level, fifths, p, best, stdPitch);
}

void RecogTone::serialize(CSerializer& ser)
{
    unsigned char version = 1;
    ser.serVersion8(version);
    ser.serInt16(pitch);
    ser.serInt8(velocity);
    ser.serInt8(alter);
    ser.serInt32(beginSample);
    ser.serInt32(endSample);
    rhythmBegin.serialize(ser);
    rhythmEnd.serialize(ser);
    quantBegin.serialize(ser);
    quantEnd.serialize(ser);
    if (!ser.isStoring() &&
        (rhythmBegin.den() <= 0 || rhythmEnd.den() <= 0 || quantBegin.den() <= 0 || quantEnd.den() <= 0))
        ser.setReadCorrupt();
}
