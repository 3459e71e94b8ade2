/*
 * Evaluates a range of coded FFT bins as one complex sum at a chosen time and reads amplitude,
 * phase and frequency from that sum. init() tabulates a unit phasor for every time, frequency and
 * phase code, once at the time itself and once m_dt later, together with a reciprocal window
 * weight per time. calcRealValues() weights these phasors with decoded amplitudes, so it needs a
 * completed init() and bin indices below the frequency count found there.
 */
#include "analysis/CWaveRealValuesCalc.h"

#include "codes/ValueCodes.h"
#include "analysis/CFilterKernel.h"
#include "analysis/CWaveSpectrum.h"
#include "tools/Err.h"
#include "tools/Tools.h"

#include <QString>

#include <cmath>

CWaveRealValuesCalc::CWaveRealValuesCalc() = default;

CWaveRealValuesCalc::~CWaveRealValuesCalc() = default;

size_t CWaveRealValuesCalc::tableIndex(int t, int k, int c) const
{
    // The phase code runs fastest, then the frequency, then the time: with 3 frequencies, t = 1, k
    // = 2, c = 5 gives (1 * 3 + 2) * 256 + 5 = 1285.
    return (static_cast<size_t>(t) * static_cast<size_t>(m_numFrqs) + static_cast<size_t>(k)) * 256 +
           static_cast<size_t>(c);
}

void CWaveRealValuesCalc::init(const CWaveSpectrum* spectrum, const std::vector<double>& times)
{
    if (!spectrum)
        ERR(QStringLiteral("CWaveRealValuesCalc::init - No spectrum specified"));
    if (!spectrum->isFFT())
        ERR(QStringLiteral("CWaveRealValuesCalc::init - Spectrum is no FFT spectrum"));
    if (times.empty())
        ERR(QStringLiteral("CWaveRealValuesCalc::init - Time vector size must >= 1"));

    m_initialised = false;
    m_dt = 1e-6;
    m_spectrum = spectrum;
    m_numFrqs = spectrum->numFrqs();
    const int numTimes = static_cast<int>(times.size());

    const size_t size = static_cast<size_t>(numTimes) * static_cast<size_t>(m_numFrqs) * 256;
    m_rotAt.assign(size, {});
    m_rotAtDt.assign(size, {});
    const double* phase = phaseCode8::decodeTable();
    const double twoPi = 2.0 * valueCodes::pi;
    for (int t = 0; t < numTimes; ++t) {
        for (int k = 0; k < m_numFrqs; ++k) {
            const double f = spectrum->frq(k);
            const double shift = twoPi * f * times[static_cast<size_t>(t)];
            const double shiftDt = twoPi * f * (times[static_cast<size_t>(t)] + m_dt);
            for (int c = 0; c < 256; ++c) {
                m_rotAt[tableIndex(t, k, c)] = std::polar(1.0, phase[c] - shift);
                m_rotAtDt[tableIndex(t, k, c)] = std::polar(1.0, phase[c] - shiftDt);
            }
        }
    }

    // Reciprocal window weight at each time.
    const std::pair<int, double> window = spectrum->window();
    CFilterKernel kernel;
    kernel.init(1024, window.first, window.second);
    m_windowComp.assign(static_cast<size_t>(numTimes), 0.0);
    const double windowDuration = m_numFrqs > 1 ? spectrum->windowDuration() : 0.0;
    for (int t = 0; t < numTimes; ++t) {
        if (!(windowDuration > 0.0))
            continue;
        // timeStep plus the time is the distance from the window start, scaled to 1024 kernel
        // positions: a quarter of the window gives 256.
        const int i = roundToInt((spectrum->timeStep() + times[static_cast<size_t>(t)]) / windowDuration * 1024.0);
        const double w = kernel.weight(i);
        // A weight of zero gives factor 0, so the amplitude there reads 0 rather than infinite.
        m_windowComp[static_cast<size_t>(t)] = w > 0.0 ? 1.0 / w : 0.0;
    }
    m_initialised = true;
}

void CWaveRealValuesCalc::calcRealValues(const CSpecSample& sample, int fromIndex, int toIndex, int timeIndex,
                                         double* ampl, double* phase, double* frq) const
{
    if (!m_initialised)
        ERR(QStringLiteral("CWaveRealValuesCalc::calcRealValues - Not init"));

    const double* value = cubicCode8::decodeTable();
    const CSpecSample::Element* e = sample.values.data();
    std::complex<double> z;
    std::complex<double> zDt;
    for (int k = fromIndex; k <= toIndex; ++k) {
        const double a = value[e[k].ampl];
        z += a * m_rotAt[tableIndex(timeIndex, k, e[k].phase)];
        if (frq)
            zDt += a * m_rotAtDt[tableIndex(timeIndex, k, e[k].phase)];
    }
    if (ampl)
        *ampl = std::abs(z) * m_windowComp[static_cast<size_t>(timeIndex)];
    if (phase)
        *phase = std::atan2(z.imag(), z.real());
    if (!frq)
        return;
    // Phases fall with time, so z leads zDt by 2 * pi * f * m_dt: 1000 Hz gives about 0.00628 rad,
    // which the division turns back into 1000. A difference of zero or less takes the fallback
    // below.
    const double d = wrapAngle(std::arg(z) - std::arg(zDt));
    if (d > 0.0) {
        *frq = d / (2.0 * valueCodes::pi * m_dt);
        return;
    }
    if (fromIndex > toIndex)
        return;
    // The strongest bin's frequency with its deviation (first on ties).
    int best = -1;
    double bestAmpl = -1.0;
    for (int k = fromIndex; k <= toIndex; ++k) {
        const double a = value[e[k].ampl];
        if (a > bestAmpl) {
            bestAmpl = a;
            best = k;
        }
    }
    if (best >= 0)
        *frq = m_spectrum->frq(best) + linearCode16::decode(linearCode16::Signed60, e[best].dev);
}
