#pragma once

#include "analysis/CSpecSample.h"

#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <QThread>

#include <array>
#include <atomic>
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

class CFilterKernel;
class CFourierTransform;
class CSoundOutput;
class CWavePool;
class CWaveSpectrum;

// A one-shot wave pool handed to the resynthesis (a metronome click): the
// pool (not owned) and its volume.
struct CDurSoundXMixPool
{
    CWavePool* pool = nullptr;
    double volume = 1.0;
};

// Turns spectrum samples back into sound. The engine holds the spectrum
// sample that should sound now (one per channel); its thread renders one
// block per step from it and keeps one stream of the audio output filled up
// to the output's latency.
//
// FFT mode: each step turns the current sample into a complex spectrum,
// transforms it back and overlap-adds the windowed result, after correcting
// its phases against the previous step. Additive mode: one sine oscillator
// per non-silent bin, or up to 16 harmonics per bin from an overtone
// structure. In both modes a cyclic pool can be mixed in at a fixed period
// with a loudness that follows the synthesised signal, and one-shot pools on
// request.
//
// Threads: start() primes the stream in the caller's thread; then the engine
// thread runs every step at time-critical priority. changeSamples and
// playWavePool come from the driving thread. The engine's mutex is held only
// to copy or replace the current samples, the overtone structure and the
// pending pools; it is never held while the output is called.
class CDurSoundSynth : public QThread
{
public:
    typedef std::array<double, 16> OvertoneRow;
    typedef std::vector<OvertoneRow> OvertoneStructure;

    CDurSoundSynth();
    ~CDurSoundSynth() override;

    // Validates, prepares and starts the engine; false with errorText() set
    // when a check fails. sample0 and sample1 may be null (not both).
    bool start(CSoundOutput* output, int stream, bool stereo, CWaveSpectrum* spectrum, double synthRate,
               int phaseCorrMode, int phaseCorrParam, const CSpecSample* sample0, const OvertoneStructure& overtones,
               const CSpecSample* sample1, bool fftMode, CWavePool* cyclicPool, double cyclicPeriod,
               double cyclicVolume);
    // Asks the thread to end and waits for it (1 ms polls).
    void stopEngine();
    bool isEngineRunning() const { return m_running.load(); }
    QString errorText() const { return m_errorText; }

    // Replaces the current samples (any thread; nothing unless running).
    void changeSamples(const CSpecSample* sample0, const OvertoneStructure& overtones, const CSpecSample* sample1);
    // Mixes pool in once from the next step on (any thread; nothing unless
    // running).
    void playWavePool(CWavePool* pool, double volume);

    // Renders one block and writes it to the stream.
    void step(bool correctPhases, bool silent);

    // The sound offset in FFT mode at synthRate (s): a sample handed to the
    // engine is heard around this span after the start of its block, and
    // what is heard there is the recording at the sample's time plus the
    // same span. Windowed spectra are overlap-added around the window's
    // centre (half an FFT length); with a rectangular window a block is cut
    // from the window's start, and its middle (half a block) stands for it.
    static double soundOffset(const CWaveSpectrum& spectrum, double synthRate);

    // Set up by start: samples per block, FFT size (0 in additive mode),
    // ring slots, overlap length, step rate, and the window (FFT mode).
    int blockLength() const { return m_blockLen; }
    int fftSize() const { return m_fftSize; }
    int ringSlots() const { return m_ringSlots; }
    int overlapLength() const { return m_overlapLen; }
    double stepRate() const { return m_stepRate; }
    const CFilterKernel* window() const { return m_window.get(); }
    int windowKind() const { return m_windowKindUsed; }
    double windowParam() const { return m_windowParamUsed; }

protected:
    void run() override;

private:
    struct ActiveMix
    {
        CWavePool* pool = nullptr;
        double volume = 1.0;
        std::int64_t startFrame = 0;
    };
    // Current samples from the given ones (see start).
    void setCurrentSamples(const CSpecSample* sample0, const CSpecSample* sample1, const CWaveSpectrum& format);
    void freeRings();
    void synthesiseFFT(int ch);
    void synthesiseAdditive(int ch);
    void mixPool(const CWavePool& pool, double t0, double scale, int channels);

    std::atomic<bool> m_running{false};
    QString m_errorText;
    double m_cyclicClock;
    CSoundOutput* m_output = nullptr;
    int m_stream = 0;
    bool m_stereo = false;
    bool m_hasSample[2] = {false, false};
    double m_outputLatency = 0.0;
    int m_phaseMode = 0;
    int m_phaseParam = 0;
    double m_cyclicPeriod = 0.0;
    double m_cyclicVolume = 1.0;
    int m_numFrqs = 0;
    double m_stepRate = 0.0;
    int m_sampleRate = 0;
    int m_blockLen = 0;
    int m_ringSlots = 0;
    int m_overlapLen = 0;
    int m_fftSize = 0;
    int m_windowMode = 0;
    int m_windowKindUsed = 0;
    double m_windowParamUsed = 0.0;
    double m_envDecay = 0.0;
    std::unique_ptr<CWaveSpectrum> m_rings[2];
    OvertoneStructure m_overtones;
    std::unique_ptr<CFourierTransform> m_fft;
    std::unique_ptr<CFilterKernel> m_window;
    CWavePool* m_cyclicPool = nullptr;
    CSpecSample m_current[2];
    OvertoneStructure m_pendingOvertones;
    QList<CWavePool*> m_pendingPools;
    QList<double> m_pendingVolumes;
    std::vector<ActiveMix> m_mixes;
    int m_slot = 0;
    std::atomic<bool> m_stopRequest{false};
    double m_envelope = 0.0;
    QRecursiveMutex m_mutex;
    std::vector<std::complex<double>> m_fftBuf;
    std::vector<double> m_acc;
    std::vector<float> m_block[2];
    std::vector<double> m_olaSynthWeights;   // the synthesis window
    std::vector<double> m_olaNormWeights;    // synthesis x analysis window
    std::vector<double> m_olaSum[2];
    std::vector<double> m_olaWeight[2];
};
