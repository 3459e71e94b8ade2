/*
 * Fits a natural cubic spline through a set of points and evaluates it one argument at a time.
 * init derives the segment widths and the second derivatives from the points; getValue looks up
 * the segment of its argument and builds the value from these vectors alone. init must run first,
 * and running it again replaces all the data of the previous points.
 */
#include "analysis/CInterSplineExt.h"

#include "analysis/InterpolationSegment.h"

#include "tools/Err.h"

void CInterSplineExt::init(const std::vector<double>& x, const std::vector<double>& y)
{
    if (x.size() != y.size() || x.empty())
        ERR(QStringLiteral("CInterSplineExt::init - Invalid sizes"));
    for (size_t i = 0; i + 1 < x.size(); ++i) {
        if (!(x[i] < x[i + 1]))
            ERR(QStringLiteral("CInterSplineExt::init - Invalid x values"));
    }
    const int n = int(x.size()) - 1;
    m_n = n;
    m_x = x;
    m_y = y;
    m_dx.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        m_dx[size_t(i)] = x[size_t(i + 1)] - x[size_t(i)];
    // The old index may not exist among the new segments.
    m_cachedSegment = -1;

    // Natural spline: second derivatives m[0] = m[n] = 0, the inner ones from
    // the tridiagonal system, solved by forward elimination and back
    // substitution.
    m_m.assign(size_t(n + 1), 0.0);
    // One or two points have no inner points: all second derivatives stay 0, and two points give a
    // straight line.
    if (n > 1) {
        std::vector<double> r(size_t(n), 0.0);
        std::vector<double> diag(size_t(n), 0.0);
        for (int i = 1; i < n; ++i)
            r[size_t(i)] = 6.0 * ((y[size_t(i + 1)] - y[size_t(i)]) / m_dx[size_t(i)]
                                  - (y[size_t(i)] - y[size_t(i - 1)]) / m_dx[size_t(i - 1)]);
        diag[1] = 2.0 * (m_dx[0] + m_dx[1]);
        // Removes the m[i - 1] term from row i. Widths of 1 give diag[1] = 4 and diag[2] = 4 - 1 /
        // 4 = 3.75; positive widths keep every pivot above 0.
        for (int i = 2; i < n; ++i) {
            const double h = m_dx[size_t(i - 1)];
            diag[size_t(i)] = 2.0 * (h + m_dx[size_t(i)]) - h * h / diag[size_t(i - 1)];
            r[size_t(i)] -= h / diag[size_t(i - 1)] * r[size_t(i - 1)];
        }
        // Runs downwards because each value needs its right neighbour, starting from m[n] = 0.
        for (int i = n - 1; i >= 1; --i)
            m_m[size_t(i)] = (r[size_t(i)] - m_dx[size_t(i)] * m_m[size_t(i + 1)]) / diag[size_t(i)];
    }
}

double CInterSplineExt::getValue(double x)
{
    if (m_y.empty())
        ERR(QStringLiteral("CInterSplineExt::getValue - Not init"));
    if (m_n == 0)
        return m_y[0];

    const int s = interpolationSegment(m_x, m_n, x, m_cachedSegment);
    m_cachedSegment = s;

    // The segment's cubic in Bernstein form (also used outside 0 <= t <= 1).
    const double h = m_dx[size_t(s)];
    const double t = (x - m_x[size_t(s)]) / h;
    const double u = 1.0 - t;
    const double a = m_y[size_t(s)];
    const double b = m_y[size_t(s + 1)];
    // The inner coefficients are (2f + d) / 3 and (2d + f) / 3; the Bernstein factor 3 cancels the
    // division. The curve meets a at t = 0 and b at t = 1.
    const double f = a - h * h * m_m[size_t(s)] / 6.0;
    const double d = b - h * h * m_m[size_t(s + 1)] / 6.0;
    return u * u * (2.0 * f + d) * t + u * u * u * a + t * t * (2.0 * d + f) * u + t * t * t * b;
}
