#pragma once

#include "document/IntervalIndex.h"
#include "document/RecogTone.h"
#include "edit/RecogSelTone.h"
#include "music/CFraction.h"
#include "music/CMusicKey.h"
#include "music/CQuantSettings.h"
#include "neural/RecogParams.h"

#include <QVector>

class BeatTable;
class CSerializer;
class OnsetValues2;
class RecogHarmonies;
class VoiceTable;

// What the recognition produced and the user corrects: the recognition
// parameters, the key, the global quantisation and the tones of every voice,
// with derived lookups per voice (sort orders and interval indices over time
// samples and rhythm positions), whether the score positions differ from the
// rhythm positions, and a cache of the rhythm positions of the onset
// segments.
//
// Per-voice operations take a voice index; -1 means all voices. The derived
// lists are valid after updateIndices for the voices whose tones changed.
class RecogResult
{
public:
    // reset(1).
    RecogResult();

    // n empty voices; parameters, key and quantisation (8, 8, triplets,
    // minimum chord time 0) to their defaults; indices rebuilt; no score
    // differences; the segment cache invalid.
    void reset(int voiceCount);

    // Rebuilds the sort order and index over samples (bySample) and over
    // rhythm positions (byRhythm) of the voices.
    void updateIndices(int voice, bool bySample, bool byRhythm);
    // The rhythm positions of the ensemble and singing voices from their
    // samples, quantised with each voice's settings; with the neural methods
    // (4 and higher) outside the pop pool, an ensemble voice without its own
    // quantisation starts tones that begin on an onset segment at that
    // segment's rhythm position.
    void calcRhythm(int voice, OnsetValues2* onsets, const BeatTable& beats, const VoiceTable& voices, int method,
                    bool popPool);
    // The score positions from the rhythm positions on the fixed score grid
    // (1/32 with triplets), and scoreDiffers.
    void calcScorePositions(int voice, const BeatTable& beats);
    // The tones of the accompaniment voices: type 2 from its pattern and the
    // harmonies, type 3 (only on a staff of a melody with its accompaniment)
    // from the harmonies and the staff's first voice; other types stay.
    void createAccompaniments(int voice, const BeatTable& beats, const VoiceTable& voices,
                              const RecogHarmonies& harmonies);
    // The quantised rhythm position of each onset segment's beginning, unless
    // the cache is valid.
    void calcSegmentRhythm(const OnsetValues2& onsets, const BeatTable& beats);
    void invalidateSegmentRhythm() { segmentRhythmValid = false; }

    // In voice order, every tone (storage order) of a voice with score
    // differences whose score positions differ from its rhythm positions.
    QVector<RecogSelTone> tonesDifferingFromScore() const;
    bool differsFromScore() const;
    bool hasTones() const;
    // Sum of the tone lengths in samples of the voice's tones within the
    // pitch range (bounds included).
    int toneSamplesInRange(int voice, int lowPitch, int highPitch) const;
    // The pitch is no step of the key's major scale.
    bool needsAccidental(int pitch) const;

    // The tones of the voice that sound at a time sample / rhythm position
    // (null when none was ever there).
    const std::vector<int>* tonesAtSample(int voice, int sample) const;
    const std::vector<int>* tonesAtRhythm(int voice, double position) const;

    // Version 1: parameters, key, quantisation, the tones per voice and the
    // score-difference flags; reading rebuilds every index and invalidates
    // the segment cache. A newer version (of the record or a tone) throws
    // WrongVersionException; counts are bounded by the bytes that remain,
    // and a damaged record leaves this one unchanged with the stream status
    // not Ok.
    void serialize(CSerializer& ser);

    RecogParams params;
    CMusicKey key;
    CQuantSettings quant;
    QVector<QVector<RecogTone>> tones;
    QVector<QVector<int>> orderByBegin;
    QVector<QVector<int>> orderByRhythm;
    QVector<IntervalIndex<int>> sampleIndex;
    QVector<IntervalIndex<double>> rhythmIndex;
    QVector<bool> scoreDiffers;
    bool segmentRhythmValid = false;
    QVector<CFraction> segmentRhythm;

private:
    // The voices a voice argument stands for: [first, last).
    void voiceRange(int voice, int& first, int& last) const;
    void serializeFields(CSerializer& ser);
};
