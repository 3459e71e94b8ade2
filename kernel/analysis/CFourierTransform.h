#pragma once

#include "analysis/CThreadCache.h"

#include <complex>
#include <vector>

// Discrete Fourier transform of complex vectors whose length is a power of
// two, in place, with the output in natural order:
//   forward: X[k] = 1/n * sum_j x[j] * e^(-2 pi i j k / n)   (normalised)
//   inverse: x[j] =       sum_k X[k] * e^(+2 pi i j k / n)   (not normalised)
//
// An object is built for a maximum size N (a power of two, at least 2) and
// transforms every power-of-two length up to N. The twiddle tables are built
// once in the constructor and only read afterwards, so forward() and
// inverse() may run concurrently on one object from several threads; each
// thread gets its own scratch buffer from a per-thread cache (idle limit 60
// seconds). After the first call on a thread a transform allocates nothing.
// One thread must not run two transforms of the same object at once.
class CFourierTransform
{
public:
    typedef std::complex<double> Complex;
    typedef std::vector<Complex> ComplexVector;

    // size() = 2 for n <= 2, else the smallest power of two >= n.
    explicit CFourierTransform(int n);
    virtual ~CFourierTransform();

    CFourierTransform(const CFourierTransform&) = delete;
    CFourierTransform& operator=(const CFourierTransform&) = delete;

    int size() const { return m_size; }

    // Transforms data in place and divides every element by its length.
    // A length that is not a power of two (1 counts as 2^0) or exceeds
    // size() is not transformed: every element is set to 0 and the call
    // returns false.
    bool forward(ComplexVector& data) const;
    // The same without the division (the inverse of forward()).
    bool inverse(ComplexVector& data) const;

    // Entry k (0 <= k < size() / 2) of the direction's twiddle table:
    // e^(-2 pi i k / N) forward, e^(+2 pi i k / N) inverse.
    Complex twiddle(int k, bool inverse) const;

private:
    // Lets the tests run the passes for the base instruction set on
    // processors that would use the wider ones.
    friend class CFourierTransformTestAccess;

    bool transform(ComplexVector& data, bool inverse) const;

    int m_size = 2;
    int m_log2Size = 1;
    // e^(-2 pi i k / N) for k = 0 .. N/2 - 1.
    ComplexVector m_forwardTwiddles;
    // For every radix-4 pass of sub-length L = 4, 8, ..., N: three arrays
    // w^p, w^2p, w^3p (w = e^(-2 pi i / L), p = 0 .. L/4 - 1), stored one
    // after the other so that a pass reads them in order. m_passOffset[log2 L]
    // is the index of the pass's first value.
    ComplexVector m_passTwiddles;
    std::vector<int> m_passOffset;
    // Whether the passes compiled for the wider vector unit may run on this
    // processor.
    bool m_wideVectors = false;
    mutable CThreadCache<ComplexVector> m_scratch;
};
