#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class CBackgrWorkProt;

// Builders for the audio files the reader tests make themselves.
namespace audiotest {

// One RIFF chunk: id, declared size (-1 = size of data) and data. Chunks of
// odd size get their pad byte unless pad is false.
struct Chunk
{
    QByteArray id;
    QByteArray data;
    qint64 declaredSize = -1;
    bool pad = true;
};

QByteArray riffWave(const std::vector<Chunk>& chunks, const QByteArray& form = "WAVE");
// A "fmt " chunk of 16 bytes; blockAlign -1 = channels x bits / 8.
Chunk fmtChunk(int formatTag, int channels, int sampleRate, int bits, int blockAlign = -1);
Chunk dataChunk(const QByteArray& data, qint64 declaredSize = -1);

QByteArray pcm8(const std::vector<uint8_t>& samples);
QByteArray pcm16(const std::vector<int16_t>& samples);
QByteArray pcmFloat(const std::vector<float>& samples);

// Interleaved 16-bit sine tones: channel c has frequency freqs[c].
std::vector<int16_t> sine16(int frames, int sampleRate, const std::vector<double>& freqs, double amplitude);

// Interleaved 16-bit test music that is not periodic, so that a shift of a
// few samples shows in the correlation at lag 0: per channel an exponential
// sweep from 80 Hz to a third of the sample rate over the length, plus a tone
// (channel c at 330 Hz x (c + 1)) that swells and fades four times a second.
std::vector<int16_t> sweep16(int frames, int sampleRate, int channels, double amplitude);

// One channel of interleaved 16-bit samples, scaled to [-1, 1).
std::vector<float> channelOf(const std::vector<int16_t>& interleaved, int channels, int c);

// Reads raw little-endian 32-bit floats; empty on failure.
std::vector<float> readFloats(const QString& path);

// Normalised correlation of a and b at lag 0 over their common length.
double correlationAtLag0(const std::vector<float>& a, const std::vector<float>& b);

// Writes bytes to path; false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);

// Largest normalised cross-correlation of decoded against reference over lags
// 0..maxLag (decoded delayed against reference); *bestLag receives the lag.
double bestCorrelation(const std::vector<float>& reference, const std::vector<float>& decoded,
                       int maxLag, int* bestLag);

// Runs a program; true when it ran and exited with 0.
bool runTool(const QString& program, const QStringList& args);
// Runs a program once per argument list, up to four at a time; true when
// every run exited with 0.
bool runTools(const QString& program, const std::vector<QStringList>& argLists);

} // namespace audiotest
