#pragma once

#include <vector>

// A window of weights, used as FFT analysis window and as smoothing kernel.
// Kinds (argument kind of init; c = (len - 1) / 2 is the centre, p the kind's
// parameter):
//   0 rectangular  1
//   1 Gaussian     normal density at x = (i / (len - 1) * 2 - 1) * p, so the
//                  window spans +-p deviations (for len 1 the density at 0)
//   2 triangular   1 - |i - c| / p, never below 0
//   3 exponential  p^(-|i - c|)
// After building, the weights are divided by their mean (unless it is 0), so
// the mean weight of a kernel is 1. A plain value class.
class CFilterKernel
{
public:
    enum Kind { Rectangular = 0, Gaussian = 1, Triangular = 2, Exponential = 3 };

    // An empty kernel (length 0).
    CFilterKernel() = default;
    // The same as init(len, kind, p) on an empty kernel.
    CFilterKernel(int len, int kind, double p);

    // Builds the kernel; len <= 0 or a kind other than 0 .. 3 gives an empty
    // kernel.
    void init(int len, int kind, double p);

    int len() const { return m_len; }
    const std::vector<double>& weights() const { return m_weights; }
    // weights[i]; 0.0 when i < 0 or i >= len.
    double weight(int i) const;

    // Divides every weight by the sum of the weights when that is not 0.
    void normaliseToSum();
    // Divides every weight by max(0, largest weight) when that is not 0.
    void normaliseToMax();
    // Multiplies every weight by factor.
    void scale(double factor);

private:
    int m_len = 0;
    std::vector<double> m_weights;
};
