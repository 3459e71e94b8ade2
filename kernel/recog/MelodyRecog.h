#pragma once

#include "analysis/COTProfileFormat.h"

#include <climits>
#include <cstdint>
#include <vector>

class ToneAreaData;

// The parameters of one melody recognition run.
struct MelodyParams {
    // Amplitude above which a melody sample sounds.
    double minAmpl = 0.001;
    // Shortest tone in seconds.
    double minDur = 0.07;
    // Weight the path by pitch motion and stabilise voicing.
    bool pitchMotion = false;
    // Subtract a decaying sum of the higher pitches' amplitudes.
    bool subtractHigher = false;
};

// One melody tone: pitch, the samples [begin, end) and per sample the fine
// bin of the path (pitch index x 10 + fine position 0 .. 9).
struct MelTone {
    std::int32_t pitch = 60;
    std::int32_t begin = 0;
    std::int32_t end = 0;
    std::vector<std::int32_t> bins;
};

// The tones of one melodic (singing) voice from the tone-area data: the most
// likely pitch path through the voice's range, cut into tones where it is
// loud enough, each split where its pitch changes. One object serves every
// voice of a document; each run overwrites its fields.
class MelodyRecog
{
public:
    MelodyRecog() = default;

    // Clears tones and fills it in time order. sampleDuration is the length
    // of one analysis sample in seconds.
    void calcMelTones(ToneAreaData* toneAreas, double sampleDuration, int minPitch, int maxPitch, double stdPitch,
                      const MelodyParams& params, std::vector<MelTone>& tones);
    // Gives tone the pitch of its first part, shortens it to that part and
    // returns the further parts (each at least minLen samples apart).
    void calcMelTonePitch(MelTone& tone, std::vector<MelTone>& parts, int minLen);

    ToneAreaData* toneAreas = nullptr;
    std::int32_t minPitch = 0;
    std::int32_t maxPitch = -1;
    std::int32_t pitchCount = 0;
    double stdPitch = 440.0;
    COTProfileFormat toneScale;
};

// Histogram of values[first .. last] (last INT_MAX: up to the vector's end):
// the distinct values ascending and how often each occurs.
void countValues(const std::vector<int>& values, std::vector<int>& outValues, std::vector<int>& counts, int first,
                 int last = INT_MAX);
