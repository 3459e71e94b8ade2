/*
 * Builds small recognition scenes for the neural tests, either from a silent spectrum or from
 * rendered tones, and copies folders. In both scenes the spectrum comes first, then the carpet
 * gets the same number of samples, and the recogniser is initialised last with pointers to both.
 */
#include "NeuralTestScene.h"

#include "../analysis/ToneTestAudio.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

void NeuralTestScene::buildSilent(int samples, int minPitch, int maxPitch)
{
    spectrum.reset(new CWaveSpectrum);
    // An FFT of 512 points has 512 / 2 + 1 = 257 frequency bins.
    spectrum->setSize(samples, 257);
    spectrum->setFrqsFFT(11025, 512);
    spectrum->setSampleRate(100.0);
    spectrum->setWaveSampleRate(11025);
    spectrum->setFFT(true);
    carpet.setNumSamples(samples);
    ASSERT_TRUE(recog.init(spectrum.get(), nullptr, &carpet, minPitch, maxPitch, 440.0));
}

void NeuralTestScene::buildTones(int minPitch, int maxPitch)
{
    std::vector<ToneTestNote> notes;
    toneTestMelody(notes, {64, 67, 71, 100}, 0.1, 0.4);
    toneTestChord(notes, {45, 57}, 0.3, 1.4);
    wave = toneTestRender(notes, 2.0, 22050, 440.0, 0.003, 1);
    spectrum = toneTestSpectrum(wave.get());
    carpet.setNumSamples(spectrum->numSamples());
    ASSERT_TRUE(recog.init(spectrum.get(), nullptr, &carpet, minPitch, maxPitch, 440.0));
}

bool neuralTestCopyFolder(const QString& src, const QString& dest)
{
    QDir from(src);
    if (!QDir().mkpath(dest))
        return false;
    // Stops at the first failure and leaves what was copied so far. QFile::copy does not
    // overwrite, so an existing target file makes the copy fail.
    for (const QFileInfo& e : from.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
        const QString target = dest + QLatin1Char('/') + e.fileName();
        if (e.isDir() ? !neuralTestCopyFolder(e.filePath(), target) : !QFile::copy(e.filePath(), target))
            return false;
    }
    return true;
}
