#pragma once

#include <cstdint>
#include <vector>

#include "music/CFraction.h"
#include "music/CMusicTime.h"
#include "music/CQuantSettings.h"

class CTempoMap;

// Per-tone notation data: the tone's own quantisation settings (normally all
// undefined, so the voice's settings apply) and its accidental choice (-1
// flat, 0 none, +1 sharp).
struct ToneNotation {
    CQuantSettings quant = CQuantSettings(CQuantSettings::undefined);
    std::int16_t alterChoice = 0;
};

// Maps begin and end times (seconds) to rhythm times (whole notes) through
// the tempo map; negative times count as 0. Vectors of different lengths are
// fatal.
void convertToneTimesToRhythmT(const std::vector<double>& begins, const std::vector<double>& ends,
                               const CTempoMap& tempoMap, std::vector<double>& rBegins,
                               std::vector<double>& rEnds);

// Quantises the rhythm times of tones ordered by begin onto a grid of note
// values that fits the time signature and the upbeat, with optional triplets
// (kept only where a tone completes a triplet group), a minimum rest and a
// rule that keeps onsets further apart than the minimum chord time separate.
// Per-tone settings override the global ones field by field; hint positions
// (negative: none) only refine a tone's grid. Fatal: vectors of different
// lengths, an upbeat outside [0, bar length).
void quantizeToneRhythmTimes(const std::vector<double>& onsets, const std::vector<double>& ends,
                             const std::vector<double>& rBegins, const std::vector<double>& rEnds,
                             const std::vector<ToneNotation>* toneSettings, const std::vector<CFraction>* hints,
                             const CMusicTime& time, CFraction upbeat, const CQuantSettings& settings,
                             std::vector<CFraction>& outBegins, std::vector<CFraction>& outEnds);
