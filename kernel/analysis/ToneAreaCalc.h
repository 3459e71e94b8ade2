#pragma once

#include "analysis/AreaSharpening.h"

#include <vector>

class CBackgrWorkProt;
class ToneAreaData;
class ToneRecog;

// The tone-area analysis of a transcription: fills a ToneAreaData record from
// the tone recogniser once the tone carpet exists. It derives the amplitude
// curves, the carpet matrices (background running sums, fine-bin peaks) and,
// with levels, the tone areas at five sharpness levels: onset candidates of
// every pitch from up to six detectors, merged into common onsets, the
// segments between them, every pitch's energy per segment sharpened across
// pitch, the instrument sums and the accidentals. One object serves one run
// on one thread; the record must not be read during the run.
class ToneAreaCalc
{
public:
    ToneAreaCalc() = default;

    // The whole analysis; false when prot reported cancellation.
    bool calc(ToneRecog* toneRecog, ToneAreaData* data, bool withLevels, CBackgrWorkProt* prot);
    // The carpet matrices alone (after reading a project file), on a fresh
    // calc object; false when cancelled.
    bool calcCarpetMatrices(ToneRecog* toneRecog, ToneAreaData* data, CBackgrWorkProt* prot);

private:
    // One onset candidate's pitch index and weight.
    struct AreaInfo {
        int pitch = 0;
        float weight = 0.0f;
    };

    void prepare();
    void calcFullAmpl();
    bool calcCarpetMatricesStep(CBackgrWorkProt* prot);
    bool calcLevel(int level, CBackgrWorkProt* prot);
    void detectBroadOnsets();
    void detectHarmonicOnsets(int type);
    void detectLevelRises(int level);
    bool hasBackgrRise(int p, int m, int b, int c, double d) const;
    void sharpenLowPitches(int a, int b);
    void sharpenHighPitches(int a, int b);
    void calcAreaAmpl();
    void addCandidate(int a, int b, int c, int d, int pitch, float weight);
    // Seconds as samples, at least 1.
    int ticksAtLeast1(double seconds) const;

    ToneRecog* toneRecog = nullptr;
    ToneAreaData* data = nullptr;
    // [extended pitch][numSamples + 1]: running sums of the tone profile.
    std::vector<std::vector<float>> cumProfile;
    std::vector<float> ampl;
    std::vector<float> amplSmooth;
    std::vector<float> amplBase;

    // Candidates of the level being computed.
    std::vector<WeightedRange> m_ranges;
    std::vector<AreaInfo> m_infos;
    // The energy matrix of the level being sharpened.
    std::vector<std::vector<float>>* m_energy = nullptr;
};
