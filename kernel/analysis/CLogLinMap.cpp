/*
 * Converts between a logarithmic and a linear range through the relative position within each.
 */
#include "analysis/CLogLinMap.h"

#include "tools/Tools.h"

#include <algorithm>
#include <cmath>

CLogLinMap::CLogLinMap(double x0, double x1, double y0, double y1)
    : m_x0(x0)
    , m_x1(x1)
    , m_y0(y0)
    , m_y1(y1)
{
}

double CLogLinMap::toLinear(double x) const
{
    return m_y0 + (m_y1 - m_y0) * std::log(x / m_x0) / std::log(m_x1 / m_x0);
}

double CLogLinMap::fromLinear(double y) const
{
    return m_x0 * std::pow(m_x1 / m_x0, getAreaFD(m_y0, m_y1, y));
}

double CLogLinMap::clampLinear(double y) const
{
    // The lower limit is applied last, so it wins if m_y0 > m_y1.
    return std::max(std::min(y, m_y1), m_y0);
}
