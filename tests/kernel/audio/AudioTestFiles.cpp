/*
 * Builds WAV files byte by byte, generates test signals, and compares and decodes the results for
 * the reader tests. A test makes samples with sine16 or sweep16, packs them with pcm16, wraps them
 * in chunks and riffWave, and hands the written file to an encoder started by runTool or runTools.
 * Decoded samples are then measured against the source with the correlation functions. Nothing is
 * shared between calls, so the functions can be used in any order.
 */
#include "AudioTestFiles.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <memory>

namespace audiotest {

namespace {

void audioTestAppendLE32(QByteArray& b, quint32 v)
{
    char buf[4];
    qToLittleEndian<quint32>(v, buf);
    b.append(buf, 4);
}

void audioTestAppendLE16(QByteArray& b, quint16 v)
{
    char buf[2];
    qToLittleEndian<quint16>(v, buf);
    b.append(buf, 2);
}

} // namespace

// The RIFF size is taken from the bytes really present, even where a chunk declares another size.
// Example: a 16-byte fmt chunk and 3 data bytes give 4 + 24 + (8 + 3 + 1 pad) = 40 as the size
// field and a file of 48 bytes.
QByteArray riffWave(const std::vector<Chunk>& chunks, const QByteArray& form)
{
    QByteArray body = form;
    for (const Chunk& c : chunks) {
        body.append(c.id.leftJustified(4, ' ', true));
        audioTestAppendLE32(body, quint32(c.declaredSize >= 0 ? c.declaredSize : c.data.size()));
        body.append(c.data);
        // Padding follows the real data length, not the declared one.
        if (c.pad && (c.data.size() & 1))
            body.append('\0');
    }
    QByteArray file = "RIFF";
    audioTestAppendLE32(file, quint32(body.size()));
    file.append(body);
    return file;
}

Chunk fmtChunk(int formatTag, int channels, int sampleRate, int bits, int blockAlign)
{
    // Example: 2 channels of 16 bits give 4 bytes per frame, and at 44100 Hz a byte rate of
    // 176400.
    if (blockAlign < 0)
        blockAlign = channels * bits / 8;
    QByteArray d;
    audioTestAppendLE16(d, quint16(formatTag));
    audioTestAppendLE16(d, quint16(channels));
    audioTestAppendLE32(d, quint32(sampleRate));
    audioTestAppendLE32(d, quint32(sampleRate * blockAlign));
    audioTestAppendLE16(d, quint16(blockAlign));
    audioTestAppendLE16(d, quint16(bits));
    return Chunk{"fmt ", d};
}

Chunk dataChunk(const QByteArray& data, qint64 declaredSize)
{
    return Chunk{"data", data, declaredSize};
}

QByteArray pcm8(const std::vector<uint8_t>& samples)
{
    return QByteArray(reinterpret_cast<const char*>(samples.data()), int(samples.size()));
}

QByteArray pcm16(const std::vector<int16_t>& samples)
{
    QByteArray b;
    for (int16_t s : samples)
        audioTestAppendLE16(b, quint16(s));
    return b;
}

QByteArray pcmFloat(const std::vector<float>& samples)
{
    QByteArray b;
    for (float f : samples) {
        quint32 v;
        // Copies the bit pattern; a cast would convert the value.
        std::memcpy(&v, &f, 4);
        audioTestAppendLE32(b, v);
    }
    return b;
}

std::vector<int16_t> sine16(int frames, int sampleRate, const std::vector<double>& freqs, double amplitude)
{
    std::vector<int16_t> out;
    out.reserve(size_t(frames) * freqs.size());
    for (int i = 0; i < frames; ++i) {
        for (double f : freqs)
            out.push_back(int16_t(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * f * i / sampleRate))));
    }
    return out;
}

std::vector<int16_t> sweep16(int frames, int sampleRate, int channels, double amplitude)
{
    std::vector<int16_t> out;
    out.reserve(size_t(frames) * size_t(channels));
    const double f0 = 80.0;
    const double f1 = sampleRate / 3.0;
    const double length = double(frames) / sampleRate;
    // Chosen so that f0 * e^(k * length) equals f1 at the end. At 8000 Hz the sweep runs from 80
    // to about 2667 Hz.
    const double k = std::log(f1 / f0) / length;
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / sampleRate;
        // Phase of the exponential sweep: 2 pi f0 (e^(k t) - 1) / k.
        const double sweep = std::sin(2.0 * M_PI * f0 * (std::exp(k * t) - 1.0) / k);
        const double swell = 0.5 - 0.5 * std::cos(2.0 * M_PI * 4.0 * t);
        for (int c = 0; c < channels; ++c) {
            const double tone = swell * std::sin(2.0 * M_PI * 330.0 * (c + 1) * t);
            // Sweep and tone each stay within -1..1, so the factor 0.5 keeps their sum in 16-bit
            // range for amplitudes up to 1.
            out.push_back(int16_t(std::lround(amplitude * 32767.0 * 0.5 * (sweep + tone))));
        }
    }
    return out;
}

std::vector<float> channelOf(const std::vector<int16_t>& interleaved, int channels, int c)
{
    std::vector<float> out;
    out.reserve(interleaved.size() / size_t(channels));
    for (size_t i = size_t(c); i < interleaved.size(); i += size_t(channels))
        out.push_back(interleaved[i] / 32768.0f);
    return out;
}

std::vector<float> readFloats(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    // Integer division drops up to three trailing bytes that make no whole float.
    std::vector<float> out(size_t(bytes.size()) / 4);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = qFromLittleEndian<float>(bytes.constData() + 4 * i);
    return out;
}

double correlationAtLag0(const std::vector<float>& a, const std::vector<float>& b)
{
    int lag = 0;
    return bestCorrelation(a, b, 0, &lag);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

double bestCorrelation(const std::vector<float>& reference, const std::vector<float>& decoded,
                       int maxLag, int* bestLag)
{
    // Lies below every possible correlation, so the first lag with an overlap replaces it. If
    // either input is empty, the result stays -2 and the lag -1.
    double best = -2.0;
    *bestLag = -1;
    for (int lag = 0; lag <= maxLag; ++lag) {
        // Only the overlap counts. Example: 100 reference and 103 decoded samples at lag 5 leave
        // 98 pairs.
        const size_t n = std::min(reference.size(), decoded.size() > size_t(lag) ? decoded.size() - lag : 0);
        if (n == 0)
            break;
        double sxy = 0, sxx = 0, syy = 0;
        for (size_t i = 0; i < n; ++i) {
            const double x = reference[i];
            const double y = decoded[i + size_t(lag)];
            sxy += x * y;
            sxx += x * x;
            syy += y * y;
        }
        // Silence on either side would divide by zero and counts as uncorrelated. The means are
        // not subtracted, so a constant offset influences the result.
        const double c = (sxx > 0 && syy > 0) ? sxy / std::sqrt(sxx * syy) : 0.0;
        if (c > best) {
            best = c;
            *bestLag = lag;
        }
    }
    return best;
}

bool runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // Also false when the program could not be started; otherwise the limit is 60 seconds.
    if (!p.waitForFinished(60000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool runTools(const QString& program, const std::vector<QStringList>& argLists)
{
    bool ok = true;
    // Each batch of up to four must end before the next one starts. Ten argument lists run as 4, 4
    // and 2.
    for (size_t first = 0; first < argLists.size(); first += 4) {
        std::vector<std::unique_ptr<QProcess>> running;
        for (size_t i = first; i < qMin(first + 4, argLists.size()); ++i) {
            running.push_back(std::make_unique<QProcess>());
            running.back()->setProcessChannelMode(QProcess::MergedChannels);
            running.back()->start(program, argLists[i]);
        }
        for (const auto& p : running) {
            // The old value of ok stands last so that every process is still waited for after an
            // earlier one has failed.
            ok = p->waitForFinished(60000) && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0 && ok;
        }
    }
    return ok;
}

} // namespace audiotest
