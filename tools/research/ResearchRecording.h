#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class CWavePool;

// Synthesised recordings from our own material, for research roots and for
// the tests of the recognition: harmonic tones with a few overtones and a
// little noise, written as 16-bit PCM WAV files.
namespace ResearchRoot {

struct RecordingTone
{
    double pitch;    // MIDI pitch, may be fractional
    double start;    // seconds
    double duration; // seconds
    double ampl;     // amplitude of the fundamental
};

// The tones rendered at `rate` Hz with pitch 69 at stdPitch Hz: each tone
// has harmonics 1 .. 5 (below 0.45 x rate) with amplitudes 1/h, a 10 ms
// attack, a slow decay and a 20 ms release; white noise of the given peak
// amplitude is added (deterministic per seed). `seconds` long.
std::unique_ptr<CWavePool> renderTones(const std::vector<RecordingTone>& tones, double seconds, int rate,
                                       double stdPitch, double noise, unsigned seed);

// A 16-bit PCM WAV file of the pool's samples (clipped to -1 .. 1), the same
// signal on each of the channels.
QByteArray wavBytes16(const CWavePool& pool, int channels);

// One note of a recording: MIDI pitch, onset and offset in seconds.
struct RecordingNote
{
    int pitch;
    double on;
    double off;
};

// The notes rendered (amplitude 0.16 below pitch 60, else 0.12; noise
// 0.002; 440 Hz) and written as a WAV file; channels 1 or 2. False with the
// error text set when the file cannot be written.
bool writeRecording(const QString& path, const std::vector<RecordingNote>& notes, double seconds, int rate,
                    int channels = 1, unsigned seed = 1, QString* error = nullptr);

} // namespace ResearchRoot
