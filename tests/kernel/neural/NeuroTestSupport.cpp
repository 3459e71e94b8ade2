/*
 * Builds the scene and the small helpers that the voice recogniser tests share.
 */
#include "NeuroTestSupport.h"

namespace neurotest {

ToneRecogScene::ToneRecogScene(int samples)
{
    spectrum.reset(new CWaveSpectrum);
    // 257 is the number of bins of a 512 point real FFT, 512 / 2 + 1.
    spectrum->setSize(samples, 257);
    spectrum->setFrqsFFT(11025, 512);
    spectrum->setSampleRate(100.0);
    spectrum->setWaveSampleRate(11025);
    spectrum->setFFT(true);
    carpet.setNumSamples(samples);
    // recog is the last member declared, so it is destroyed before the spectrum and carpet whose
    // raw pointers it gets here.
    recog.init(spectrum.get(), nullptr, &carpet, 21, 108, 440.0);
}

EnsRecogValues voice(int lo, int hi, int instrSet, int instrGroup)
{
    EnsRecogValues v;
    v.instrSet = instrSet;
    v.instrGroup = instrGroup;
    v.minPitch = lo;
    v.maxPitch = hi;
    return v;
}

std::vector<int> pitches(const std::vector<ToneSeg>& tones)
{
    std::vector<int> out;
    for (const ToneSeg& t : tones)
        out.push_back(t.pitch);
    return out;
}

} // namespace neurotest
