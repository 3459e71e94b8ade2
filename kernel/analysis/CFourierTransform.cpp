#include "analysis/CFourierTransform.h"

#include "tools/Err.h"
#include "tools/Tools.h"

#include <algorithm>
#include <cmath>

// The transform is a Stockham autosort FFT (decimation in frequency): every
// pass reads one buffer and writes the other, so the output comes out in
// natural order without a bit-reversal permutation. Passes are radix 4; a
// length with an odd power of two ends with one radix-2 pass. The last pass
// of either kind reads and writes the same positions, so it can run in place,
// which lets the data end up in the caller's vector without a final copy.
//
// Complex values are handled as pairs of doubles (std::complex<double> is
// laid out as double[2]), which keeps the arithmetic free of the library's
// special-value handling in complex multiplication.

namespace {

const double fourierTwoPi = 6.283185307179586476925286766559;

// ---------------------------------------------------------------------------
// Scalar passes (used for the shortest strides, and on compilers without
// vector extensions)
// ---------------------------------------------------------------------------

// One radix-4 pass of sub-length n (>= 8) and stride s: x holds s interleaved
// sequences of length n, y receives 4 s interleaved sequences of length n / 4,
// each multiplied by its twiddles. tw1, tw2, tw3 hold w^p, w^2p, w^3p for
// p < n / 4 (w = e^(-2 pi i / n)).
template <bool Inverse>
void fourierPass4(int n, int s, const double* __restrict x, double* __restrict y, const double* tw1,
                  const double* tw2, const double* tw3)
{
    const int m = n / 4;
    const int sm = s * m;
    for (int p = 0; p < m; ++p) {
        const double w1r = tw1[2 * p], w1i = Inverse ? -tw1[2 * p + 1] : tw1[2 * p + 1];
        const double w2r = tw2[2 * p], w2i = Inverse ? -tw2[2 * p + 1] : tw2[2 * p + 1];
        const double w3r = tw3[2 * p], w3i = Inverse ? -tw3[2 * p + 1] : tw3[2 * p + 1];
        const double* xa = x + 2 * s * p;
        double* yo = y + 2 * s * 4 * p;
        for (int q = 0; q < s; ++q) {
            const double ar = xa[2 * q], ai = xa[2 * q + 1];
            const double br = xa[2 * (q + sm)], bi = xa[2 * (q + sm) + 1];
            const double cr = xa[2 * (q + 2 * sm)], ci = xa[2 * (q + 2 * sm) + 1];
            const double dr = xa[2 * (q + 3 * sm)], di = xa[2 * (q + 3 * sm) + 1];
            const double apcR = ar + cr, apcI = ai + ci;
            const double amcR = ar - cr, amcI = ai - ci;
            const double bpdR = br + dr, bpdI = bi + di;
            // j * (b - d) for the forward direction, -j * (b - d) inverse.
            const double jR = Inverse ? (bi - di) : -(bi - di);
            const double jI = Inverse ? -(br - dr) : (br - dr);
            const double t1r = amcR - jR, t1i = amcI - jI;
            const double t2r = apcR - bpdR, t2i = apcI - bpdI;
            const double t3r = amcR + jR, t3i = amcI + jI;
            yo[2 * q] = apcR + bpdR;
            yo[2 * q + 1] = apcI + bpdI;
            yo[2 * (q + s)] = w1r * t1r - w1i * t1i;
            yo[2 * (q + s) + 1] = w1r * t1i + w1i * t1r;
            yo[2 * (q + 2 * s)] = w2r * t2r - w2i * t2i;
            yo[2 * (q + 2 * s) + 1] = w2r * t2i + w2i * t2r;
            yo[2 * (q + 3 * s)] = w3r * t3r - w3i * t3i;
            yo[2 * (q + 3 * s) + 1] = w3r * t3i + w3i * t3r;
        }
    }
}

// The last radix-4 pass (sub-length 4, twiddles 1, stride s): reads and
// writes positions q, q + s, q + 2s, q + 3s only, so x may equal y. Every
// output is multiplied by scale.
template <bool Inverse>
void fourierLastPass4(int s, const double* x, double* y, double scale)
{
    for (int q = 0; q < s; ++q) {
        const double ar = x[2 * q], ai = x[2 * q + 1];
        const double br = x[2 * (q + s)], bi = x[2 * (q + s) + 1];
        const double cr = x[2 * (q + 2 * s)], ci = x[2 * (q + 2 * s) + 1];
        const double dr = x[2 * (q + 3 * s)], di = x[2 * (q + 3 * s) + 1];
        const double apcR = ar + cr, apcI = ai + ci;
        const double amcR = ar - cr, amcI = ai - ci;
        const double bpdR = br + dr, bpdI = bi + di;
        const double jR = Inverse ? (bi - di) : -(bi - di);
        const double jI = Inverse ? -(br - dr) : (br - dr);
        y[2 * q] = (apcR + bpdR) * scale;
        y[2 * q + 1] = (apcI + bpdI) * scale;
        y[2 * (q + s)] = (amcR - jR) * scale;
        y[2 * (q + s) + 1] = (amcI - jI) * scale;
        y[2 * (q + 2 * s)] = (apcR - bpdR) * scale;
        y[2 * (q + 2 * s) + 1] = (apcI - bpdI) * scale;
        y[2 * (q + 3 * s)] = (amcR + jR) * scale;
        y[2 * (q + 3 * s) + 1] = (amcI + jI) * scale;
    }
}

// The last radix-2 pass (sub-length 2, stride s); x may equal y.
void fourierLastPass2(int s, const double* x, double* y, double scale)
{
    for (int q = 0; q < s; ++q) {
        const double ar = x[2 * q], ai = x[2 * q + 1];
        const double br = x[2 * (q + s)], bi = x[2 * (q + s) + 1];
        y[2 * q] = (ar + br) * scale;
        y[2 * q + 1] = (ai + bi) * scale;
        y[2 * (q + s)] = (ar - br) * scale;
        y[2 * (q + s) + 1] = (ai - bi) * scale;
    }
}

#if defined(__GNUC__) && (defined(__clang__) || __GNUC__ >= 12)
#define FOURIER_VECTOR_PASSES 1
#endif

#ifdef FOURIER_VECTOR_PASSES

// ---------------------------------------------------------------------------
// Vector passes: two complex values per vector (re0, im0, re1, im1). The code
// is written once and compiled twice: for the base instruction set and, on
// x86 processors that have them, for AVX2 with fused multiply-add (selected
// at run time).
// ---------------------------------------------------------------------------

// The vector helpers below are always inlined, so the note that 32-byte
// vectors are passed differently with and without AVX does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

#define FOURIER_INLINE inline __attribute__((always_inline))

typedef double FourierV4 __attribute__((vector_size(32), aligned(8), may_alias));

FOURIER_INLINE FourierV4 fourierLoad(const double* p)
{
    return *reinterpret_cast<const FourierV4*>(p);
}

FOURIER_INLINE void fourierStore(double* p, FourierV4 v)
{
    *reinterpret_cast<FourierV4*>(p) = v;
}

FOURIER_INLINE FourierV4 fourierSwapReIm(FourierV4 v)
{
    return __builtin_shufflevector(v, v, 1, 0, 3, 2);
}

FOURIER_INLINE FourierV4 fourierBroadcast(double x)
{
    return FourierV4{x, x, x, x};
}

// v * w for w given as wr = (re, re, ...) and wiSigned = (-im, im, ...).
FOURIER_INLINE FourierV4 fourierMul(FourierV4 v, FourierV4 wr, FourierV4 wiSigned)
{
    return v * wr + fourierSwapReIm(v) * wiSigned;
}

// The sign vector that turns a swapped value into j * v (forward) or -j * v
// (inverse); the same vector conjugates twiddles for the inverse.
template <bool Inverse>
FOURIER_INLINE FourierV4 fourierSign()
{
    return Inverse ? FourierV4{1.0, -1.0, 1.0, -1.0} : FourierV4{-1.0, 1.0, -1.0, 1.0};
}

// Radix-4 butterfly of a, b, c, d into y0 .. y3 (before twiddles).
template <bool Inverse>
FOURIER_INLINE void fourierButterfly4(FourierV4 a, FourierV4 b, FourierV4 c, FourierV4 d, FourierV4& y0,
                                      FourierV4& y1, FourierV4& y2, FourierV4& y3)
{
    const FourierV4 apc = a + c, amc = a - c, bpd = b + d;
    const FourierV4 j = fourierSwapReIm(b - d) * fourierSign<Inverse>();
    y0 = apc + bpd;
    y1 = amc - j;
    y2 = apc - bpd;
    y3 = amc + j;
}

// First radix-4 pass (stride 1, n >= 8): two neighbouring p per step, each
// lane with its own twiddles.
template <bool Inverse>
FOURIER_INLINE void fourierVecFirstPass4(int n, const double* __restrict x, double* __restrict y,
                                         const double* tw1, const double* tw2, const double* tw3)
{
    const int m = n / 4;
    const FourierV4 sign = fourierSign<Inverse>();
    for (int p = 0; p < m; p += 2) {
        FourierV4 y0, y1, y2, y3;
        fourierButterfly4<Inverse>(fourierLoad(x + 2 * p), fourierLoad(x + 2 * (p + m)),
                                   fourierLoad(x + 2 * (p + 2 * m)), fourierLoad(x + 2 * (p + 3 * m)), y0, y1,
                                   y2, y3);
        const FourierV4 w1 = fourierLoad(tw1 + 2 * p);
        const FourierV4 w2 = fourierLoad(tw2 + 2 * p);
        const FourierV4 w3 = fourierLoad(tw3 + 2 * p);
        y1 = fourierMul(y1, __builtin_shufflevector(w1, w1, 0, 0, 2, 2), __builtin_shufflevector(w1, w1, 1, 1, 3, 3) * sign);
        y2 = fourierMul(y2, __builtin_shufflevector(w2, w2, 0, 0, 2, 2), __builtin_shufflevector(w2, w2, 1, 1, 3, 3) * sign);
        y3 = fourierMul(y3, __builtin_shufflevector(w3, w3, 0, 0, 2, 2), __builtin_shufflevector(w3, w3, 1, 1, 3, 3) * sign);
        // Lane 0 belongs to outputs 4p .. 4p + 3, lane 1 to 4p + 4 .. 4p + 7.
        double* yo = y + 8 * p;
        fourierStore(yo, __builtin_shufflevector(y0, y1, 0, 1, 4, 5));
        fourierStore(yo + 4, __builtin_shufflevector(y2, y3, 0, 1, 4, 5));
        fourierStore(yo + 8, __builtin_shufflevector(y0, y1, 2, 3, 6, 7));
        fourierStore(yo + 12, __builtin_shufflevector(y2, y3, 2, 3, 6, 7));
    }
}

// Radix-4 pass with an even stride s: two neighbouring q per step, sharing
// their twiddles.
template <bool Inverse>
FOURIER_INLINE void fourierVecPass4(int n, int s, const double* __restrict x, double* __restrict y,
                                    const double* tw1, const double* tw2, const double* tw3)
{
    const int m = n / 4;
    const int sm = s * m;
    const FourierV4 sign = fourierSign<Inverse>();
    for (int p = 0; p < m; ++p) {
        const FourierV4 w1r = fourierBroadcast(tw1[2 * p]), w1i = fourierBroadcast(tw1[2 * p + 1]) * sign;
        const FourierV4 w2r = fourierBroadcast(tw2[2 * p]), w2i = fourierBroadcast(tw2[2 * p + 1]) * sign;
        const FourierV4 w3r = fourierBroadcast(tw3[2 * p]), w3i = fourierBroadcast(tw3[2 * p + 1]) * sign;
        const double* xa = x + 2 * s * p;
        double* yo = y + 2 * s * 4 * p;
        for (int q = 0; q < s; q += 2) {
            FourierV4 y0, y1, y2, y3;
            fourierButterfly4<Inverse>(fourierLoad(xa + 2 * q), fourierLoad(xa + 2 * (q + sm)),
                                       fourierLoad(xa + 2 * (q + 2 * sm)), fourierLoad(xa + 2 * (q + 3 * sm)), y0,
                                       y1, y2, y3);
            fourierStore(yo + 2 * q, y0);
            fourierStore(yo + 2 * (q + s), fourierMul(y1, w1r, w1i));
            fourierStore(yo + 2 * (q + 2 * s), fourierMul(y2, w2r, w2i));
            fourierStore(yo + 2 * (q + 3 * s), fourierMul(y3, w3r, w3i));
        }
    }
}

// Last radix-4 pass with an even stride; in place allowed.
template <bool Inverse>
FOURIER_INLINE void fourierVecLastPass4(int s, const double* x, double* y, double scale)
{
    const FourierV4 sc = fourierBroadcast(scale);
    for (int q = 0; q < s; q += 2) {
        FourierV4 y0, y1, y2, y3;
        fourierButterfly4<Inverse>(fourierLoad(x + 2 * q), fourierLoad(x + 2 * (q + s)),
                                   fourierLoad(x + 2 * (q + 2 * s)), fourierLoad(x + 2 * (q + 3 * s)), y0, y1, y2,
                                   y3);
        fourierStore(y + 2 * q, y0 * sc);
        fourierStore(y + 2 * (q + s), y1 * sc);
        fourierStore(y + 2 * (q + 2 * s), y2 * sc);
        fourierStore(y + 2 * (q + 3 * s), y3 * sc);
    }
}

// Last radix-2 pass with an even stride; in place allowed.
FOURIER_INLINE void fourierVecLastPass2(int s, const double* x, double* y, double scale)
{
    const FourierV4 sc = fourierBroadcast(scale);
    for (int q = 0; q < s; q += 2) {
        const FourierV4 a = fourierLoad(x + 2 * q), b = fourierLoad(x + 2 * (q + s));
        fourierStore(y + 2 * q, (a + b) * sc);
        fourierStore(y + 2 * (q + s), (a - b) * sc);
    }
}

#endif // FOURIER_VECTOR_PASSES

// The twiddle arrays of the pass of sub-length 2^lg.
struct FourierPassTables
{
    const double* tw1;
    const double* tw2;
    const double* tw3;
};

FourierPassTables fourierPassTables(const double* passTwiddles, const std::vector<int>& passOffset, int lg)
{
    const double* base = passTwiddles + 2 * passOffset[size_t(lg)];
    const int quarter = (1 << lg) / 4;
    return FourierPassTables{base, base + 2 * quarter, base + 4 * quarter};
}

// Runs all passes on data (length n = 2^log2n >= 2) with scratch (at least n
// elements) as the second buffer; the result ends in data. Passes before the
// last alternate data -> scratch -> data ...; the last pass then runs in place
// when the data are back in the caller's buffer.
template <bool Inverse, bool Vector>
#ifdef FOURIER_VECTOR_PASSES
FOURIER_INLINE
#endif
void fourierRun(int n, int log2n, double* data, double* scratch, const double* passTwiddles,
                const std::vector<int>& passOffset, double scale)
{
    const int passes = log2n / 2 + (log2n % 2);
    double* src = data;
    double* dst = scratch;
    int len = n;
    int lg = log2n;
    int stride = 1;
    for (int pass = 0; pass < passes - 1; ++pass) {
        const FourierPassTables t = fourierPassTables(passTwiddles, passOffset, lg);
#ifdef FOURIER_VECTOR_PASSES
        if (Vector) {
            if (stride == 1)
                fourierVecFirstPass4<Inverse>(len, src, dst, t.tw1, t.tw2, t.tw3);
            else
                fourierVecPass4<Inverse>(len, stride, src, dst, t.tw1, t.tw2, t.tw3);
        } else
#endif
            fourierPass4<Inverse>(len, stride, src, dst, t.tw1, t.tw2, t.tw3);
        std::swap(src, dst);
        len /= 4;
        lg -= 2;
        stride *= 4;
    }
#ifdef FOURIER_VECTOR_PASSES
    if (Vector && stride % 2 == 0) {
        if (len == 4)
            fourierVecLastPass4<Inverse>(stride, src, data, scale);
        else
            fourierVecLastPass2(stride, src, data, scale);
        return;
    }
#endif
    if (len == 4)
        fourierLastPass4<Inverse>(stride, src, data, scale);
    else
        fourierLastPass2(stride, src, data, scale);
}

#if defined(FOURIER_VECTOR_PASSES) && (defined(__x86_64__) || defined(__i386__))
#define FOURIER_AVX2_DISPATCH 1

__attribute__((target("avx2,fma"))) void fourierRunAvx2(bool inverse, int n, int log2n, double* data,
                                                        double* scratch, const double* passTwiddles,
                                                        const std::vector<int>& passOffset, double scale)
{
    if (inverse)
        fourierRun<true, true>(n, log2n, data, scratch, passTwiddles, passOffset, scale);
    else
        fourierRun<false, true>(n, log2n, data, scratch, passTwiddles, passOffset, scale);
}

bool fourierCpuHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
#endif

void fourierRunBase(bool inverse, int n, int log2n, double* data, double* scratch, const double* passTwiddles,
                    const std::vector<int>& passOffset, double scale)
{
#ifdef FOURIER_VECTOR_PASSES
    const bool vector = true;
#else
    const bool vector = false;
#endif
    if (inverse)
        fourierRun<true, vector>(n, log2n, data, scratch, passTwiddles, passOffset, scale);
    else
        fourierRun<false, vector>(n, log2n, data, scratch, passTwiddles, passOffset, scale);
}

} // namespace

CFourierTransform::CFourierTransform(int n)
    : m_scratch(60)
{
    m_size = 2;
    m_log2Size = 1;
    while (m_size < n) {
        if (m_size > (1 << 29))
            ERR(QStringLiteral("CFourierTransform::CFourierTransform - Size too large"));
        m_size *= 2;
        ++m_log2Size;
    }

    const int half = m_size / 2;
    m_forwardTwiddles.resize(size_t(half));
    for (int k = 0; k < half; ++k) {
        const double a = -fourierTwoPi * k / m_size;
        m_forwardTwiddles[size_t(k)] = Complex(std::cos(a), std::sin(a));
    }

    // Per pass of sub-length L = 2^lg: three arrays of L / 4 values,
    // w^p, w^2p and w^3p (w = e^(-2 pi i / L)), taken from the table of the
    // largest size so that all passes use the same values.
    m_passOffset.assign(size_t(m_log2Size + 1), 0);
    int total = 0;
    for (int lg = 2; lg <= m_log2Size; ++lg) {
        m_passOffset[size_t(lg)] = total;
        total += 3 * ((1 << lg) / 4);
    }
    m_passTwiddles.resize(size_t(total));
    for (int lg = 2; lg <= m_log2Size; ++lg) {
        const int len = 1 << lg;
        const int quarter = len / 4;
        const int step = m_size / len;
        Complex* tw = m_passTwiddles.data() + m_passOffset[size_t(lg)];
        for (int t = 1; t <= 3; ++t) {
            for (int p = 0; p < quarter; ++p) {
                const int k = (t * p * step) % m_size;
                tw[(t - 1) * quarter + p] =
                    k < half ? m_forwardTwiddles[size_t(k)] : -m_forwardTwiddles[size_t(k - half)];
            }
        }
    }

#ifdef FOURIER_AVX2_DISPATCH
    m_wideVectors = fourierCpuHasAvx2();
#endif
}

CFourierTransform::~CFourierTransform() = default;

CFourierTransform::Complex CFourierTransform::twiddle(int k, bool inverse) const
{
    if (k < 0 || k >= m_size / 2)
        ERR(QStringLiteral("CFourierTransform::twiddle - Index out of range"));
    const Complex w = m_forwardTwiddles[size_t(k)];
    return inverse ? std::conj(w) : w;
}

bool CFourierTransform::forward(ComplexVector& data) const
{
    return transform(data, false);
}

bool CFourierTransform::inverse(ComplexVector& data) const
{
    return transform(data, true);
}

bool CFourierTransform::transform(ComplexVector& data, bool inverse) const
{
    const int n = int(data.size());
    if (data.size() > size_t(m_size) || !isPowerOf(2, n)) {
        std::fill(data.begin(), data.end(), Complex(0.0, 0.0));
        return false;
    }
    if (n == 1)
        return true; // a single element is its own transform (divided by 1)

    CThreadCache<ComplexVector>::Handle scratch = m_scratch.acquire();
    scratch->resize(size_t(m_size));

    const double scale = inverse ? 1.0 : 1.0 / n;
    double* x = reinterpret_cast<double*>(data.data());
    double* s = reinterpret_cast<double*>(scratch->data());
    const double* tw = reinterpret_cast<const double*>(m_passTwiddles.data());
    const int log2n = intLog(2, n);
#ifdef FOURIER_AVX2_DISPATCH
    if (m_wideVectors) {
        fourierRunAvx2(inverse, n, log2n, x, s, tw, m_passOffset, scale);
        return true;
    }
#endif
    fourierRunBase(inverse, n, log2n, x, s, tw, m_passOffset, scale);
    return true;
}
