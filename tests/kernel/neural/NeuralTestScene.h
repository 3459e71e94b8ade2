#pragma once

#include "analysis/CToneCarpet.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/ToneRecog.h"
#include "audio/CWavePool.h"

#include <QString>

#include <memory>

// A tone recognition for the neural tests: over a silent spectrum of any
// length (cheap), or over a short rendered recording with a few tones.
struct NeuralTestScene
{
    std::unique_ptr<CWavePool> wave;
    std::unique_ptr<CWaveSpectrum> spectrum;
    CToneCarpet carpet;
    ToneRecog recog;

    // samples spectrum samples (100 per second) without content.
    void buildSilent(int samples, int minPitch = 21, int maxPitch = 108);
    // About two seconds of tones (pitches 45, 57, 64 and 100 among them).
    void buildTones(int minPitch = 21, int maxPitch = 108);
};

// Copies the folder src with everything in it to dest (created).
bool neuralTestCopyFolder(const QString& src, const QString& dest);
