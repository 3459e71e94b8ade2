/*
 * Maps a computation's own 0..1 progress into the part of the bar set beforehand, and hands the
 * result to the virtual progress. The range setters change only later reports, not the current
 * value.
 */
#include "backgrwork/CBackgrWorkProt.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

double backgrWorkClamp01(double x)
{
    // std::clamp would let NaN through, as its comparisons are false.
    if (std::isnan(x))
        return 0.0;
    return std::clamp(x, 0.0, 1.0);
}

// Clamps both ends to 0..1 and orders them.
void backgrWorkOrderedUnit(double& a, double& b)
{
    a = backgrWorkClamp01(a);
    b = backgrWorkClamp01(b);
    if (a > b)
        std::swap(a, b);
}

} // namespace

bool CBackgrWorkProt::setProgress(double x)
{
    m_current = m_from + (m_to - m_from) * backgrWorkClamp01(x);
    return progress(m_current);
}

bool CBackgrWorkProt::poll()
{
    // Repeats the last mapped value to ask for cancellation without advancing.
    return progress(m_current);
}

void CBackgrWorkProt::getRange(double& from, double& to) const
{
    from = m_from;
    to = m_to;
}

void CBackgrWorkProt::setRange(double a, double b)
{
    backgrWorkOrderedUnit(a, b);
    m_from = a;
    m_to = b;
}

void CBackgrWorkProt::setStepRange(int step, int count, double a, double b)
{
    // A count below 1 is treated as one step, which avoids dividing by zero.
    const int n = std::max(count, 1);
    const int i = std::clamp(step, 0, n - 1);
    backgrWorkOrderedUnit(a, b);
    // Step 1 of 4 within 0.2..1.0 covers 0.4..0.6.
    m_from = a + (b - a) * i / n;
    m_to = a + (b - a) * (i + 1) / n;
}

void CBackgrWorkProt::setSubRange(double subFrom, double subTo, double a, double b)
{
    backgrWorkOrderedUnit(subFrom, subTo);
    backgrWorkOrderedUnit(a, b);
    m_from = a + (b - a) * subFrom;
    m_to = a + (b - a) * subTo;
}
