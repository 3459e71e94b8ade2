/*
 * Produces a sine without a sine call per value: init computes the factor and the first two
 * values, next hands these out and then continues from the last two.
 */
#include "analysis/CSineOsc.h"

#include <cmath>
#include <limits>

bool CSineOsc::init(double frequency, double amplitude, double phase, double samplePeriod)
{
    // Comes before the checks, so a refused init also stops an oscillator that was running.
    m_step = -1;
    if (samplePeriod <= 0.0)
        return false;
    const double rate = 1.0 / samplePeriod;
    if (frequency <= 0.0005 * rate || frequency >= 0.4995 * rate)
        return false;
    const double omega = 6.283185307179586476925286766559 * frequency * samplePeriod;
    m_coef = 2.0 * std::cos(omega);
    m_y0 = amplitude * std::sin(-phase);
    m_y1 = amplitude * std::sin(omega - phase);
    m_step = 0;
    return true;
}

double CSineOsc::next()
{
    if (m_step < 0)
        return 0.0;
    if (m_step == 0) {
        m_step = 1;
        return m_y0;
    }
    if (m_step == 1) {
        m_step = 2;
        return m_y1;
    }
    const double y = m_coef * m_y1 - m_y0;
    m_y0 = m_y1;
    m_y1 = y;
    // Saturates instead of overflowing; from 2 on the count no longer affects the output.
    if (m_step < std::numeric_limits<int>::max())
        ++m_step;
    return y;
}
