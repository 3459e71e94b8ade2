#pragma once

#include "analysis/CEffFilter.h"
#include "analysis/CEnvCache.h"
#include "analysis/COTProfileFormat.h"
#include "analysis/ProfileCaches.h"
#include "analysis/ToneProfiles.h"
#include "music/KeyRecog.h"

#include <array>
#include <memory>
#include <vector>

class CBackgrWorkProt;
class CToneCarpet;
struct CToneCarpetPoint;
class CWaveRealValuesCalc;
class CWaveSpectrum;
template <typename T>
class CThreadCache;

// The tone recognition core of one transcription: its pitch range and tone
// scales, the caches of per-sample profiles, the tone carpet computation,
// standard-pitch (tuning) detection, key suggestions and per-semitone
// read-outs.
//
// Scales: T0 (440 Hz, 10 bins per semitone, extended range), T1 (the same at
// the standard pitch) and a coarse scale (440 Hz, 3 bins per semitone). The
// carpet is on the 440 Hz grid; the cached carpet samples are on the
// standard-pitch grid.
//
// init() runs while no other operation runs on the recogniser; afterwards
// the accessors only read and the caches lock themselves, so every other
// operation may run on any thread. The spectra and the carpet are not owned
// and must outlive the recogniser's use. Every operation but init stops the
// program with its "Not init" text when the recogniser is not initialised.
class ToneRecog
{
public:
    ToneRecog();
    virtual ~ToneRecog();

    ToneRecog(const ToneRecog&) = delete;
    ToneRecog& operator=(const ToneRecog&) = delete;

    // Binds the recogniser to its spectra (right and highspeed ones may be
    // null) and carpet. Inconsistent arguments are fatal. Returns false when
    // it was already initialised with the same inputs (nothing changed), true
    // when (re)initialised, which empties every cache.
    bool init(const CWaveSpectrum* spectrum, const CWaveSpectrum* spectrumR, CToneCarpet* carpet, int minPitch,
              int maxPitch, double stdPitchFrq, const CWaveSpectrum* highspeedSpectrum = nullptr,
              const CWaveSpectrum* highspeedSpectrumR = nullptr);
    bool isInit() const { return m_initialised; }

    int minPitch() const;
    int maxPitch() const;
    int numPitches() const;
    int maxExtPitch() const;
    int numExtPitches() const;
    int numSamples() const;
    int numSpecs() const;
    const CWaveSpectrum* waveSpectrum(int channel) const;
    double stdPitchFrq() const;
    // Tenths of a semitone from the 440 Hz grid to the standard-pitch grid.
    int tenthShift() const;
    const COTProfileFormat& otFormatT0() const;
    const COTProfileFormat& otFormatT1() const;
    const COTProfileFormat& otFormatCoarse() const;
    const CToneCarpet* carpet() const { return m_carpet; }
    // Seconds as spectrum samples (rounded, halves upward), and back.
    int tickL(double seconds) const;
    double tickL(int ticks) const;
    // The time reference of the analysis: the window of spectrum sample s
    // starts at s's time, so what the carpet and the tone areas show at s
    // sounds around the window's centre. The ticks from a sample's time to
    // that centre, and the window's length in ticks (0 and 1 for a spectrum
    // that states no window).
    int windowCentreTicks() const;
    int windowTicks() const;

    // --- tone carpet --------------------------------------------------------
    // Computes the carpet samples first .. last in parallel; false when prot
    // reported cancellation (the samples computed so far are complete, the
    // others unchanged).
    bool calcCarpet(int first, int last, CBackgrWorkProt* prot);
    // Computes one carpet sample.
    void calcCarpetSample(int sample);

    // --- tuning and key -------------------------------------------------------
    // The standard pitch that places the carpet's tones closest to the
    // semitone grid: 0 found (outputs set), 1 no carpet point with a positive
    // level, 2 cancelled. levelSelector -1: mean level of the channels, 0 .. 3:
    // the byte level[0], level[1], onsetLevel[0], onsetLevel[1] of each point.
    int calcStdPitchFrq(int levelSelector, int first, int last, double& stdPitchFrq, double& deviation,
                        CBackgrWorkProt* prot);
    // Up to count key suggestions from the pitch-class profile of the carpet:
    // 0 found, 1 none, 2 cancelled (outputs emptied).
    int calcKey(int levelSelector, int first, int last, int count, std::vector<KeyCandidate>& keys,
                std::vector<double>& relScores, CBackgrWorkProt* prot);

    // --- profile caches -------------------------------------------------------
    // Every get locks the object; give it back through the matching unlock
    // with the same selection. channel -1 selects the mean of both channels
    // (channel 0 for mono).
    const CToneProfileCacheSample* getToneProfileCacheSample(int sample, int channel, bool scaleT1, bool smoothed);
    void unlockToneProfileCacheSample(const CToneProfileCacheSample* object, int channel, bool scaleT1,
                                      bool smoothed);
    const CChromProfileCacheSample* getChromProfileCacheSample(int sample);
    void unlockChromProfileCacheSample(const CChromProfileCacheSample* object);
    const CCarpetCacheSample* getCarpetEcoCacheSample(int sample);
    void unlockCarpetEcoCacheSample(const CCarpetCacheSample* object);
    // What is new in sample n of channel c compared with the 20 samples
    // before it (T0, unsmoothed, within +-5 bins).
    void getOnsetProfile(int sample, int channel, std::vector<double>& out);

    // The caches themselves, for scoped locks (CEnvCacheLock).
    CEnvCache<CToneProfileCacheSample>& toneProfileCache(int channel, bool scaleT1, bool smoothed);
    CEnvCache<CChromProfileCacheSample>& chromProfileCache();
    CEnvCache<CCarpetCacheSample>& carpetCache();

    // --- semitone read-outs ---------------------------------------------------
    // Per extended pitch, the summed highspeed-spectrum amplitude inside the
    // semitone (channel -1: mean of both channels).
    void getHighspeedSemitoneAmpl(int sample, int channel, std::vector<double>& out);
    // Per pitch, the carpet level bounded by its k-th smallest value over the
    // window of w samples from start (missing samples count as 0).
    void getCarpetBackgrAmpl(int start, int channel, int w, int k, std::vector<double>& out);

    // --- profile helpers ------------------------------------------------------
    // Clears implausible overtone rows (not correlated with a falling
    // harmonic series, first strong harmonic too high, too few strong
    // harmonics) and cuts single spikes.
    static void cleanOTProfiles(COTRows& rows);
    // A T0 tone profile summed onto the coarse scale.
    std::vector<double> toCoarseProfile(const std::vector<double>& fine) const;
    void toCoarseProfile(const std::vector<double>& fine, std::vector<double>& coarse) const;

    // The decoded level of a carpet point for a level selector (see
    // calcStdPitchFrq); selectors above 19 are fatal for the caller named.
    static double carpetPointLevel(const CToneCarpetPoint& point, int levelSelector);

private:
    friend class CChromProfileCacheCreator;
    struct CarpetWork;
    struct ChromWork;

    void checkInit(const char* method) const;
    // One pass (tone or onset) of a carpet sample: OT rows per channel.
    void carpetPass(int sample, bool onset, CarpetWork& work, COTRows* out[2]);
    void refineCoarse(const std::vector<double>& P3, int steps, COTRows& plaus, CarpetWork& work);
    void filterPlausibility(const COTRows& plaus, COTRows& filtered, CarpetWork& work) const;
    int toneCacheIndex(int channel, bool scaleT1, bool smoothed, const char* method) const;

    static CThreadCache<CarpetWork> s_carpetWork;
    static CThreadCache<ChromWork> s_chromWork;

    bool m_initialised = false;
    const CWaveSpectrum* m_spectrum = nullptr;
    const CWaveSpectrum* m_spectrumR = nullptr;
    const CWaveSpectrum* m_highspeed = nullptr;
    const CWaveSpectrum* m_highspeedR = nullptr;
    int m_numChan = 1;
    CToneCarpet* m_carpet = nullptr;
    int m_minPitch = 0;
    int m_maxPitch = 0;
    int m_numPitches = 0;
    int m_maxExtPitch = 0;
    int m_numExtPitches = 0;
    double m_stdPitchFrq = 440.0;
    int m_tenthShift = 0;
    int m_numFrqs = 0;
    int m_numSamples = 0;
    COTProfileFormat m_T0;
    COTProfileFormat m_T1;
    int m_numBins0 = 0;
    int m_numExtBins0 = 0;
    CToneProfileCacheCreator m_toneCreators[12];
    CEnvCache<CToneProfileCacheSample> m_toneCaches[12];
    CChromProfileCacheCreator m_chromCreator;
    CEnvCache<CChromProfileCacheSample> m_chromCache;
    CCarpetCacheSampleCreator m_carpetCreator;
    CEnvCache<CCarpetCacheSample> m_carpetCache;
    std::unique_ptr<CWaveRealValuesCalc> m_realValues;
    COTProfileFormat m_coarse;
    int m_numBinsC = 0;
    int m_numExtBinsC = 0;
    std::vector<int> m_fineToCoarse;
    COTMap m_otMapCoarse;
    COTMap m_otMapFine;
    CEffFilter m_harmonicFilter;
    // The harmonic filter as a matrix by columns (y = sum of x[j] times
    // column j), built from the filter's responses to the unit vectors: the
    // carpet applies it thousands of times per sample.
    std::array<COTRow, COTProfileFormat::numHarmonics> m_harmonicFilterMatrix;
};
