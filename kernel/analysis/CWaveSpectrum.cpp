/*
 * Holds a spectrum as samples of byte-coded amplitudes and phases with 16-bit frequency
 * deviations, and converts, smooths, stores and edits it. fillFromFFT() codes FFT output with
 * phases referred to timeStep after the window start, and sampleToFFT() undoes this; both use
 * m_phaseAdvance, which has to follow the frequencies and the time step. computeDeviations()
 * derives deviations from the phases of neighbouring samples, and regrouping and phase propagation
 * read them, so they must be up to date by then. Mode 2 of the propagation smooths amplitudes,
 * splits them into peak groups and turns each group as a unit.
 */
#include "analysis/CWaveSpectrum.h"

#include "backgrwork/CBackgrWorkProt.h"
#include "codes/ValueCodes.h"
#include "serializer/CSerializer.h"
#include "analysis/CFilterKernel.h"
#include "analysis/CThreadCache.h"
#include "tools/Err.h"
#include "tools/Tools.h"

#include <QString>

#include <algorithm>
#include <cmath>

// Work memory of the operations below, one object per thread in process-wide
// caches, so that the per-sample operations allocate nothing after their
// first use on a thread.

// Time steps between neighbouring samples, in whole wave samples, and the
// deviation codes of one frequency per step and phase-difference code.
struct CWaveSpectrum::StepTable
{
    int count = 0;
    std::vector<double> steps;
    // Index into steps for the pair of samples i and i + 1. Its length, the sample count minus
    // one, is what computeDeviation() checks to see whether a cached table fits.
    std::vector<int> stepOfSample;
    std::vector<int> rawSteps;           // step of every sample pair, in wave samples
    std::vector<int> distinctSteps;      // the distinct values of rawSteps, ascending
    std::vector<std::uint16_t> devCodes; // count x 256
};

// Peaks and group bounds of splitAmplInGroups.
struct CWaveSpectrum::GroupWork
{
    std::vector<int> peaks;
    std::vector<int> bounds;
};

// Regrouping and phase propagation.
struct CWaveSpectrum::Work
{
    CFilterKernel kernel;
    // The smooth value the kernel was built for. regroupRealFrqs() rejects negative values, so -1
    // matches none and the first use builds the kernel.
    int kernelSmooth = -1;
    std::vector<double> num;
    std::vector<double> den;
    std::vector<double> ampl;
    std::vector<int> peakOf;
};

CThreadCache<CWaveSpectrum::StepTable> CWaveSpectrum::s_stepCache(60);
CThreadCache<CWaveSpectrum::GroupWork> CWaveSpectrum::s_groupCache(60);
CThreadCache<CWaveSpectrum::Work> CWaveSpectrum::s_workCache(60);

namespace {
constexpr double waveSpectrumTwoPi = 2.0 * valueCodes::pi;

inline double waveSpectrumAmp(const CSpecSample::Element& e)
{
    return cubicCode8::decode(e.ampl);
}
inline double waveSpectrumPhase(const CSpecSample::Element& e)
{
    return phaseCode8::decode(e.phase);
}
inline double waveSpectrumDev(const CSpecSample::Element& e)
{
    return linearCode16::decode(linearCode16::Signed60, e.dev);
}
inline std::uint16_t waveSpectrumDevCode(double hz)
{
    return linearCode16::encode(linearCode16::Signed60, hz);
}
} // namespace

// ---------------------------------------------------------------------------
// Construction, size and set-up
// ---------------------------------------------------------------------------

CWaveSpectrum::CWaveSpectrum()
{
    m_frqs.resize(static_cast<size_t>(m_numFrqs));
    for (int i = 0; i < m_numFrqs; ++i)
        m_frqs[static_cast<size_t>(i)] = i * 10.0;
    m_frqMarks.assign(static_cast<size_t>(m_numFrqs), 1);
    CSpecSample proto;
    proto.resize(m_numFrqs);
    m_samples.assign(static_cast<size_t>(m_numSamples), proto);
    recomputePhaseAdvance();
}

CWaveSpectrum::~CWaveSpectrum()
{
    clear();
}

void CWaveSpectrum::clear()
{
    // Swapping with an empty temporary gives the memory back, which clear() on the vector would
    // not promise.
    std::vector<CSpecSample>().swap(m_samples);
    std::vector<double>().swap(m_frqs);
    std::vector<int>().swap(m_frqMarks);
    std::vector<std::uint8_t>().swap(m_phaseAdvance);
    m_numSamples = 0;
    m_numFrqs = 0;
}

void CWaveSpectrum::setSize(int numSamples, int numFrqs)
{
    // Samples that go are dropped before the others are resized, and new
    // samples get their final size at once: every element vector is
    // allocated only once.
    numSamples = std::max(0, numSamples);
    if (static_cast<size_t>(numSamples) < m_samples.size()) {
        m_samples.resize(static_cast<size_t>(numSamples));
        m_numSamples = numSamples;
    }
    // The order matters: setNumSamples() builds new samples with m_numFrqs elements, so the
    // frequency count has to be final before it runs.
    setNumFrqs(numFrqs);
    setNumSamples(numSamples);
}

void CWaveSpectrum::setNumSamples(int n)
{
    n = std::max(0, n);
    if (static_cast<size_t>(n) > m_samples.size()) {
        CSpecSample proto;
        proto.resize(m_numFrqs);
        m_samples.resize(static_cast<size_t>(n), proto);
    } else {
        m_samples.resize(static_cast<size_t>(n));
    }
    m_numSamples = n;
}

void CWaveSpectrum::setNumFrqs(int n)
{
    n = std::max(0, n);
    for (CSpecSample& s : m_samples)
        s.resize(n);
    m_frqs.resize(static_cast<size_t>(n), 0.0);
    m_frqMarks.resize(static_cast<size_t>(n), 1);
    m_numFrqs = n;
    recomputePhaseAdvance();
}

void CWaveSpectrum::setFrqsFFT(int rate, int fftSize)
{
    // Bin i lies at i * rate / fftSize: 48000 and 1024 give a step of 46.875 Hz, so bin 10 is at
    // 468.75 Hz.
    const double step = double(rate) / double(fftSize);
    for (int i = 0; i < m_numFrqs; ++i)
        m_frqs[static_cast<size_t>(i)] = step * i;
    recomputePhaseAdvance();
}

void CWaveSpectrum::setFrqs(const std::vector<double>& frqs)
{
    // numFrqs stays: the caller sizes the spectrum first. A shorter list would
    // break the invariant, so missing entries become 0.
    const size_t n = static_cast<size_t>(m_numFrqs);
    m_frqs.assign(n, 0.0);
    std::copy_n(frqs.begin(), std::min(n, frqs.size()), m_frqs.begin());
    recomputePhaseAdvance();
}

void CWaveSpectrum::setFrqMarks(const std::vector<int>& marks)
{
    const size_t n = static_cast<size_t>(m_numFrqs);
    m_frqMarks.assign(n, 1);
    std::copy_n(marks.begin(), std::min(n, marks.size()), m_frqMarks.begin());
}

void CWaveSpectrum::setWindow(int kind, double param)
{
    m_windowKind = kind;
    m_windowParam = param;
}

void CWaveSpectrum::setTimeStep(double timeStep)
{
    m_timeStep = timeStep;
    recomputePhaseAdvance();
}

void CWaveSpectrum::setSampleTimes(int from, int to)
{
    if (to < 0 || to >= m_numSamples)
        to = m_numSamples - 1;
    from = std::max(0, from);
    const double period = 1.0 / m_sampleRate;
    // Times are rounded to whole wave samples: at 1000 samples per second and a wave rate of
    // 44100, sample 1 falls on 44.1 and is stored as 44 / 44100 s. This keeps the distinct steps
    // in computeDeviation() few.
    for (int i = from; i <= to; ++i)
        m_samples[static_cast<size_t>(i)].time =
            double(roundToInt(m_waveSampleRate * (period * i))) / double(m_waveSampleRate);
}

void CWaveSpectrum::copyFormat(const CWaveSpectrum& other)
{
    // This rebuilds the phase advance from the old frequencies and time step, so it is rebuilt
    // again at the end, once both are copied.
    setNumFrqs(other.m_numFrqs);
    m_frqs = other.m_frqs;
    m_frqMarks = other.m_frqMarks;
    m_sampleRate = other.m_sampleRate;
    m_waveSampleRate = other.m_waveSampleRate;
    m_fft = other.m_fft;
    m_windowKind = other.m_windowKind;
    m_windowParam = other.m_windowParam;
    m_timeStep = other.m_timeStep;
    recomputePhaseAdvance();
}

void CWaveSpectrum::recomputePhaseAdvance()
{
    // Each entry codes the phase a frequency runs through in timeStep: 100 Hz over 0.0025 s is a
    // quarter turn, pi / 2. A table that lags behind the frequencies or the time step would shift
    // converted phases.
    m_phaseAdvance.resize(static_cast<size_t>(m_numFrqs));
    for (int i = 0; i < m_numFrqs; ++i)
        m_phaseAdvance[static_cast<size_t>(i)] =
            phaseCode8::encode(waveSpectrumTwoPi * m_frqs[static_cast<size_t>(i)] * m_timeStep);
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

double CWaveSpectrum::maxFrq() const
{
    return m_numFrqs > 0 ? m_frqs[static_cast<size_t>(m_numFrqs) - 1] : 0.0;
}

double CWaveSpectrum::sampleTime(int i) const
{
    // A negative stored time means that none was set; the sample then lies on the regular grid,
    // sample 50 at 100 per second being at 0.5 s.
    const double t = m_samples[static_cast<size_t>(i)].time;
    return t < 0.0 ? i / m_sampleRate : t;
}

int CWaveSpectrum::frqToIndex(double f) const
{
    if (m_fft) {
        if (m_numFrqs < 2)
            return m_numFrqs - 1;
        int i = std::min(roundToInt(f / m_frqs[1]), m_numFrqs - 1);
        // The zero-frequency bin is never returned here: with bins 10 Hz apart, 3 Hz rounds to 0
        // and yields 1.
        return i < 2 ? 1 : i;
    }
    // Finds the first nonzero frequency at or above f, then takes the nearer of it and its lower
    // neighbour, the upper one on ties. With 0, 100, 200, f = 140 gives 1 and f = 150 gives 2. The
    // scan relies on ascending frequencies.
    int i = 0;
    while (i < m_numFrqs && !(m_frqs[static_cast<size_t>(i)] != 0.0 && m_frqs[static_cast<size_t>(i)] >= f))
        ++i;
    if (i >= m_numFrqs)
        return m_numFrqs - 1;
    if (i > 0 && m_frqs[static_cast<size_t>(i) - 1] != 0.0) {
        const double above = m_frqs[static_cast<size_t>(i)] - f;
        const double below = f - m_frqs[static_cast<size_t>(i) - 1];
        return above > below ? i - 1 : i;
    }
    return i;
}

int CWaveSpectrum::frqToFftIndex(double f) const
{
    if (m_numFrqs < 2)
        return 0;
    // Unlike frqToIndex(), this has no upper limit, so the result can lie beyond the last bin and
    // has to be checked before it is used as an index.
    return std::max(1, roundToInt(f / m_frqs[1]));
}

// ---------------------------------------------------------------------------
// Sample operations
// ---------------------------------------------------------------------------

void CWaveSpectrum::fillFromFFT(CSpecSample& s, const std::vector<std::complex<double>>& fft, int n) const
{
    if (n < 0)
        n = static_cast<int>(fft.size());
    // n / 2 + 1 bins describe the spectrum of a real signal: an n of 1024 gives 513, which must be
    // exactly the size of s.
    const int m = n / 2 + 1;
    // The advance table has numFrqs entries and the FFT must hold the bins read.
    if (s.size() != m || m > m_numFrqs)
        ERR(QStringLiteral("CWaveSpectrum::fillFromFFT - Invalid sample size"));
    if (n < 2 || static_cast<size_t>(n) > fft.size())
        ERR(QStringLiteral("CWaveSpectrum::fillFromFFT - Invalid FFT size"));

    CSpecSample::Element* e = s.values.data();
    const std::uint8_t* advance = m_phaseAdvance.data();
    e[0].ampl = cubicCode8::encode(fft[0].real());
    e[0].phase = phaseCode8::zeroCode;
    const int half = n / 2;
    for (int j = 1; j < half; ++j) {
        const std::complex<double>& x = fft[static_cast<size_t>(j)];
        // Half of the amplitude sits in the mirrored bin n - j, hence the factor 2. A value of
        // -0.5i, for example, gives amplitude 1 and psi = atan2(0, 0.5) = 0.
        e[j].ampl = cubicCode8::encode(2.0 * std::abs(x));
        // 0 - x keeps an empty bin at phase 0 (atan2 of two negative zeros is -pi).
        const double psi = std::atan2(0.0 - x.real(), 0.0 - x.imag());
        // Taking the advance off moves the phase reference from the window start to timeStep after
        // it.
        e[j].phase = phaseCode8::difference(phaseCode8::encode(psi), advance[j]);
    }
    // The top bin has no mirrored partner, so it is not doubled, and its sign is kept in the
    // phase: -90 degrees for a positive value, 90 otherwise. When fft is longer than n, its
    // amplitude is set to zero instead.
    double psi = 0.0;
    if (fft.size() == static_cast<size_t>(n)) {
        const double re = fft[static_cast<size_t>(half)].real();
        e[half].ampl = cubicCode8::encode(std::abs(re));
        psi = degToRad(re > 0.0 ? -90.0 : 90.0);
    } else {
        e[half].ampl = cubicCode8::zeroCode;
        psi = degToRad(-90.0);
    }
    e[half].phase = phaseCode8::difference(phaseCode8::encode(psi), advance[half]);
}

void CWaveSpectrum::sampleToFFT(const CSpecSample& s, std::vector<std::complex<double>>& out) const
{
    const int m = s.size();
    if (m < 2 || m > m_numFrqs)
        ERR(QStringLiteral("CWaveSpectrum::sampleToFFT - Invalid sample size"));
    const int n = 2 * m - 2;
    out.resize(static_cast<size_t>(n));
    const CSpecSample::Element* e = s.values.data();
    const std::uint8_t* advance = m_phaseAdvance.data();
    out[0] = std::complex<double>(waveSpectrumAmp(e[0]), 0.0);
    for (int k = 1; k <= m - 2; ++k) {
        // The amplitude is split evenly between bin k and its mirror n - k, whose conjugate value
        // makes the inverse transform real. Amplitude 1 at phi = 0 gives -0.5i, which
        // fillFromFFT() reads back as 1 and 0.
        const double a = waveSpectrumAmp(e[k]) * 0.5;
        const double phi = phaseCode8::decode(phaseCode8::sum(e[k].phase, advance[k]));
        const std::complex<double> v(-std::sin(phi) * a, -std::cos(phi) * a);
        out[static_cast<size_t>(k)] = v;
        out[static_cast<size_t>(n - k)] = std::conj(v);
    }
    // With the advance added back, the sign of the phase gives the sign of the real top value:
    // negative means positive, as fillFromFFT() stored it.
    const double last = phaseCode8::decode(phaseCode8::sum(e[m - 1].phase, advance[m - 1]));
    const double a = waveSpectrumAmp(e[m - 1]);
    out[static_cast<size_t>(m) - 1] = std::complex<double>(last < 0.0 ? a : -a, 0.0);
}

void CWaveSpectrum::getMonoSample(const CSpecSample& a, const CSpecSample& b, CSpecSample& out) const
{
    if (a.size() != m_numFrqs || b.size() != m_numFrqs)
        ERR(QStringLiteral("CWaveSpectrum::getMonoSample - Invalid src-sample-sizes"));
    out.resize(m_numFrqs);
    for (int i = 0; i < m_numFrqs; ++i) {
        const CSpecSample::Element& ea = a.values[static_cast<size_t>(i)];
        const CSpecSample::Element& eb = b.values[static_cast<size_t>(i)];
        CSpecSample::Element& eo = out.values[static_cast<size_t>(i)];
        // out must be a different object from a and b: the mean is written here before the two
        // source amplitudes are compared for the phase.
        eo.ampl = cubicCode8::mean(ea.ampl, eb.ampl);
        if (m_frqs[static_cast<size_t>(i)] != 0.0) {
            // Phase and deviation come together from the louder channel, because a mean of two
            // phases can point away from both. On equal amplitudes b is taken.
            const CSpecSample::Element& src = waveSpectrumAmp(ea) > waveSpectrumAmp(eb) ? ea : eb;
            eo.phase = src.phase;
            eo.dev = src.dev;
        } else {
            eo.phase = phaseCode8::zeroCode;
            eo.dev = linearCode16::zeroCode;
        }
    }
}

void CWaveSpectrum::getSmoothedAmpl(const CSpecSample& a, int halfWidth, std::vector<double>& out,
                                    const CSpecSample* b) const
{
    if (a.size() != m_numFrqs)
        ERR(QStringLiteral("CWaveSpectrum::getSmoothedAmpl - Invalid sample size"));
    if (b && b->size() != m_numFrqs)
        ERR(QStringLiteral("CWaveSpectrum::getSmoothedAmpl - Invalid chan1-sample size"));
    const int n = m_numFrqs;
    out.resize(static_cast<size_t>(n));
    if (n == 0)
        return;
    const double* value = cubicCode8::decodeTable();
    const CSpecSample::Element* ea = a.values.data();
    const CSpecSample::Element* eb = b ? b->values.data() : nullptr;
    auto amplAt = [&](int i) {
        return eb ? (value[ea[i].ampl] + value[eb[i].ampl]) * 0.5 : value[ea[i].ampl];
    };

    int s = 0;
    if (m_frqs[0] == 0.0) {
        out[0] = amplAt(0);
        s = 1;
    }
    const int h = std::max(0, halfWidth);
    if (h == 0) {
        for (int i = s; i < n; ++i)
            out[static_cast<size_t>(i)] = amplAt(i);
    } else if (n - s < 2 * h + 1) {
        std::fill(out.begin() + s, out.end(), 0.0);
        return;
    } else {
        // Triangular weights 1 - |j| / (h + 1); they sum to h + 1.
        const double norm = 1.0 / double(h + 1);
        for (int i = s; i < s + h; ++i)
            out[static_cast<size_t>(i)] = 0.0;
        // Just the positions with a complete window are averaged; the h values at either end stay
        // 0. With h = 1 the weights are 0.25, 0.5, 0.25, so 0, 4, 0 gives 2 in the middle.
        for (int i = s + h; i <= n - h - 1; ++i) {
            double sum = 0.0;
            for (int j = -h; j <= h; ++j)
                sum += (1.0 - std::abs(j) * norm) * norm * amplAt(i + j);
            out[static_cast<size_t>(i)] = sum;
        }
        for (int i = n - h; i < n; ++i)
            out[static_cast<size_t>(i)] = 0.0;
    }
    // Equal neighbours never form a flat peak.
    for (int i = s + 1; i < n; ++i) {
        // prev is read after its own correction, so 5, 5, 5 becomes 5, 5 + 1e-9, 5 and has one
        // strict peak for splitAmplInGroups(). Zeros are left equal, so silent stretches produce
        // no peak.
        const double prev = out[static_cast<size_t>(i) - 1];
        if (out[static_cast<size_t>(i)] != 0.0 && prev != 0.0 && out[static_cast<size_t>(i)] == prev)
            out[static_cast<size_t>(i)] += 1e-9;
    }
}

void CWaveSpectrum::splitAmplInGroups(const std::vector<double>& ampl, std::vector<int>& peakOf,
                                      std::vector<int>* groupStart, std::vector<int>* groupEnd) const
{
    const int n = m_numFrqs;
    if (static_cast<int>(ampl.size()) != n)
        ERR(QStringLiteral("CWaveSpectrum::splitAmplInGroups - Invalid vector length"));
    peakOf.resize(static_cast<size_t>(n));
    if (groupStart)
        groupStart->resize(static_cast<size_t>(n));
    if (groupEnd)
        groupEnd->resize(static_cast<size_t>(n));
    if (n == 0)
        return;
    auto setGroup = [&](int from, int to, int peak) {
        for (int i = from; i <= to; ++i) {
            peakOf[static_cast<size_t>(i)] = peak;
            if (groupStart)
                (*groupStart)[static_cast<size_t>(i)] = from;
            if (groupEnd)
                (*groupEnd)[static_cast<size_t>(i)] = to;
        }
    };

    int s = 0;
    if (m_frqs[0] == 0.0) {
        setGroup(0, 0, 0);
        s = 1;
    }
    if (s >= n)
        return;

    CThreadCache<GroupWork>::Handle work = s_groupCache.acquire();
    std::vector<int>& peaks = work->peaks;
    std::vector<int>& bounds = work->bounds;
    peaks.clear();
    bounds.clear();
    // A peak must be strictly higher than both neighbours, so the first and last index never
    // qualify and two peaks are never adjacent. That leaves at least one index between peaks for
    // the valley search below.
    for (int j = s + 1; j <= n - 2; ++j) {
        const double v = ampl[static_cast<size_t>(j)];
        if (v > ampl[static_cast<size_t>(j) - 1] && v > ampl[static_cast<size_t>(j) + 1])
            peaks.push_back(j);
    }
    if (peaks.empty()) {
        // Without a peak the whole range is one group led by its middle: 11 frequencies give index
        // 5 with or without a zero-frequency bin.
        setGroup(s, n - 1, (n - (s == 1 ? 0 : 1)) / 2);
        return;
    }
    bounds.push_back(s);
    for (size_t k = 0; k + 1 < peaks.size(); ++k) {
        // Groups meet at the lowest value between two peaks, the first one on ties. For 1, 3, 1,
        // 0, 2, 1 without a zero-frequency bin the peaks are 1 and 4 and the bounds 0, 3, 5. Index
        // 3 ends up with peak 4, while groupEnd of indices 0 to 2 still names 3.
        int best = peaks[k] + 1;
        for (int i = peaks[k] + 2; i < peaks[k + 1]; ++i)
            if (ampl[static_cast<size_t>(i)] < ampl[static_cast<size_t>(best)])
                best = i;
        bounds.push_back(best);
    }
    bounds.push_back(n - 1);
    // Left to right: a boundary shared by two groups ends in the right one.
    for (size_t k = 0; k < peaks.size(); ++k)
        setGroup(bounds[k], bounds[k + 1], peaks[k]);
}

// ---------------------------------------------------------------------------
// Storage
// ---------------------------------------------------------------------------

bool CWaveSpectrum::serialize(CSerializer& ser, bool withDeviations, CBackgrWorkProt* prot)
{
    // One routine serves both directions, so the order of the ser calls is the stored format. The
    // result tells whether the user let it finish: false means progress was cancelled, while a
    // damaged stream returns true and leaves an empty spectrum.
    const bool storing = ser.isStoring();
    int numSamples = m_numSamples;
    int numFrqs = m_numFrqs;
    ser.serInt32(numSamples);
    ser.serInt32(numFrqs);
    ser.serDouble(m_sampleRate);

    // Reading: every count is checked against the bytes the stream can still
    // deliver before anything is allocated for it. A frequency takes 12 bytes
    // (frequency and mark), a sample at least 12 (element count and time).
    auto refuse = [&]() {
        clear();
        return true;
    };
    if (!storing) {
        if (!ser.canReadCount(numFrqs, 12) || !ser.canReadCount(numSamples, 12))
            return refuse();
        m_numFrqs = numFrqs;
        m_frqs.assign(static_cast<size_t>(numFrqs), 0.0);
        m_frqMarks.assign(static_cast<size_t>(numFrqs), 1);
    }
    for (double& f : m_frqs)
        ser.serDouble(f);
    for (int& mark : m_frqMarks)
        ser.serInt32(mark);
    if (!storing) {
        // Reading the frequencies has used up bytes, so the sample count is checked again against
        // what is left.
        if (!ser.isStreamOk() || !ser.canReadCount(numSamples, 12))
            return refuse();
        std::vector<CSpecSample>().swap(m_samples);
        m_samples.resize(static_cast<size_t>(numSamples));
        m_numSamples = numSamples;
    }

    // One byte each for amplitude and phase, plus two for the deviation. Data stored without
    // deviations does not bring any back, so computeDeviations() has to supply them before they
    // are used.
    const int elementBytes = withDeviations ? 4 : 2;
    for (int i = 0; i < numSamples; ++i) {
        CSpecSample& s = m_samples[static_cast<size_t>(i)];
        int m = s.size();
        ser.serInt32(m);
        if (!storing) {
            // Every sample of a spectrum has numFrqs elements; a stored sample
            // of another size comes from a damaged file.
            if (m != numFrqs) {
                ser.setReadCorrupt();
                return refuse();
            }
            if (!ser.canReadCount(m, elementBytes) || !ser.isStreamOk())
                return refuse();
            s.resize(m);
        }
        for (CSpecSample::Element& e : s.values) {
            ser.serBYTE(e.ampl);
            ser.serBYTE(e.phase);
            if (withDeviations) {
                unsigned short dev = e.dev;
                ser.serUSHORT(dev);
                e.dev = dev;
            }
        }
        ser.serDouble(s.time);
        if (prot && !prot->setProgress(double(i) / double(numSamples))) {
            // A partly read spectrum would break the size invariants.
            if (!storing)
                clear();
            return false;
        }
    }

    ser.serInt32(m_waveSampleRate);
    ser.serBool32(m_fft);
    ser.serInt32(m_windowKind);
    ser.serDouble(m_windowParam);
    ser.serDouble(m_timeStep);
    if (!storing) {
        if (!ser.isStreamOk())
            return refuse();
        // The table depends on the frequencies from the start of the data and on the time step at
        // its end, so it can be built no earlier than here.
        recomputePhaseAdvance();
    }
    return true;
}

// ---------------------------------------------------------------------------
// Phase and frequency refinement
// ---------------------------------------------------------------------------

std::uint16_t CWaveSpectrum::deviationCode(double f, double phaseDiff, double dt)
{
    // Written as a negation so that a NaN step is caught along with zero and negative ones, before
    // anything is divided by dt.
    if (!(dt > 0.0))
        return linearCode16::zeroCode;
    // Phases fall by 2 * pi * (f + deviation) * dt, so adding the nominal advance leaves the
    // negated deviation in g. For f = 100, dt = 0.001 and a tone of 110 Hz the difference is -0.11
    // turns, e is -0.01 turns, g is -10 and the result encodes +10.
    const double e = wrapAngle(phaseDiff + waveSpectrumTwoPi * f * dt);
    double g = e / (waveSpectrumTwoPi * dt);
    // The real frequency f + deviation that explains the phase difference,
    // chosen positive.
    if (f <= g)
        g = (e - waveSpectrumTwoPi) / (waveSpectrumTwoPi * dt);
    // The choice above settles an ambiguity of 1 / dt. With f = 5, dt = 0.05 and e = 0.4 turns, g
    // is 8 and f - g would be -3 Hz; one turn less gives g = -12 and a real frequency of 17 Hz.
    return waveSpectrumDevCode(-g);
}

void CWaveSpectrum::computeDeviations()
{
    // The sample distances are the same for all frequencies, so the step table is rebuilt for
    // index 0 and reused for the rest.
    for (int i = 0; i < m_numFrqs; ++i)
        computeDeviation(i, i == 0);
}

void CWaveSpectrum::computeDeviation(int frqIndex, bool rebuildSteps)
{
    if (m_numSamples == 0)
        return;
    const size_t c = static_cast<size_t>(frqIndex);
    if (m_numSamples == 1) {
        m_samples[0].values[c].dev = linearCode16::zeroCode;
        return;
    }

    bool isNew = false;
    // The cached table carries the steps from one call to the next on a thread. A spectrum with
    // the same sample count but other times is not recognised, so the first call for it needs
    // rebuildSteps.
    CThreadCache<StepTable>::Handle handle = s_stepCache.acquire(&isNew);
    StepTable& table = *handle;
    const int pairs = m_numSamples - 1;
    // A table of another spectrum (other sample count) is rebuilt as well.
    if (rebuildSteps || isNew || static_cast<int>(table.stepOfSample.size()) != pairs) {
        const double wavePeriod = 1.0 / m_waveSampleRate;
        table.rawSteps.resize(static_cast<size_t>(pairs));
        for (int i = 0; i < pairs; ++i)
            table.rawSteps[static_cast<size_t>(i)] = roundToInt((sampleTime(i + 1) - sampleTime(i)) / wavePeriod);
        // Only the distinct steps get a table, so that odd sample times (a
        // stored spectrum's) cannot make it large.
        table.distinctSteps = table.rawSteps;
        std::sort(table.distinctSteps.begin(), table.distinctSteps.end());
        table.distinctSteps.erase(std::unique(table.distinctSteps.begin(), table.distinctSteps.end()),
                                  table.distinctSteps.end());
        table.count = static_cast<int>(table.distinctSteps.size());
        table.steps.resize(static_cast<size_t>(table.count));
        for (int k = 0; k < table.count; ++k)
            table.steps[static_cast<size_t>(k)] = table.distinctSteps[static_cast<size_t>(k)] * wavePeriod;
        table.stepOfSample.resize(static_cast<size_t>(pairs));
        for (int i = 0; i < pairs; ++i)
            table.stepOfSample[static_cast<size_t>(i)] = static_cast<int>(
                std::lower_bound(table.distinctSteps.begin(), table.distinctSteps.end(),
                                 table.rawSteps[static_cast<size_t>(i)]) -
                table.distinctSteps.begin());
    }

    const double f = m_frqs[c];
    if (f == 0.0) {
        for (CSpecSample& s : m_samples)
            s.values[c].dev = linearCode16::zeroCode;
        return;
    }

    // With 256 possible phase differences per step, the results are computed up front: two
    // distinct steps need 512 evaluations, however many samples follow.
    table.devCodes.resize(static_cast<size_t>(table.count) * 256);
    const double* phase = phaseCode8::decodeTable();
    for (int k = 0; k < table.count; ++k)
        for (int j = 0; j < 256; ++j)
            table.devCodes[static_cast<size_t>(k) * 256 + static_cast<size_t>(j)] =
                deviationCode(f, phase[j], table.steps[static_cast<size_t>(k)]);

    const std::uint16_t* codes = table.devCodes.data();
    const int* stepOf = table.stepOfSample.data();
    for (int i = 0; i < pairs; ++i) {
        const std::uint8_t d =
            phaseCode8::difference(m_samples[static_cast<size_t>(i) + 1].values[c].phase,
                                   m_samples[static_cast<size_t>(i)].values[c].phase);
        m_samples[static_cast<size_t>(i)].values[c].dev = codes[stepOf[i] * 256 + d];
    }
    // The last sample has no successor and repeats the deviation of the pair before it.
    m_samples[static_cast<size_t>(pairs)].values[c].dev = m_samples[static_cast<size_t>(pairs) - 1].values[c].dev;
}

void CWaveSpectrum::computeRowDeviations(int row)
{
    // The deviation of row - 1 comes from the pair row - 1 and row, so a phase change in one row
    // calls for this on the row before it as well.
    CSpecSample& s = m_samples[static_cast<size_t>(row)];
    if (m_numSamples == 1) {
        for (CSpecSample::Element& e : s.values)
            e.dev = linearCode16::zeroCode;
        return;
    }
    // The last row falls back on the pair before it, the same choice computeDeviation() makes by
    // copying.
    const int earlier = row + 1 < m_numSamples ? row : row - 1;
    const int later = earlier + 1;
    const double dt = sampleTime(later) - sampleTime(earlier);
    const CSpecSample& a = m_samples[static_cast<size_t>(earlier)];
    const CSpecSample& b = m_samples[static_cast<size_t>(later)];
    const double* phase = phaseCode8::decodeTable();
    for (int i = 0; i < m_numFrqs; ++i) {
        const double f = m_frqs[static_cast<size_t>(i)];
        if (f == 0.0) {
            s.values[static_cast<size_t>(i)].dev = linearCode16::zeroCode;
            continue;
        }
        const double diff = phase[b.values[static_cast<size_t>(i)].phase] - phase[a.values[static_cast<size_t>(i)].phase];
        s.values[static_cast<size_t>(i)].dev = deviationCode(f, diff, dt);
    }
}

void CWaveSpectrum::regroupRealFrqs(const CWaveSpectrum& src, const CSpecSample& srcSample, CSpecSample& out,
                                    int smooth) const
{
    if (!m_fft)
        ERR(QStringLiteral("CWaveSpectrum::regroupRealFrqs - this-spectrum is no FFT spectrum"));
    if (srcSample.size() != src.m_numFrqs)
        ERR(QStringLiteral("CWaveSpectrum::regroupRealFrqs - invalid src-sample size"));
    if (smooth < 0)
        ERR(QStringLiteral("CWaveSpectrum::regroupRealFrqs - invalid smooth size"));

    const int n = m_numFrqs;
    out.resize(n);
    // Amplitudes are cleared because contributions are added to them below. Phases of out are not
    // set in this method.
    for (CSpecSample::Element& e : out.values)
        e.ampl = cubicCode8::zeroCode;
    if (n == 0)
        return;
    out.values[0].dev = linearCode16::zeroCode;
    if (src.m_numFrqs > 0 && src.m_frqs[0] == 0.0)
        out.values[0].ampl = srcSample.values[0].ampl;
    if (n < 2)
        return;

    CThreadCache<Work>::Handle handle = s_workCache.acquire();
    Work& work = *handle;
    // The kernel is rebuilt just when smooth differs from the cached value. Its 2 * smooth + 1
    // weights are normalised so that spreading an amplitude over neighbouring bins does not scale
    // its total.
    if (work.kernelSmooth != smooth) {
        work.kernel.init(2 * smooth + 1, 1, 2.0);
        work.kernel.normaliseToSum();
        work.kernelSmooth = smooth;
    }
    work.num.assign(static_cast<size_t>(n), 0.0);
    work.den.assign(static_cast<size_t>(n), 0.0);

    const double binWidth = m_frqs[1];
    for (int j = 0; j < src.m_numFrqs; ++j) {
        const double srcFrq = src.m_frqs[static_cast<size_t>(j)];
        if (srcFrq == 0.0)
            continue;
        const CSpecSample::Element& e = srcSample.values[static_cast<size_t>(j)];
        const double a = waveSpectrumAmp(e);
        // Amplitude moves to the bins around the real frequency: with bins 10 Hz apart, a source
        // at 100 Hz with deviation +7 is 107 Hz, rounds from 10.7 to bin 11 and contributes an
        // offset of -3 there.
        const double fr = srcFrq + waveSpectrumDev(e);
        const int h = roundToInt(fr / binWidth);
        for (int l = -smooth; l <= smooth; ++l) {
            const int k = h + l;
            if (k <= 0 || k >= n)
                continue;
            const double w = work.kernel.weight(l + smooth) * a;
            CSpecSample::Element& o = out.values[static_cast<size_t>(k)];
            o.ampl = cubicCode8::encode(waveSpectrumAmp(o) + w);
            work.num[static_cast<size_t>(k)] += (fr - m_frqs[static_cast<size_t>(k)]) * w;
            work.den[static_cast<size_t>(k)] += w;
        }
    }
    for (int k = 1; k < n; ++k) {
        // The deviation is the weighted mean offset: -3 with weight 2 and +3 with weight 1 give
        // -1. A bin that received nothing gets 0.
        const double den = work.den[static_cast<size_t>(k)];
        out.values[static_cast<size_t>(k)].dev =
            den > 0.0 ? waveSpectrumDevCode(work.num[static_cast<size_t>(k)] / den) : linearCode16::zeroCode;
    }
}

void CWaveSpectrum::propagateMode1(int n, int prev, double dt, const std::vector<std::uint8_t>* flags)
{
    // The previous sample must already hold its final phases, since the new phase is that one
    // lowered by 2 * pi * (f + deviation) * dt; 100 Hz over 0.001 s lowers it by about 0.628. Null
    // flags select all frequencies.
    const CSpecSample& p = m_samples[static_cast<size_t>(prev)];
    CSpecSample& s = m_samples[static_cast<size_t>(n)];
    for (int i = 0; i < m_numFrqs; ++i) {
        const double f = m_frqs[static_cast<size_t>(i)];
        if (f == 0.0 || (flags && !(*flags)[static_cast<size_t>(i)]))
            continue;
        const CSpecSample::Element& e = p.values[static_cast<size_t>(i)];
        s.values[static_cast<size_t>(i)].phase =
            phaseCode8::encode(waveSpectrumPhase(e) - waveSpectrumTwoPi * (f + waveSpectrumDev(e)) * dt);
    }
}

void CWaveSpectrum::zeroLastAmplitudes(int from, int to)
{
    // sampleToFFT() reads just the sign of the top FFT bin's phase, so a propagated phase cannot
    // be expressed there and the amplitude is removed instead.
    if (!m_fft || m_numFrqs == 0)
        return;
    for (int n = from; n <= to; ++n)
        m_samples[static_cast<size_t>(n)].values[static_cast<size_t>(m_numFrqs) - 1].ampl = cubicCode8::zeroCode;
}

void CWaveSpectrum::propagatePhases(int from, int to, int mode, int halfWidth, const std::vector<std::uint8_t>* flags)
{
    if (mode != 1 && mode != 2)
        return;
    if (flags && static_cast<int>(flags->size()) < m_numFrqs)
        ERR(QStringLiteral("CWaveSpectrum::propagatePhases - Invalid flag count"));
    from = std::max(0, from);
    to = std::min(to, m_numSamples - 1);
    if (to < from)
        return;

    CThreadCache<Work>::Handle handle;
    if (mode == 2)
        handle = s_workCache.acquire();
    // Samples are handled in ascending order because each one continues the phases just written to
    // its predecessor.
    for (int n = from; n <= to; ++n) {
        // Sample 0 continues from the last sample, as if the spectrum were a loop.
        const int prev = n > 0 ? n - 1 : m_numSamples - 1;
        double dt = sampleTime(n) - sampleTime(prev);
        // Across that seam the time difference is negative, so the whole duration is added: with
        // 100 samples at 100 per second, 0 - 0.99 + 1 gives 0.01 s.
        if (dt <= 0.0)
            dt += m_numSamples / m_sampleRate;
        if (mode == 1) {
            propagateMode1(n, prev, dt, flags);
            continue;
        }
        const CSpecSample& p = m_samples[static_cast<size_t>(prev)];
        CSpecSample& s = m_samples[static_cast<size_t>(n)];
        getSmoothedAmpl(p, halfWidth, handle->ampl);
        splitAmplInGroups(handle->ampl, handle->peakOf, nullptr, nullptr);
        const int start = m_numFrqs > 0 && m_frqs[0] == 0.0 ? 1 : 0;
        int group = -1;
        double r = 0.0;
        for (int i = start; i < m_numFrqs; ++i) {
            const int peak = handle->peakOf[static_cast<size_t>(i)];
            if (peak != group) {
                // The first index of a new group: its peak is still unchanged.
                group = peak;
                const CSpecSample::Element& e = p.values[static_cast<size_t>(peak)];
                // r is the turn that brings the peak from its present phase to the one predicted
                // from the previous sample. The whole group gets this same turn, so phase
                // relations between its bins survive.
                r = waveSpectrumPhase(e) -
                    waveSpectrumTwoPi * (m_frqs[static_cast<size_t>(peak)] + waveSpectrumDev(e)) * dt -
                    waveSpectrumPhase(s.values[static_cast<size_t>(peak)]);
            }
            // A bin switched off by its flag keeps its phase, but as a peak it still supplies r
            // for its group.
            if (flags && !(*flags)[static_cast<size_t>(i)])
                continue;
            CSpecSample::Element& e = s.values[static_cast<size_t>(i)];
            e.phase = phaseCode8::encode(waveSpectrumPhase(e) + r);
        }
    }
    if (!flags || (m_numFrqs > 0 && (*flags)[static_cast<size_t>(m_numFrqs) - 1]))
        zeroLastAmplitudes(from, to);
}

void CWaveSpectrum::propagatePhasesStereo(CWaveSpectrum& left, CWaveSpectrum& right, int from, int to, int mode,
                                          int halfWidth)
{
    propagatePhasesStereo(left, right, from, to, mode, halfWidth, nullptr);
}

void CWaveSpectrum::propagatePhasesStereo(CWaveSpectrum& left, CWaveSpectrum& right, int from, int to, int mode,
                                          int halfWidth, const std::vector<std::uint8_t>* flags)
{
    if (mode != 1 && mode != 2)
        return;
    const int numFrqs = left.m_numFrqs;
    const int numSamples = left.m_numSamples;
    if (right.m_numFrqs != numFrqs || right.m_numSamples != numSamples)
        ERR(QStringLiteral("CWaveSpectrum::propagatePhasesStereo - Different spectrum sizes"));
    if (flags && static_cast<int>(flags->size()) < numFrqs)
        ERR(QStringLiteral("CWaveSpectrum::propagatePhasesStereo - Invalid flag count"));
    from = std::max(0, from);
    to = std::min(to, numSamples - 1);
    if (to < from)
        return;

    auto flagged = [&](int i) { return !flags || (*flags)[static_cast<size_t>(i)]; };
    auto stepOf = [&](const CWaveSpectrum& spec, int n, int prev) {
        // Across the seam the duration uses the sample rate of left for both channels, and the
        // frequencies below are also read from left. Just the sizes are compared above, so both
        // spectra must share rate and frequencies.
        double dt = spec.sampleTime(n) - spec.sampleTime(prev);
        if (dt <= 0.0)
            dt += numSamples / left.m_sampleRate;
        return dt;
    };

    CThreadCache<Work>::Handle handle;
    if (mode == 2)
        handle = s_workCache.acquire();
    for (int n = from; n <= to; ++n) {
        const int prev = n > 0 ? n - 1 : numSamples - 1;
        CSpecSample& sL = left.m_samples[static_cast<size_t>(n)];
        CSpecSample& sR = right.m_samples[static_cast<size_t>(n)];
        const CSpecSample& pL = left.m_samples[static_cast<size_t>(prev)];
        const CSpecSample& pR = right.m_samples[static_cast<size_t>(prev)];
        if (mode == 1) {
            for (int j = 0; j < numFrqs; ++j) {
                const double f = left.m_frqs[static_cast<size_t>(j)];
                if (f == 0.0 || !flagged(j))
                    continue;
                const bool refLeft = waveSpectrumAmp(sL.values[static_cast<size_t>(j)]) >=
                                     waveSpectrumAmp(sR.values[static_cast<size_t>(j)]);
                CSpecSample::Element& ref = (refLeft ? sL : sR).values[static_cast<size_t>(j)];
                CSpecSample::Element& other = (refLeft ? sR : sL).values[static_cast<size_t>(j)];
                const CSpecSample::Element& refPrev = (refLeft ? pL : pR).values[static_cast<size_t>(j)];
                const double dt = stepOf(refLeft ? left : right, n, prev);
                // Both phases are saved before either is overwritten, so the distance between the
                // channels can be restored: c = 1.0, d = 0.4 and v = 2.0 give 1.4 for the other
                // channel.
                const double c = waveSpectrumPhase(ref);
                const double d = waveSpectrumPhase(other);
                const double v = waveSpectrumPhase(refPrev) - waveSpectrumTwoPi * (f + waveSpectrumDev(refPrev)) * dt;
                ref.phase = phaseCode8::encode(v);
                other.phase = phaseCode8::encode(v - (c - d));
            }
            continue;
        }
        // Smoothing the mean of both channels gives one set of groups for the two, so that they
        // can be turned together.
        left.getSmoothedAmpl(pL, halfWidth, handle->ampl, &pR);
        left.splitAmplInGroups(handle->ampl, handle->peakOf, nullptr, nullptr);
        const int start = numFrqs > 0 && left.m_frqs[0] == 0.0 ? 1 : 0;
        int group = -1;
        double r = 0.0;
        for (int i = start; i < numFrqs; ++i) {
            const int peak = handle->peakOf[static_cast<size_t>(i)];
            if (peak != group) {
                group = peak;
                const size_t p = static_cast<size_t>(peak);
                // The louder channel is judged here at the peak of the previous sample, whereas
                // mode 1 compares the current amplitudes.
                const bool refLeft = waveSpectrumAmp(pL.values[p]) >= waveSpectrumAmp(pR.values[p]);
                const CSpecSample::Element& refPrev = (refLeft ? pL : pR).values[p];
                const CSpecSample::Element& refNow = (refLeft ? sL : sR).values[p];
                const double dt = stepOf(refLeft ? left : right, n, prev);
                r = waveSpectrumPhase(refPrev) -
                    waveSpectrumTwoPi * (left.m_frqs[p] + waveSpectrumDev(refPrev)) * dt - waveSpectrumPhase(refNow);
            }
            if (!flagged(i))
                continue;
            CSpecSample::Element& eL = sL.values[static_cast<size_t>(i)];
            CSpecSample::Element& eR = sR.values[static_cast<size_t>(i)];
            // Both channels receive the same turn, which keeps their phase difference in each bin.
            eL.phase = phaseCode8::encode(waveSpectrumPhase(eL) + r);
            eR.phase = phaseCode8::encode(waveSpectrumPhase(eR) + r);
        }
    }
    // The top bins are cleared for the whole range in both FFT spectra, whatever the flags say.
    left.zeroLastAmplitudes(from, to);
    right.zeroLastAmplitudes(from, to);
}
