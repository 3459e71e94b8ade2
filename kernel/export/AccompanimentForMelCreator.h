#pragma once

#include "document/RecogTone.h"

#include <QVector>

#include <vector>

class BeatTable;
class RecogHarmonies;
class RecogResult;
class VoiceAccForMelParams;

// Writes the tones of an accompaniment for a melody: under every melody tone
// (or group of melody tones that start together) it adds tones of the chord
// in force, going downwards from the melody, until the group holds maxTones
// tones or the next chord tone lies more than maxInterval semitones below
// the group's highest tone or below the voice's range.
class AccompanimentForMelCreator
{
public:
    AccompanimentForMelCreator() = default;
    virtual ~AccompanimentForMelCreator();

    // Empties out and fills it with tones (rhythm and score positions of the
    // melody group, samples from the beat table), from the melody voice's
    // tones in score order, the result's key and the harmony track.
    void create(int lowPitch, int highPitch, const VoiceAccForMelParams& params, const BeatTable* beats,
                const RecogHarmonies* harmonies, const RecogResult* result, int melodyVoice,
                QVector<RecogTone>* out);

private:
    std::vector<int> m_order;
    std::vector<int> m_chordTones;
    std::vector<int> m_added;
};
