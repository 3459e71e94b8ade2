#pragma once

#include "analysis/CEnvCache.h"
#include "analysis/COTProfileFormat.h"
#include "analysis/CSpecSample.h"

#include <cstdint>
#include <vector>

class CToneCarpet;
class CWaveSpectrum;
class ToneRecog;

// The per-sample objects that ToneRecog keeps in its sliding-window caches,
// and the creators that build them for one spectrum sample index.

// The tone profile of one spectrum sample on one scale.
struct CToneProfileCacheSample
{
    std::vector<double> profile;
    // Largest value (-DBL_MAX for an empty profile) and Euclidean norm.
    double max = 0.0;
    double norm = 0.0;
};

// The chromatic profile of one spectrum sample: per extended pitch
// (minPitch .. maxExtPitch) the summed amplitude of the spectral peaks rounded
// to it, and the deviation in semitones of its strongest peak.
struct CChromProfileCacheSample
{
    std::vector<float> ampl;
    std::vector<float> dev;
    double max = 0.0;
    double norm = 0.0;
};

// One carpet sample decoded onto the bins of scale T0 in the standard-pitch
// grid: cubicCode8 codes per bin (code of 0.0 where no tone sounds); for a
// stereo carpet also the raw codes per channel.
struct CCarpetCacheSample
{
    std::vector<std::uint8_t> level;
    std::vector<std::uint8_t> onsetLevel;
    std::vector<std::uint8_t> chanLevel[2];
    std::vector<std::uint8_t> chanOnsetLevel[2];
};

// Tone profiles of one channel (0, 1, or -1 for the mean of both) on one
// scale, optionally smoothed.
class CToneProfileCacheCreator : public CEnvCacheObjCreator<CToneProfileCacheSample>
{
public:
    void init(const CWaveSpectrum* spectrum, const CWaveSpectrum* spectrumR, int channel,
              const COTProfileFormat& scale, bool smoothed);
    CToneProfileCacheSample* createObject(int index) override;

    const COTProfileFormat& scale() const { return m_scale; }

private:
    const CWaveSpectrum* m_spectrum = nullptr;
    const CWaveSpectrum* m_spectrumR = nullptr;
    int m_channel = 0;
    COTProfileFormat m_scale;
    bool m_smoothed = false;
    // The mixed sample of both channels; the cache calls createObject under
    // its mutex, so one buffer serves every call.
    CSpecSample m_mix;
};

// Chromatic profiles of the spectra of a recogniser.
class CChromProfileCacheCreator : public CEnvCacheObjCreator<CChromProfileCacheSample>
{
public:
    void init(const ToneRecog* owner) { m_owner = owner; }
    CChromProfileCacheSample* createObject(int index) override;

private:
    const ToneRecog* m_owner = nullptr;
};

// Decoded carpet samples, moved by tenthShift bins into the standard-pitch grid.
class CCarpetCacheSampleCreator : public CEnvCacheObjCreator<CCarpetCacheSample>
{
public:
    void init(const CToneCarpet* carpet, int numBins, int tenthShift);
    CCarpetCacheSample* createObject(int index) override;

private:
    const CToneCarpet* m_carpet = nullptr;
    int m_numBins = 0;
    int m_tenthShift = 0;
};
