#pragma once

#include "analysis/CToneCarpet.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/ToneRecog.h"
#include "neural/EnsRecogValues.h"
#include "neural/ToneSeg.h"

#include <QVector>

#include <memory>
#include <vector>

// Shared pieces of the voice recogniser tests.
namespace neurotest {

// A tone recogniser for pitches 21 .. 108 at 100 ticks per second over an
// empty spectrum of `samples` ticks: enough for the recognisers, which only
// read its pitch range and tick length.
struct ToneRecogScene
{
    std::unique_ptr<CWaveSpectrum> spectrum;
    CToneCarpet carpet;
    ToneRecog recog;

    explicit ToneRecogScene(int samples = 2000);
};

// An active ensemble voice over instrSet with the range lo .. hi.
EnsRecogValues voice(int lo, int hi, int instrSet = 1, int instrGroup = 0);

// The pitches of the tones, in order.
std::vector<int> pitches(const std::vector<ToneSeg>& tones);

} // namespace neurotest
