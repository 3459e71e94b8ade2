#pragma once

#include "analysis/CFilterKernel.h"

#include <vector>

// An exponentially weighted neighbourhood filter over vectors of a fixed
// size n: with B neighbours on each side and base b, offset k gets the weight
// w(0) = b, w(+-k) = b^(1 - k) (the neighbours at distance 1 weigh 1), and
//   y[p] = sum of w(k) * x[p + k] over k = -B .. B with 0 <= p + k < n
//          (k = 0 left out when excludeCentre) / norm[p],
// where norm[p] is the sum of the same weights. Both the norms (in init) and
// the filter run in one pass with sliding sums. A plain value class.
class CEffFilter
{
public:
    // Not initialised; empty kernel and norm.
    CEffFilter() = default;

    // Sets the filter up; vectorSize < 2, filterSize < 1 or exp <= 0 are
    // fatal.
    void init(int vectorSize, int filterSize, double exp, int excludeCentre);

    // Filters x (vectorSize values) into y (resized to vectorSize). Fatal when
    // not initialised or when x has another size. x and y must differ.
    void filter(const std::vector<double>& x, std::vector<double>& y) const;

    bool isInitialised() const { return m_initialised; }
    int vectorSize() const { return m_vectorSize; }
    int filterSize() const { return m_filterSize; }
    double exp() const { return m_exp; }
    bool excludesCentre() const { return m_excludeCentre != 0; }
    // 2B + 1 weights w(-B) .. w(B).
    const CFilterKernel& kernel() const { return m_kernel; }
    double centreWeight() const { return m_centreWeight; }
    double edgeWeight() const { return m_edgeWeight; }
    const std::vector<double>& norm() const { return m_norm; }

private:
    bool m_initialised = false;
    int m_vectorSize = 0;
    int m_filterSize = 0;
    double m_exp = 0.0;
    int m_excludeCentre = 0;
    CFilterKernel m_kernel;
    double m_centreWeight = 0.0;
    double m_edgeWeight = 0.0;
    std::vector<double> m_norm;
};
