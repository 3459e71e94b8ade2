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
    for (size_t i = 0; i < pitches.size(); ++i)
        notes.push_back(ToneTestNote{double(pitches[i]), start + i * noteLength, noteLength * 0.95, ampl});
}

std::unique_ptr<CWavePool> toneTestRender(const std::vector<ToneTestNote>& notes, double seconds, int rate,
                                          double stdPitch, double noise, unsigned seed)
{
    const int n = int(seconds * rate);
    std::unique_ptr<CWavePool> pool(new CWavePool(n));
    pool->setSampleRate(rate);
    std::vector<float>& x = pool->samples();
    const double twoPi = 2.0 * 3.141592653589793;
    for (const ToneTestNote& note : notes) {
        const double f0 = stdPitch * std::pow(2.0, (note.pitch - 69.0) / 12.0);
        const int first = std::max(0, int(note.start * rate));
        const int last = std::min(n - 1, int((note.start + note.duration) * rate));
        const int release = int(0.02 * rate);
        for (int h = 1; h <= 5; ++h) {
            const double f = f0 * h;
            if (f >= rate * 0.45)
                break;
            const double a = note.ampl / h;
            const double w = twoPi * f / rate;
            for (int i = first; i <= last; ++i) {
                const double t = double(i - first) / rate;
                double env = std::min(1.0, t / 0.01) * std::exp(-t * 0.8);
                if (last - i < release)
                    env *= double(last - i) / release;
                x[size_t(i)] += float(a * env * std::sin(w * (i - first) + h * 0.3));
            }
        }
    }
    unsigned state = seed * 2654435761u + 1u;
    for (float& v : x) {
        state = state * 1664525u + 1013904223u;
        v += float((double(state >> 8) / double(1u << 24) - 0.5) * 2.0 * noise);
    }
    return pool;
}

std::unique_ptr<CWaveSpectrum> toneTestSpectrum(CWavePool* left, CWavePool* right, int stereoMode)
{
    const int mode = stereoMode >= 0 ? stereoMode : (right ? 0 : 1);
    const int rate = left ? left->sampleRate() : right->sampleRate();
    const int n = left ? left->numSamples() : right->numSamples();
    QString error;
    return std::unique_ptr<CWaveSpectrum>(Wave_createFFTSpectrumFromPool(left, right, mode, 0, n - 1,
                                                                         fftSizeForWindow(0.1, rate), 100.0, 1, 2.0,
                                                                         true, true, 5000.0, &error, nullptr));
}
