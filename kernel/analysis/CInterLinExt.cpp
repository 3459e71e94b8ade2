/*
 * Interpolates linearly in a table of points: init checks and copies them and precomputes segment
 * widths, then getValue picks a segment and blends its two end values.
 */
#include "analysis/CInterLinExt.h"

#include "analysis/InterpolationSegment.h"

#include "tools/Err.h"

void CInterLinExt::init(const std::vector<double>& x, const std::vector<double>& y)
{
    if (x.size() != y.size() || x.empty())
        ERR(QStringLiteral("CInterLinExt::init - Invalid sizes"));
    for (size_t i = 0; i + 1 < x.size(); ++i) {
        // Negated so that NaN fails too; strict increase keeps the divisor in getValue above zero.
        if (!(x[i] < x[i + 1]))
            ERR(QStringLiteral("CInterLinExt::init - Invalid x values"));
    }
    m_n = int(x.size()) - 1;
    m_x = x;
    m_y = y;
    m_dx.resize(size_t(m_n));
    for (int i = 0; i < m_n; ++i)
        m_dx[size_t(i)] = x[size_t(i + 1)] - x[size_t(i)];
    // A segment remembered from a previous table may not exist in this one.
    m_cachedSegment = -1;
}

double CInterLinExt::getValue(double x)
{
    if (m_y.empty())
        ERR(QStringLiteral("CInterLinExt::getValue - Not init"));
    // A single point has no segment, so its value holds for every x.
    if (m_n == 0)
        return m_y[0];

    const int s = interpolationSegment(m_x, m_n, x, m_cachedSegment);
    m_cachedSegment = s;
    const double t = (x - m_x[size_t(s)]) / m_dx[size_t(s)];
    return (1.0 - t) * m_y[size_t(s)] + t * m_y[size_t(s + 1)];
}
