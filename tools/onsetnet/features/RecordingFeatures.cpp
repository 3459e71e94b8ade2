/*
 * Sets up the recogniser twice over one spectrum: first at 440 Hz, to calculate the carpet and
 * estimate the standard pitch, then at the pitch found, for the input features. The second setup
 * must come before the feature calculation, which receives the recogniser.
 */
#include "RecordingFeatures.h"

#include "analysis/CToneCarpet.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/CreateFFTSpectrumFromPool.h"
#include "analysis/ToneRecog.h"
#include "audio/CWavePool.h"

#include <memory>

bool RecordingFeatures::analyse(CWavePool* pool0, CWavePool* pool1, QString* error)
{
    const int last = pool0->numSamples() - 1;
    const int stereoMode = pool1 ? 0 : 1;
    std::unique_ptr<CWaveSpectrum> spectrum(Wave_createFFTSpectrumFromPool(
        pool0, pool1, stereoMode, 0, last, fftSizeForWindow(0.1, pool0->sampleRate()), 100.0, 1, 2.0, true, true,
        10000.0, error, nullptr));
    if (!spectrum)
        return false;
    // Counts spectrum samples from here on, not the audio samples that last refers to.
    m_numSamples = spectrum->numSamples();

    CToneCarpet carpet;
    carpet.setNumSamples(m_numSamples);
    ToneRecog recog;
    recog.init(spectrum.get(), nullptr, &carpet, 21, 108, 440.0);
    recog.calcCarpet(0, m_numSamples - 1, nullptr);
    double deviation = 0.0;
    m_stdPitchFrq = 440.0;
    // A non-zero result restores 440 Hz, whatever the call has left in the member.
    if (recog.calcStdPitchFrq(-1, 0, m_numSamples - 1, m_stdPitchFrq, deviation, nullptr) != 0)
        m_stdPitchFrq = 440.0;
    recog.init(spectrum.get(), nullptr, &carpet, 21, 108, m_stdPitchFrq);
    return m_features.calc(&recog, QStringLiteral("a"), nullptr);
}
