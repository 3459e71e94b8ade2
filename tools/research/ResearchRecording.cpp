/*
 * Turns notes into sound and sound into WAV files. writeRecording converts the notes to tones,
 * renderTones sums their harmonics into a float pool and adds noise, and wavBytes16 builds the
 * whole file in memory before writeFile stores it. Nothing is kept between calls, and the noise
 * depends on the seed alone, so a recording can be repeated.
 */
#include "ResearchRecording.h"

#include "ResearchRootWriter.h"

#include "audio/CWavePool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ResearchRoot {

namespace {

void appendLE16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void appendLE32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

} // namespace

std::unique_ptr<CWavePool> renderTones(const std::vector<RecordingTone>& tones, double seconds, int rate,
                                       double stdPitch, double noise, unsigned seed)
{
    const int n = int(seconds * rate);
    std::unique_ptr<CWavePool> pool(new CWavePool(n));
    pool->setSampleRate(rate);
    std::vector<float>& x = pool->samples();
    const double twoPi = 2.0 * 3.141592653589793;
    for (const RecordingTone& tone : tones) {
        // Twelve semitones double the frequency: pitch 57 at 440 Hz gives 220 Hz.
        const double f0 = stdPitch * std::pow(2.0, (tone.pitch - 69.0) / 12.0);
        const int first = std::max(0, int(tone.start * rate));
        // Both ends are clamped to the pool; a tone wholly past its end gets last < first and
        // stays silent.
        const int last = std::min(n - 1, int((tone.start + tone.duration) * rate));
        const int release = int(0.02 * rate);
        for (int h = 1; h <= 5; ++h) {
            const double f = f0 * h;
            // Harmonics near half the rate would alias. At 22050 Hz the limit is 9922.5 Hz, so
            // pitch 108 (4186 Hz) keeps two.
            if (f >= rate * 0.45)
                break;
            const double a = tone.ampl / h;
            const double w = twoPi * f / rate;
            for (int i = first; i <= last; ++i) {
                const double t = double(i - first) / rate;
                double env = std::min(1.0, t / 0.01) * std::exp(-t * 0.8);
                // Falls linearly to 0 at the last sample, over 441 samples at 22050 Hz. With a
                // release of 0 the condition fails, so nothing is divided by 0.
                if (last - i < release)
                    env *= double(last - i) / release;
                x[size_t(i)] += float(a * env * std::sin(w * (i - first) + h * 0.3));
            }
        }
    }
    unsigned state = seed * 2654435761u + 1u;
    for (float& v : x) {
        // The unsigned arithmetic is meant to wrap around; the upper 24 bits of a 32-bit state
        // become a value from -noise to just below +noise.
        state = state * 1664525u + 1013904223u;
        v += float((double(state >> 8) / double(1u << 24) - 0.5) * 2.0 * noise);
    }
    return pool;
}

QByteArray wavBytes16(const CWavePool& pool, int channels)
{
    channels = std::max(1, channels);
    const std::vector<float>& samples = pool.samples();
    QByteArray data;
    data.reserve(int(samples.size()) * 2 * channels);
    for (float v : samples) {
        // Clipping comes before the conversion, as a larger value would not fit 16 bits. The codes
        // run from -32767 to 32766.
        const int16_t code = int16_t(std::lround(std::max(-1.0f, std::min(0.99997f, v)) * 32767.0f));
        for (int c = 0; c < channels; ++c)
            appendLE16(data, quint16(code));
    }
    const int rate = pool.sampleRate();
    QByteArray file = "RIFF";
    // Counts all bytes after this field: 36 of headers plus the data, so 44136 for one second of
    // mono at 22050 Hz.
    appendLE32(file, quint32(4 + 8 + 16 + 8 + data.size()));
    file.append("WAVEfmt ");
    appendLE32(file, 16);
    appendLE16(file, 1); // PCM
    appendLE16(file, quint16(channels));
    appendLE32(file, quint32(rate));
    appendLE32(file, quint32(rate * channels * 2));
    appendLE16(file, quint16(channels * 2));
    appendLE16(file, 16);
    file.append("data");
    appendLE32(file, quint32(data.size()));
    file.append(data);
    return file;
}

bool writeRecording(const QString& path, const std::vector<RecordingNote>& notes, double seconds, int rate,
                    int channels, unsigned seed, QString* error)
{
    std::vector<RecordingTone> tones;
    tones.reserve(notes.size());
    // The duration is derived from the offset; a note whose offset lies before its onset gives no
    // sound.
    for (const RecordingNote& n : notes)
        tones.push_back(RecordingTone{double(n.pitch), n.on, n.off - n.on, n.pitch < 60 ? 0.16 : 0.12});
    const std::unique_ptr<CWavePool> pool = renderTones(tones, seconds, rate, 440.0, 0.002, seed);
    return writeFile(path, wavBytes16(*pool, channels), error);
}

} // namespace ResearchRoot
