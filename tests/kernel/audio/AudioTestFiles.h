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

// Writes bytes to path; false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);

// Largest normalised cross-correlation of decoded against reference over lags
// 0..maxLag (decoded delayed against reference); *bestLag receives the lag.
double bestCorrelation(const std::vector<float>& reference, const std::vector<float>& decoded,
                       int maxLag, int* bestLag);

// Runs a program; true when it ran and exited with 0.
bool runTool(const QString& program, const QStringList& args);
// True when the program is found on the search path.
bool haveTool(const QString& program);

} // namespace audiotest
