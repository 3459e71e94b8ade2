/*
 * Converts in both directions by turning the input into a fraction of its own range and blending
 * the ends of the other range. Without clamp, inputs outside the range extrapolate.
 */
#include "tools/CUniScale.h"

#include "tools/Err.h"

#include <algorithm>

namespace {

// Limits v to [min, max] of the range a .. b in either direction.
double uniScaleClamp(double v, double a, double b)
{
    return std::max(std::min(a, b), std::min(v, std::max(a, b)));
}

} // namespace

void CUniScale::init(double x0, double x1, double y0, double y1)
{
    if (x0 == x1)
        ERR(QStringLiteral("CUniScale::init - Invalid x range"));
    if (y0 == y1)
        ERR(QStringLiteral("CUniScale::init - Invalid y range"));
    m_x0 = x0;
    m_x1 = x1;
    m_y0 = y0;
    m_y1 = y1;
}

double CUniScale::getY(double x, bool clamp) const
{
    if (clamp)
        x = uniScaleClamp(x, m_x0, m_x1);
    const double t = (x - m_x0) / (m_x1 - m_x0);
    // This weighted form returns y0 exactly at t = 0 and y1 exactly at t = 1.
    return (1.0 - t) * m_y0 + t * m_y1;
}

double CUniScale::getX(double y, bool clamp) const
{
    if (clamp)
        y = uniScaleClamp(y, m_y0, m_y1);
    const double t = (y - m_y0) / (m_y1 - m_y0);
    return (1.0 - t) * m_x0 + t * m_x1;
}
