#include "RecordingFeatures.h"

#include "analysis/CToneCarpet.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/CreateFFTSpectrumFromPool.h"
#include "analysis/ToneRecog.h"
#include "audio/CWavePool.h"
#include "neural/FeatureMatrix.h"

bool RecordingFeatures::analyse(CWavePool* pool0, CWavePool* pool1, QString* error)
{
    const int last = pool0->numSamples() - 1;
    const int stereoMode = pool1 ? 0 : 1;
    std::unique_ptr<CWaveSpectrum> spectrum(Wave_createFFTSpectrumFromPool(
        pool0, pool1, stereoMode, 0, last, fftSizeForWindow(0.1, int(pool0->sampleRate())), 100.0, 1, 2.0, true,
        true, 10000.0, error, nullptr));
    if (!spectrum)
        return false;
    m_numSamples = spectrum->numSamples();

    CToneCarpet carpet;
    carpet.setNumSamples(m_numSamples);
    ToneRecog recog;
    recog.init(spectrum.get(), nullptr, &carpet, 21, 108, 440.0);
    recog.calcCarpet(0, m_numSamples - 1, nullptr);
    double deviation = 0.0;
    m_stdPitchFrq = 440.0;
    if (recog.calcStdPitchFrq(-1, 0, m_numSamples - 1, m_stdPitchFrq, deviation, nullptr) != 0)
        m_stdPitchFrq = 440.0;
    recog.init(spectrum.get(), nullptr, &carpet, 21, 108, m_stdPitchFrq);

    // d-ampl: the ten tone-profile bins of each pitch summed.
    m_ampl = std::make_shared<FeatureMatrix>(QStringLiteral("d-ampl"), m_numSamples, 21, 125);
    const int minPitch = recog.minPitch();
    for (int s = 0; s < m_numSamples; ++s) {
        const CToneProfileCacheSample* sample = recog.getToneProfileCacheSample(s, -1, true, true);
        for (size_t b = 0; b < sample->profile.size(); ++b) {
            const int p = minPitch + int(b) / 10;
            if (p >= 21 && p <= 125)
                m_ampl->setValue(p - 21, s, m_ampl->value(p - 21, s) + float(sample->profile[b]));
        }
        recog.unlockToneProfileCacheSample(sample, -1, true, true);
    }
    return true;
}
