/*
 * Computes a normalised exponential neighbourhood average in time independent of the filter width
 * per element. init() builds the kernel and runs the sliding sums once over weights alone to get
 * the norms; filter() repeats the same recurrence with the data and divides by them. The two loops
 * must therefore stay in step.
 */
#include "analysis/CEffFilter.h"

#include "tools/Err.h"

#include <algorithm>

void CEffFilter::init(int vectorSize, int filterSize, double exp, int excludeCentre)
{
    // Two elements give every position a neighbour, so no norm is 0 even when the centre is
    // excluded.
    if (vectorSize < 2)
        ERR(QStringLiteral("CEffFilter::init - Vector size must be >= 2"));
    if (filterSize <= 0)
        ERR(QStringLiteral("CEffFilter::init - Filter size must be >= 1"));
    if (exp <= 0.0)
        ERR(QStringLiteral("CEffFilter::init - Filter exp must be > 0.0"));

    m_vectorSize = vectorSize;
    m_filterSize = filterSize;
    m_exp = exp;
    m_excludeCentre = excludeCentre;

    // Exponential kernel scaled so that the neighbours at distance 1 weigh 1:
    // w(0) = exp, w(+-k) = exp^(1 - k).
    const int b = filterSize;
    m_kernel.init(2 * b + 1, CFilterKernel::Exponential, exp);
    m_kernel.scale(1.0 / m_kernel.weight(b - 1));
    m_centreWeight = m_kernel.weight(b);
    m_edgeWeight = m_kernel.weight(0);

    const int n = vectorSize;
    m_norm.assign(size_t(n), 0.0);
    double left = excludeCentre ? 0.0 : m_centreWeight;
    double right = 0.0;
    for (int k = 1; k <= std::min(b, n - 1); ++k)
        right += m_kernel.weight(b + k);
    m_norm[0] = left + right;
    for (int p = 1; p < n; ++p) {
        // The neighbour at distance 1 weighs 1 and becomes the centre, so it leaves; the rest come
        // one step closer, which multiplies their weights by exp. For n = 3, B = 1, exp = 2 the
        // norms are 3, 4, 3.
        right = (right - 1.0) * exp;
        if (p + b < n)
            right += m_edgeWeight;
        if (p - b - 1 >= 0)
            left -= m_edgeWeight;
        left = left / exp + (excludeCentre ? 1.0 : m_centreWeight);
        m_norm[size_t(p)] = left + right;
    }
    m_initialised = true;
}

void CEffFilter::filter(const std::vector<double>& x, std::vector<double>& y) const
{
    if (!m_initialised)
        ERR(QStringLiteral("CEffFilter::filter - Not init"));
    const int n = m_vectorSize;
    if (int(x.size()) != n)
        ERR(QStringLiteral("CEffFilter::filter - Invalid size"));
    y.resize(size_t(n));

    const int b = m_filterSize;
    const double base = m_exp;
    // Left sum over offsets -B .. 0 (-B .. -1 without the centre), right sum
    // over 1 .. B, both with the weights exp^(1 - |k|), moved along in O(1).
    double left = m_excludeCentre ? 0.0 : m_centreWeight * x[0];
    double right = 0.0;
    for (int k = 1; k <= std::min(b, n - 1); ++k)
        right += m_kernel.weight(b + k) * x[size_t(k)];
    y[0] = (left + right) / m_norm[0];
    for (int p = 1; p < n; ++p) {
        right = (right - x[size_t(p)]) * base;
        if (p + b < n)
            right += m_edgeWeight * x[size_t(p + b)];
        // The element falling out at distance B must go before the division, while it still
        // carries the edge weight.
        if (p - b - 1 >= 0)
            left -= m_edgeWeight * x[size_t(p - b - 1)];
        // Dividing turns the old centre's weight exp into 1; without the centre, x[p - 1] was not
        // in the sum and enters here with weight 1. Elements of x behind p are still read, hence y
        // must be another vector.
        left = left / base + (m_excludeCentre ? x[size_t(p - 1)] : m_centreWeight * x[size_t(p)]);
        y[size_t(p)] = (left + right) / m_norm[size_t(p)];
    }
}
