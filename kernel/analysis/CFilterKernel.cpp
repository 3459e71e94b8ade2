/*
 * Builds a window of weights and rescales it in place. init computes raw weights by kind and
 * divides them by their mean; the normalise methods and scale then work on whatever weights are
 * current, so their order matters: normalising after scale cancels a positive factor.
 */
#include "analysis/CFilterKernel.h"

#include "tools/Tools.h"

#include <algorithm>
#include <cmath>

CFilterKernel::CFilterKernel(int len, int kind, double p)
{
    init(len, kind, p);
}

void CFilterKernel::init(int len, int kind, double p)
{
    // Cleared before the check, so rejected arguments also drop an earlier kernel.
    m_len = 0;
    m_weights.clear();
    if (len <= 0 || kind < Rectangular || kind > Exponential)
        return;

    m_len = len;
    m_weights.resize(size_t(len));
    // Falls between two indices for even lengths: len 4 gives 1.5, so weights 1 and 2 match.
    const double centre = (len - 1) / 2.0;
    for (int i = 0; i < len; ++i) {
        double w = 1.0;
        switch (kind) {
        case Rectangular:
            w = 1.0;
            break;
        case Gaussian: {
            // Length 1 is split off because i / (len - 1) would be 0 / 0.
            const double x = len == 1 ? 0.0 : (double(i) / (len - 1) * 2.0 - 1.0) * p;
            w = gaussian(0.0, 1.0, x);
            break;
        }
        case Triangular:
            w = triangleWeight(centre, p, p, i);
            break;
        case Exponential:
            w = std::pow(p, -std::abs(i - centre));
            break;
        }
        m_weights[size_t(i)] = w;
    }

    double sum = 0.0;
    for (double w : m_weights)
        sum += w;
    // Exponential with len 3, p 2: raw 0.5, 1, 0.5, mean 2/3, stored 0.75, 1.5, 0.75.
    const double mean = sum / len;
    if (mean != 0.0) {
        for (double& w : m_weights)
            w /= mean;
    }
}

double CFilterKernel::weight(int i) const
{
    if (i < 0 || i >= m_len)
        return 0.0;
    return m_weights[size_t(i)];
}

void CFilterKernel::normaliseToSum()
{
    double sum = 0.0;
    for (double w : m_weights)
        sum += w;
    if (sum == 0.0)
        return;
    for (double& w : m_weights)
        w /= sum;
}

void CFilterKernel::normaliseToMax()
{
    double largest = 0.0;
    for (double w : m_weights)
        largest = std::max(largest, w);
    if (largest == 0.0)
        return;
    for (double& w : m_weights)
        w /= largest;
}

void CFilterKernel::scale(double factor)
{
    for (double& w : m_weights)
        w *= factor;
}
