/*
 * Loads two captures with their start times and finds the lag at which their onsets agree best.
 * readHeardTrack turns a WAV file and its time stamp into mono samples on the steady clock;
 * heardOffset reduces both tracks to onset envelopes with the same hop, scores each whole-step lag
 * by normalised correlation, and refines the best one between steps. Tracks of different sample
 * rates can be compared, because only the envelopes meet.
 */
#include "HeardAlignment.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace testsupport {

namespace {

// The 16-bit PCM of a WAV file as far as it is written, mixed to one
// channel; false when the file is no such WAV file.
bool readPcm(const QString& path, int* rate, std::vector<float>* samples)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    // The layout is fixed: a 44-byte header with the samples right behind it. The size fields in
    // the header are not consulted, so the length comes from the bytes present, and a last frame
    // written only in part is dropped by the division below.
    if (data.size() < 44 || !data.startsWith("RIFF") || data.mid(8, 4) != "WAVE")
        return false;
    const int channels = qFromLittleEndian<quint16>(data.constData() + 22);
    const int bits = qFromLittleEndian<quint16>(data.constData() + 34);
    *rate = int(qFromLittleEndian<quint32>(data.constData() + 24));
    if (channels < 1 || bits != 16 || *rate <= 0)
        return false;
    const int frames = (data.size() - 44) / (2 * channels);
    samples->assign(size_t(std::max(0, frames)), 0.0f);
    const char* p = data.constData() + 44;
    for (int f = 0; f < frames; ++f) {
        double sum = 0.0;
        for (int c = 0; c < channels; ++c, p += 2)
            sum += qFromLittleEndian<qint16>(p);
        (*samples)[size_t(f)] = float(sum / channels / 32768.0);
    }
    return true;
}

// Linear interpolation into v at the fractional index x; 0 outside.
double at(const std::vector<double>& v, double x)
{
    // v must not be empty, since size() - 1 is unsigned and would wrap; heardOffset returns before
    // calling this with an empty envelope.
    if (x < 0.0 || x > double(v.size() - 1))
        return 0.0;
    const size_t i = size_t(x);
    const double f = x - double(i);
    return i + 1 < v.size() ? v[i] * (1.0 - f) + v[i + 1] * f : v[i];
}

} // namespace

HeardTrack readHeardTrack(const QString& folder, const QString& name)
{
    HeardTrack t;
    const QDir dir(folder);
    QString wav = dir.filePath(name + QStringLiteral(".wav"));
    if (!QFile::exists(wav))
        wav = dir.filePath(name + QStringLiteral(".wav.part"));
    QFile stamp(dir.filePath(name + QStringLiteral(".t0")));
    if (!stamp.open(QIODevice::ReadOnly))
        return HeardTrack();
    bool ok = false;
    const qint64 ns = stamp.readLine().trimmed().toLongLong(&ok);
    // A failed read may already have set the rate, so a fresh track is returned. A file with a
    // header but no frames yet passes here, and isValid then rejects it for its empty samples.
    if (!ok || !readPcm(wav, &t.rate, &t.samples))
        return HeardTrack();
    t.t0 = double(ns) * 1e-9;
    return t;
}

std::vector<double> onsetEnvelope(const std::vector<float>& samples, int rate, double hop)
{
    std::vector<double> env;
    if (rate <= 0 || hop <= 0.0)
        return env;
    const int win = std::max(1, int(std::lround(0.01 * rate)));
    const double step = hop * rate;
    // Running sums of squares make every window O(1).
    std::vector<double> sums(samples.size() + 1, 0.0);
    for (size_t i = 0; i < samples.size(); ++i)
        sums[i + 1] = sums[i] + double(samples[i]) * samples[i];
    std::vector<double> level;
    // s stays fractional so that rounding does not add up: at 44100 Hz and a 1 ms hop the step is
    // 44.1 samples, and only the window's start is cut to a whole sample. The level is the RMS
    // amplitude; samples shorter than one window give an empty envelope.
    for (double s = 0.0; s + win <= double(samples.size()); s += step) {
        const size_t a = size_t(s);
        level.push_back(std::sqrt((sums[a + size_t(win)] - sums[a]) / win));
    }
    // The rise over one window length, centred where the level climbs.
    const int lagSteps = std::max(1, int(std::lround(0.01 / hop)));
    env.assign(level.size(), 0.0);
    for (size_t k = size_t(lagSteps); k < level.size(); ++k)
        env[k] = std::max(0.0, level[k] - level[k - size_t(lagSteps)]);
    return env;
}

HeardOffset heardOffset(const HeardTrack& a, const HeardTrack& b, double maxLag, double from, double to,
                        double hop)
{
    HeardOffset result;
    if (!a.isValid() || !b.isValid() || hop <= 0.0 || maxLag < 0.0)
        return result;
    const std::vector<double> ea = onsetEnvelope(a.samples, a.rate, hop);
    const std::vector<double> eb = onsetEnvelope(b.samples, b.rate, hop);
    if (ea.empty() || eb.empty())
        return result;
    // Envelope step k of a lies at a.t0 + k hop on the clock; b's step j at
    // b.t0 + j hop. b heard lag later than a: a's step k meets b's step
    // k + (a.t0 - b.t0 + lag) / hop.
    const int first = std::max(0, int(from / hop));
    int last = int(ea.size()) - 1;
    if (to >= 0.0)
        last = std::min(last, int(to / hop));
    if (last <= first)
        return result;
    const int lags = int(std::ceil(maxLag / hop));
    std::vector<double> corr(size_t(2 * lags + 1), 0.0);
    for (int l = -lags; l <= lags; ++l) {
        // With a.t0 = 10.0, b.t0 = 10.2, a lag of 0.25 s and a 1 ms hop the shift is 50: a's step
        // k is compared with b's step k + 50.
        const double shift = (a.t0 - b.t0 + l * hop) / hop;
        double ab = 0.0, aa = 0.0, bb = 0.0;
        for (int k = first; k <= last; ++k) {
            const double x = ea[size_t(k)];
            const double y = at(eb, k + shift);
            ab += x * y;
            aa += x * x;
            bb += y * y;
        }
        // Steps of a that meet no frame of b add to aa but not to ab, so a lag with little overlap
        // scores low instead of winning on a few steps. The envelopes are never negative, which
        // keeps the score within 0 to 1.
        corr[size_t(l + lags)] = aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
    }
    const auto best = std::max_element(corr.begin(), corr.end());
    if (*best <= 0.0)
        return result;
    const int i = int(best - corr.begin());
    double refine = 0.0;
    if (i > 0 && i + 1 < int(corr.size())) {
        const double l = corr[size_t(i - 1)], c = corr[size_t(i)], r = corr[size_t(i + 1)];
        // The top of the parabola through the best score and its neighbours: 0.6, 0.9, 0.8 give
        // den = -0.4 and refine = 0.25, a quarter step towards the higher neighbour. At either end
        // of the search range a neighbour is missing and the whole step stands.
        const double den = l - 2.0 * c + r;
        if (den < 0.0)
            refine = std::clamp(0.5 * (l - r) / den, -0.5, 0.5);
    }
    result.found = true;
    result.seconds = (i - lags + refine) * hop;
    result.peak = *best;
    // Scores close to the peak belong to the same match and would hide a real rival. At a 1 ms
    // hop, lags 51 or more steps away count; when the search range holds none, runnerUp stays 0.
    const int apart = int(std::ceil(0.05 / hop));
    for (int k = 0; k < int(corr.size()); ++k)
        if (std::abs(k - i) > apart)
            result.runnerUp = std::max(result.runnerUp, corr[size_t(k)]);
    return result;
}

} // namespace testsupport
