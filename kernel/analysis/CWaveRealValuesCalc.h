#pragma once

#include <complex>
#include <vector>

class CSpecSample;
class CWaveSpectrum;

// Evaluates, from one coded FFT spectrum sample, the signal that a range of
// bins describes at a chosen time inside the analysis window: its amplitude
// (corrected for the window), its phase and its instantaneous frequency.
//
// Set up once per spectrum and list of times with init(), which does all the
// trigonometry; a query is then a sum of table products per bin. Times are
// seconds relative to the spectrum's phase reference (timeStep after the
// window start). The spectrum is not owned and must outlive the object.
class CWaveRealValuesCalc
{
public:
    CWaveRealValuesCalc();
    ~CWaveRealValuesCalc();

    CWaveRealValuesCalc(const CWaveRealValuesCalc&) = delete;
    CWaveRealValuesCalc& operator=(const CWaveRealValuesCalc&) = delete;

    // Builds the tables for the spectrum's frequencies at the given times.
    // The spectrum must be an FFT spectrum and times must not be empty.
    void init(const CWaveSpectrum* spectrum, const std::vector<double>& times);
    bool isInit() const { return m_initialised; }

    // The signal of the bins fromIndex .. toIndex of sample at time
    // times[timeIndex]. Each non-null output receives its value; frq is left
    // unchanged for an empty range.
    void calcRealValues(const CSpecSample& sample, int fromIndex, int toIndex, int timeIndex, double* ampl,
                        double* phase, double* frq) const;

private:
    // Index of table entry (time t, frequency k, phase code c).
    size_t tableIndex(int t, int k, int c) const;

    bool m_initialised = false;
    double m_dt = 1e-6;
    const CWaveSpectrum* m_spectrum = nullptr;
    int m_numFrqs = 0;
    std::vector<std::complex<double>> m_rotAt;
    std::vector<std::complex<double>> m_rotAtDt;
    std::vector<double> m_windowComp;
};
