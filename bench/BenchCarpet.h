#pragma once

// The spectrum, tone carpet and tone recogniser of a recording, as the
// analysis benchmarks build them before what they time (header only: every
// .cpp of bench/ is a program of its own).

#include "BenchRecording.h"

#include "analysis/CToneCarpet.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/CreateFFTSpectrumFromPool.h"
#include "analysis/ToneRecog.h"
#include "tools/Tools.h"

#include <QString>

#include <memory>

namespace benchrec {

// The document's analysis of a mono pool at kRate: spectrum (100 samples per
// second, Gaussian window of 0.1 s, bins up to 5 kHz), tone carpet and tone
// recogniser (pitches 21 to 108, 440 Hz).
struct CarpetScene
{
    std::unique_ptr<CWaveSpectrum> spectrum;
    CToneCarpet carpet;
    ToneRecog recog;
    QString error;

    // False, with error set, when the spectrum cannot be made.
    bool build(CWavePool* pool)
    {
        const int n = pool->numSamples();
        spectrum.reset(Wave_createFFTSpectrumFromPool(pool, nullptr, 1, 0, n - 1, fftSizeForWindow(0.1, kRate),
                                                      100.0, 1, 2.0, true, true, 5000.0, &error, nullptr));
        if (!spectrum)
            return false;
        carpet.setNumSamples(spectrum->numSamples());
        recog.init(spectrum.get(), nullptr, &carpet, 21, 108, 440.0);
        recog.calcCarpet(0, spectrum->numSamples() - 1, nullptr);
        return true;
    }
};

} // namespace benchrec
