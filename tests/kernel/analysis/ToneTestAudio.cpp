/*
 * Builds the synthetic input of the recogniser tests: note lists are filled by the chord and
 * melody helpers, rendered to a wave pool, and turned into a spectrum. Notes are appended, so
 * calls can be combined to layer voices over each other.
 */
#include "ToneTestAudio.h"

#include "analysis/CWaveSpectrum.h"
#include "analysis/CreateFFTSpectrumFromPool.h"
#include "audio/CWavePool.h"

#include <QString>

#include <cmath>

void toneTestChord(std::vector<ToneTestNote>& notes, const std::vector<int>& pitches, double start,
                   double duration, double ampl)
{
    for (int p : pitches)
        notes.push_back(ToneTestNote{double(p), start, duration, ampl});
}

void toneTestMelody(std::vector<ToneTestNote>& notes, const std::vector<int>& pitches, double start,
                    double noteLength, double ampl)
{
    // Each note sounds for 95 % of its slot, so with 0.2 s notes a gap of 10 ms separates
    // neighbours.
    for (size_t i = 0; i < pitches.size(); ++i)
        notes.push_back(ToneTestNote{double(pitches[i]), start + i * noteLength, noteLength * 0.95, ampl});
}

std::unique_ptr<CWavePool> toneTestRender(const std::vector<ToneTestNote>& notes, double seconds, int rate,
                                          double stdPitch, double noise, unsigned seed)
{
    return ResearchRoot::renderTones(notes, seconds, rate, stdPitch, noise, seed);
}

std::unique_ptr<CWaveSpectrum> toneTestSpectrum(CWavePool* left, CWavePool* right, int stereoMode)
{
    // A negative stereoMode picks the mode from the pools: 0 with a right one, 1 without. At least
    // one pool must be given, as rate and length come from left or else right.
    const int mode = stereoMode >= 0 ? stereoMode : (right ? 0 : 1);
    const int rate = left ? left->sampleRate() : right->sampleRate();
    const int n = left ? left->numSamples() : right->numSamples();
    QString error;
    return std::unique_ptr<CWaveSpectrum>(Wave_createFFTSpectrumFromPool(left, right, mode, 0, n - 1,
                                                                         fftSizeForWindow(0.1, rate), 100.0, 1, 2.0,
                                                                         true, true, 5000.0, &error, nullptr));
}
