#pragma once

#include "ResearchRecording.h"

#include <memory>
#include <vector>

class CWavePool;
class CWaveSpectrum;

// Synthesised recordings for the tone recogniser tests: harmonic tones with a
// few overtones, chords, scales and a little noise.

// The research recordings' tone (pitch, start, duration, amplitude of the
// fundamental), shared with the research-root tool.
using ToneTestNote = ResearchRoot::RecordingTone;

// Appends the notes of a chord (all starting together).
void toneTestChord(std::vector<ToneTestNote>& notes, const std::vector<int>& pitches, double start,
                   double duration, double ampl = 0.12);
// Appends a melody of equal note lengths.
void toneTestMelody(std::vector<ToneTestNote>& notes, const std::vector<int>& pitches, double start,
                    double noteLength, double ampl = 0.2);

// The notes rendered at `rate` Hz with pitch 69 at stdPitch Hz: each tone
// has harmonics 1 .. 5 with amplitudes 1/h, a 10 ms attack, a slow decay and
// a 20 ms release; white noise of the given peak amplitude is added
// (deterministic per seed). `seconds` long.
std::unique_ptr<CWavePool> toneTestRender(const std::vector<ToneTestNote>& notes, double seconds, int rate,
                                          double stdPitch, double noise, unsigned seed);

// The short-time spectrum the document would compute: 100 samples per second,
// Gaussian window of about 0.1 s, bins up to 5 kHz, regrouping and
// deviations. right may be null (mono); with right, the mean of both.
std::unique_ptr<CWaveSpectrum> toneTestSpectrum(CWavePool* left, CWavePool* right = nullptr, int stereoMode = -1);
