/*
 * Maps linearly through the embedded scale in mode 0, and otherwise exponentially, with the
 * logarithm as the way back. The mode must be set before init, because init fills just the fields
 * that the current mode reads.
 */
#include "tools/CLogScale.h"

#include "tools/Err.h"

#include <algorithm>
#include <cmath>

void CLogScale::init(double a, double b, double c, double d)
{
    if (m_mode == 0) {
        m_lin.init(a, b, c, d);
        return;
    }
    if (a >= b)
        ERR(QStringLiteral("CLogScale::init - Invalid lin range"));
    if (c <= 0 || c >= d)
        ERR(QStringLiteral("CLogScale::init - Invalid log range"));
    m_a0 = a;
    m_a1 = b;
    m_b0 = c;
    m_b1 = d;
}

double CLogScale::getY(double x, bool clamp) const
{
    if (m_mode == 0)
        return m_lin.getY(x, clamp);
    if (clamp)
        x = std::max(m_a0, std::min(x, m_a1));
    if (x == m_a0)
        return m_b0;
    if (x == m_a1)
        return m_b1;
    // Equal steps in x multiply y by equal factors: with x range 0..2 and y range 1..100, x = 1
    // gives 1 * 100^0.5 = 10.
    return m_b0 * std::pow(m_b1 / m_b0, (x - m_a0) / (m_a1 - m_a0));
}

double CLogScale::getX(double y, bool clamp) const
{
    if (m_mode == 0)
        return m_lin.getX(y, clamp);
    if (clamp)
        y = std::max(m_b0, std::min(y, m_b1));
    if (y == m_b0)
        return m_a0;
    if (y == m_b1)
        return m_a1;
    return m_a0 + (m_a1 - m_a0) * std::log(y / m_b0) / std::log(m_b1 / m_b0);
}
