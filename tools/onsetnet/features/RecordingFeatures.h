#pragma once

#include "neural/NetInputFeatures.h"

#include <QString>

class CWavePool;

// The analysis chain of a new transcription up to the onset network's input:
// the spectrum (100 samples per second, Gaussian window of 0.1 s, bins up to
// 10 kHz, mean of the channels), the tone carpet, the tuning, and the input
// features ("d-ampl") at the detected standard pitch.
class RecordingFeatures
{
public:
    // Analyses the pools (pool1 may be null for mono). False with *error set
    // when the spectrum cannot be made.
    bool analyse(CWavePool* pool0, CWavePool* pool1, QString* error);

    double stdPitchFrq() const { return m_stdPitchFrq; }
    int numSamples() const { return m_numSamples; }
    const NetInputFeatures& features() const { return m_features; }

private:
    double m_stdPitchFrq = 440.0;
    int m_numSamples = 0;
    NetInputFeatures m_features;
};
