#pragma once

#include "music/CFraction.h"

class BeatTable;
class CSerializer;
class OnsetValues2;
class RecogResult;
class RhythmRaster;
class ToneAreaData;

// One recognised tone: pitch, loudness, notation, its time samples, its
// rhythm positions after the voice's quantisation and its score positions.
class RecogTone
{
public:
    RecogTone() = default;

    // Pitch, velocity, alter, both samples and both rhythm positions equal;
    // the score positions take no part.
    bool operator==(const RecogTone& other) const;
    bool operator!=(const RecogTone& other) const { return !(*this == other); }

    // The samples from the rhythm positions, rounded halves upward; the begin
    // clamped to 0 .. N - 1, the end to at least begin + 1 and at most N (N
    // the beat table's sample count).
    void updateSamples(const BeatTable& beats);
    // The rhythm positions from the samples, snapped to the raster; with
    // keepCloser each is replaced only when the snapped value is strictly
    // closer to the unsnapped one. The begin never below 0, the tone never
    // shorter than 1/48.
    void updateRhythmT(const BeatTable& beats, const RhythmRaster& raster, bool keepCloser);
    // alter from the onset segments (method 4 and higher) or from the tone
    // areas of the result's detail level; 1 when nothing fits.
    void calcAlter(double stdPitch, ToneAreaData* toneAreas, OnsetValues2* onsets, const RecogResult& result,
                   int method);

    // Byte version 1, pitch int16, velocity int8, alter int8, both samples
    // int32, then the four positions (numerator, denominator). A newer
    // version throws WrongVersionException; a zero or negative denominator
    // marks the stream damaged.
    void serialize(CSerializer& ser);

    int pitch = 60;     // MIDI pitch
    int velocity = 100;
    int alter = 1;      // -1 written flat, +1 written sharp when an accidental is needed
    int beginSample = 0;
    int endSample = 1;  // the sample after the tone
    CFraction rhythmBegin = CFraction(0, 1);
    CFraction rhythmEnd = CFraction(1, 4);
    CFraction quantBegin = CFraction(0, 1); // as written in the score
    CFraction quantEnd = CFraction(1, 4);
};
