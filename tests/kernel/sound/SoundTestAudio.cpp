/*
 * Helpers for tests that judge sound by measuring it. A capture folder object points the
 * environment variable at its own temporary directory; once the output has run, the test reads the
 * recorded wave and the time of its first frame from there. Other functions make known input, a
 * sine or a spectrum with chosen bins, and measure frequency, level, peak or one tone's amplitude.
 * The measuring functions index the vector unchecked, so from + count must not exceed its size.
 */
#include "SoundTestAudio.h"

#include "analysis/CFourierTransform.h"
#include "analysis/CWaveSpectrum.h"
#include "codes/ValueCodes.h"
#include "audio/CWaveFileIO.h"
#include "audio/CWavePool.h"

#include <QFile>

#include <chrono>
#include <cmath>

namespace {
const char* const kCaptureVar = "ONDIVO_AUDIO_CAPTURE";
}

CaptureFolder::CaptureFolder()
{
    // qgetenv returns an empty array for an unset variable and for an empty one, so this flag
    // tells the destructor whether to restore or to unset.
    m_hadPrevious = qEnvironmentVariableIsSet(kCaptureVar);
    m_previous = qgetenv(kCaptureVar);
    qputenv(kCaptureVar, m_dir.path().toLocal8Bit());
}

CaptureFolder::~CaptureFolder()
{
    if (m_hadPrevious)
        qputenv(kCaptureVar, m_previous);
    else
        qunsetenv(kCaptureVar);
}

std::vector<std::unique_ptr<CWavePool>> CaptureFolder::readWave(const QString& name) const
{
    std::vector<std::unique_ptr<CWavePool>> result;
    CWavePool* p0 = nullptr;
    CWavePool* p1 = nullptr;
    QString err;
    if (!CWaveFileIO::createWavePoolFromWaveFile(file(name + QStringLiteral(".wav")), true, &p0, &p1, &err, nullptr))
        return result;
    result.emplace_back(p0);
    // p1 stays null for a mono recording, so the size of the result is the channel count.
    if (p1)
        result.emplace_back(p1);
    return result;
}

double CaptureFolder::firstFrameTime(const QString& name) const
{
    QFile f(file(name + QStringLiteral(".t0")));
    if (!f.open(QIODevice::ReadOnly))
        return -1.0;
    bool ok = false;
    // The first line holds nanoseconds as text: 1500000000 gives 1.5 s. Text that is no number
    // gives -1, like a file that does not open.
    const qint64 ns = f.readLine().trimmed().toLongLong(&ok);
    return ok ? ns * 1e-9 : -1.0;
}

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double peakFrequency(const std::vector<float>& samples, int from, int count, int rate)
{
    int n = 65536;
    while (n < count)
        n *= 2;
    CFourierTransform fft(n);
    std::vector<std::complex<double>> data(static_cast<size_t>(n));
    for (int i = 0; i < count; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / (count - 1));
        data[static_cast<size_t>(i)] = samples[static_cast<size_t>(from + i)] * w;
    }
    fft.forward(data);
    int best = 1;
    // The search leaves out bin 0 and stops short of n / 2 - 1, so that best has a neighbour on
    // both sides for the interpolation.
    for (int k = 1; k < n / 2 - 1; ++k)
        if (std::abs(data[static_cast<size_t>(k)]) > std::abs(data[static_cast<size_t>(best)]))
            best = k;
    const double a = std::abs(data[static_cast<size_t>(best - 1)]);
    const double b = std::abs(data[static_cast<size_t>(best)]);
    const double c = std::abs(data[static_cast<size_t>(best + 1)]);
    const double den = a - 2 * b + c;
    // The vertex of the parabola through the three magnitudes, in bins from best: 1, 3, 2 give den
    // -3 and a shift of +1/6, towards the larger neighbour.
    const double shift = den != 0.0 ? 0.5 * (a - c) / den : 0.0;
    return (best + shift) * rate / n;
}

double levelDb(const std::vector<float>& samples, int from, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        const double v = samples[static_cast<size_t>(from + i)];
        sum += v * v;
    }
    // The floor of 1e-20 turns silence into -200 dB instead of minus infinity. A sine of amplitude
    // 0.3 has a mean square of 0.045, about -13.5 dB.
    return 10.0 * std::log10(std::max(sum / std::max(1, count), 1e-20));
}

double peakAbs(const std::vector<float>& samples, int from, int count)
{
    double m = 0.0;
    for (int i = 0; i < count; ++i)
        m = std::max(m, double(std::fabs(samples[static_cast<size_t>(from + i)])));
    return m;
}

std::vector<float> sine(double f, double a, int n, int rate, double phase)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<float>(a * std::sin(2.0 * M_PI * f * i / rate + phase));
    return v;
}

std::unique_ptr<CWaveSpectrum> makeFftSpectrum(int numSamples, int numFrqs, int rate, double samplesPerSecond,
                                               int windowKind)
{
    auto s = std::make_unique<CWaveSpectrum>();
    s->setSize(numSamples, numFrqs);
    s->setFrqsFFT(rate, 2 * numFrqs - 2);
    s->setFFT(true);
    s->setWaveSampleRate(rate);
    s->setSampleRate(samplesPerSecond);
    s->setWindow(windowKind, windowKind ? 2.5 : 0.0);
    // Half the FFT length in seconds: 1025 bins at 22050 Hz give 1024 / 22050, about 46 ms.
    s->setTimeStep((numFrqs - 1) / double(rate));
    for (int i = 0; i < numSamples; ++i)
        s->sample(i).clearValues(true, true, true);
    return s;
}

void setBin(CSpecSample& s, int bin, double a)
{
    s.values[static_cast<size_t>(bin)].ampl = cubicCode8::encode(a);
    s.values[static_cast<size_t>(bin)].phase = phaseCode8::zeroCode;
}

double toneAmplitude(const std::vector<float>& samples, int from, int count, double f, int rate)
{
    double re = 0.0, im = 0.0;
    for (int i = 0; i < count; ++i) {
        const double x = samples[static_cast<size_t>(from + i)];
        const double w = 2.0 * M_PI * f * i / rate;
        re += x * std::cos(w);
        im += x * std::sin(w);
    }
    // Over whole periods a sine of amplitude A correlates to A * count / 2, hence the factor 2 /
    // count. Taking the root over both sums makes the result independent of the phase.
    return 2.0 * std::sqrt(re * re + im * im) / count;
}
