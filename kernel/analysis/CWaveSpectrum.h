#pragma once

#include "analysis/CSpecSample.h"

#include <complex>
#include <cstdint>
#include <utility>
#include <vector>

class CBackgrWorkProt;
class CSerializer;
template <typename T>
class CThreadCache;

// The short-time spectrum of one audio channel: numSamples spectrum samples
// taken at sampleRate samples per second, each holding for every frequency of
// the shared frequency list frqs an amplitude, a phase and a frequency
// deviation in four bytes (see CSpecSample).
//
// Phase convention: a component A cos(2 pi f t + theta) of the windowed signal
// is stored with phase -theta - pi / 2 minus the frequency's phase advance
// (2 pi f timeStep), so the phases of a stationary component fall by 2 pi f
// per second from sample to sample.
//
// Invariants: every sample has numFrqs elements; frqs, frqMarks and
// phaseAdvance have numFrqs entries; phaseAdvance[i] is the phase code of
// 2 pi frqs[i] timeStep. Every operation that changes frqs, numFrqs or
// timeStep recomputes phaseAdvance.
//
// A spectrum carries no lock: one thread at a time may change it, except that
// the parallel computation lets each of its tasks fill its own samples. The
// helper operations that need work memory (peak groups, deviations,
// regrouping, phase propagation) take it from process-wide per-thread caches
// and may run on several threads at once on different spectra.
class CWaveSpectrum
{
public:
    // 200 samples of 500 default elements, frequencies i x 10 Hz, sample rate
    // 100, wave sample rate 10000, no FFT, rectangular window, time step 0.
    CWaveSpectrum();
    ~CWaveSpectrum();

    CWaveSpectrum(const CWaveSpectrum&) = default;
    CWaveSpectrum& operator=(const CWaveSpectrum&) = default;

    // Frees every vector (samples, frequencies, marks, advances); the sizes
    // become 0.
    void clear();

    // --- size and set-up --------------------------------------------------
    void setSize(int numSamples, int numFrqs);
    void setNumSamples(int n);
    void setNumFrqs(int n);
    // frqs[i] = rate / fftSize x i for every existing index.
    void setFrqsFFT(int rate, int fftSize);
    // Copies the first numFrqs entries of the list (missing ones count as 0;
    // numFrqs stays).
    void setFrqs(const std::vector<double>& frqs);
    void setFrqMarks(const std::vector<int>& marks);
    void setSampleRate(double rate) { m_sampleRate = rate; }
    void setWaveSampleRate(int rate) { m_waveSampleRate = rate; }
    void setFFT(bool fft) { m_fft = fft; }
    void setWindow(int kind, double param);
    void setTimeStep(double timeStep);
    // Times of samples from .. to (to < 0: the last sample) from the sample
    // rate, rounded to whole wave samples.
    void setSampleTimes(int from, int to);
    // Takes the frequency layout and the settings of other; numSamples and the
    // sample contents stay.
    void copyFormat(const CWaveSpectrum& other);

    // --- queries ----------------------------------------------------------
    int numSamples() const { return m_numSamples; }
    int numFrqs() const { return m_numFrqs; }
    double frq(int i) const { return m_frqs[static_cast<size_t>(i)]; }
    std::vector<double> frqs() const { return m_frqs; }
    const std::vector<int>& frqMarks() const { return m_frqMarks; }
    std::uint8_t phaseAdvance(int i) const { return m_phaseAdvance[static_cast<size_t>(i)]; }
    double maxFrq() const;
    double sampleRate() const { return m_sampleRate; }
    int waveSampleRate() const { return m_waveSampleRate; }
    bool isFFT() const { return m_fft; }
    double timeStep() const { return m_timeStep; }
    std::pair<int, double> window() const { return {m_windowKind, m_windowParam}; }
    double samplePeriod() const { return 1.0 / m_sampleRate; }
    double windowDuration() const { return 1.0 / m_frqs[1]; }
    // The stored time of sample i, or i / sampleRate when it is not set.
    double sampleTime(int i) const;
    // The element index of the frequency nearest to f (never 0 for FFT spectra).
    int frqToIndex(double f) const;
    // 0 when numFrqs < 2, else max(1, round(f / frqs[1])) without upper limit.
    int frqToFftIndex(double f) const;

    // Sample i (no range check).
    CSpecSample& sample(int i) { return m_samples[static_cast<size_t>(i)]; }
    const CSpecSample& sample(int i) const { return m_samples[static_cast<size_t>(i)]; }

    // --- sample operations ------------------------------------------------
    // Codes the first n / 2 + 1 bins of a forward FFT result (normalised by
    // its length) into s; n < 0 means the length of fft. s must have
    // n / 2 + 1 elements. Deviations are not touched.
    void fillFromFFT(CSpecSample& s, const std::vector<std::complex<double>>& fft, int n) const;
    // Rebuilds the full complex FFT vector (2m - 2 entries) of a sample of m
    // elements.
    void sampleToFFT(const CSpecSample& s, std::vector<std::complex<double>>& out) const;
    // Mixes two channel samples: mean amplitudes, phase and deviation of the
    // stronger channel.
    void getMonoSample(const CSpecSample& a, const CSpecSample& b, CSpecSample& out) const;
    // Amplitudes of a (or the mean of a and b) smoothed with a triangular
    // kernel of 2 halfWidth + 1 weights.
    void getSmoothedAmpl(const CSpecSample& a, int halfWidth, std::vector<double>& out,
                         const CSpecSample* b = nullptr) const;
    // Splits an amplitude vector into groups around its peaks: peakOf[i] is the
    // peak of the group of index i, groupStart / groupEnd its bounds.
    void splitAmplInGroups(const std::vector<double>& ampl, std::vector<int>& peakOf,
                           std::vector<int>* groupStart, std::vector<int>* groupEnd) const;

    // --- phase and frequency refinement -------------------------------------
    // Deviations of every frequency in every sample from the phase advance
    // between neighbouring samples.
    void computeDeviations();
    // Deviations of one frequency in every sample; rebuildSteps forces the
    // step table of the sample times to be rebuilt (else it is reused from the
    // calling thread's last call).
    void computeDeviation(int frqIndex, bool rebuildSteps);
    // Deviations of every frequency in sample row, from its neighbour.
    void computeRowDeviations(int row);
    // Moves the energy of srcSample (a sample of src) to this spectrum's bins
    // at the components' real frequencies, smoothed over 2 smooth + 1 bins.
    void regroupRealFrqs(const CWaveSpectrum& src, const CSpecSample& srcSample, CSpecSample& out,
                         int smooth) const;
    // Rewrites the phases of samples from .. to so that they continue the
    // previous sample's phases: mode 0 nothing, 1 per frequency, 2 per peak
    // group (smoothing halfWidth). flags: one byte per frequency, nonzero =
    // rewrite; null = all.
    void propagatePhases(int from, int to, int mode, int halfWidth,
                         const std::vector<std::uint8_t>* flags = nullptr);
    // The same for a channel pair, keeping the phase differences between the
    // channels. Sizes, times and frequencies come from left.
    static void propagatePhasesStereo(CWaveSpectrum& left, CWaveSpectrum& right, int from, int to,
                                      int mode, int halfWidth,
                                      const std::vector<std::uint8_t>* flags);
    static void propagatePhasesStereo(CWaveSpectrum& left, CWaveSpectrum& right, int from, int to,
                                      int mode, int halfWidth);

    // --- storage ----------------------------------------------------------
    // Writes or reads the spectrum (no record version). withDeviations must be
    // the same for writing and reading. Returns false when prot reported
    // cancellation. Reading a damaged stream (counts that the stream cannot
    // hold, samples of the wrong size) leaves an empty spectrum and sets the
    // stream status to ReadCorruptData.
    bool serialize(CSerializer& ser, bool withDeviations, CBackgrWorkProt* prot);

private:
    struct StepTable;
    struct GroupWork;
    struct Work;

    // Process-wide per-thread work memory (idle limit 60 seconds).
    static CThreadCache<StepTable> s_stepCache;
    static CThreadCache<GroupWork> s_groupCache;
    static CThreadCache<Work> s_workCache;

    void recomputePhaseAdvance();
    // The deviation code of a phase difference over dt seconds at frequency f.
    static std::uint16_t deviationCode(double f, double phaseDiff, double dt);
    void propagateMode1(int n, int prev, double dt, const std::vector<std::uint8_t>* flags);
    void zeroLastAmplitudes(int from, int to);

    int m_numSamples = 200;
    int m_numFrqs = 500;
    double m_sampleRate = 100.0;
    std::vector<double> m_frqs;
    std::vector<int> m_frqMarks;
    std::vector<std::uint8_t> m_phaseAdvance;
    std::vector<CSpecSample> m_samples;
    int m_waveSampleRate = 10000;
    bool m_fft = false;
    int m_windowKind = 0;
    double m_windowParam = 0.0;
    double m_timeStep = 0.0;
};
