#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <vector>

class CWavePool;
class CWaveSpectrum;

// Makes the program's sound go into a capture folder for the life of the
// object (ONDIVO_AUDIO_CAPTURE), so that no sound card is needed; the
// previous setting comes back afterwards. Create it before the audio output.
class CaptureFolder
{
public:
    CaptureFolder();
    ~CaptureFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // The channels of "<name>.wav" (one pool per channel); empty when the
    // file cannot be read.
    std::vector<std::unique_ptr<CWavePool>> readWave(const QString& name = QStringLiteral("wave")) const;
    // The steady-clock time of the first captured frame, in seconds; -1 when
    // there is none.
    double firstFrameTime(const QString& name = QStringLiteral("wave")) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

// The steady clock in seconds (the clock of the capture's ".t0" file).
double steadySeconds();

// The frequency of the strongest component of samples from .. from + count
// (Hann window, zero-padded FFT of at least 65536 points, parabolic
// interpolation between bins).
double peakFrequency(const std::vector<float>& samples, int from, int count, int rate);
// Root mean square of samples from .. from + count, in dB (full scale 1.0).
double levelDb(const std::vector<float>& samples, int from, int count);
// The largest absolute value of samples from .. from + count.
double peakAbs(const std::vector<float>& samples, int from, int count);

// A sine of frequency f and amplitude a, n samples at rate.
std::vector<float> sine(double f, double a, int n, int rate, double phase = 0.0);

class CSpecSample;

// An empty FFT spectrum of numSamples samples: numFrqs bins (FFT size
// 2 numFrqs - 2) at the wave sample rate rate, samplesPerSecond samples a
// second, window kind windowKind (Gaussian 2.5 unless 0).
std::unique_ptr<CWaveSpectrum> makeFftSpectrum(int numSamples, int numFrqs, int rate, double samplesPerSecond,
                                               int windowKind = 1);
// Sets bin of s to amplitude a (and phase 0).
void setBin(CSpecSample& s, int bin, double a);
// The amplitude of the component of frequency f in samples from .. from +
// count (correlation with a sine and a cosine).
double toneAmplitude(const std::vector<float>& samples, int from, int count, double f, int rate);
