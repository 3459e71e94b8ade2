/*
 * Turns one spectrum sample into a tone profile on a logarithmic pitch scale and reads harmonic
 * rows out of such profiles. Amplitudes are first gathered into pitch bins; a profile can then be
 * smoothed, averaged with a second one or reduced by what earlier profiles held. Rows for the
 * fundamentals come either from fixed bin offsets or from a map weighted by plausibilities. What
 * persists between calls is a smoothing kernel and a harmonic template, each built on first use,
 * and a cache of work vectors for the onset filter.
 */
#include "analysis/ToneProfiles.h"

#include "analysis/CFilterKernel.h"
#include "analysis/CThreadCache.h"
#include "analysis/CWaveSpectrum.h"
#include "tools/Err.h"
#include "tools/Tools.h"

#include <algorithm>
#include <cmath>

void getToneProfileFromSpectrum(const CWaveSpectrum* spectrum, const CSpecSample& sample,
                                const COTProfileFormat& scale, std::vector<double>& out)
{
    if (!spectrum)
        ERR(QStringLiteral("getToneProfileFromSpectrum - No wave spectrum specified"));
    if (sample.size() != spectrum->numFrqs())
        ERR(QStringLiteral("getToneProfileFromSpectrum - Invalid sample size"));
    out.assign(size_t(scale.numExtBins), 0.0);
    const int n = sample.size();
    const double invStep = 1.0 / scale.step;
    const double invStd = 1.0 / scale.stdPitchFrq;
    for (int i = 0; i < n; ++i) {
        const double a = sample.ampl(i);
        if (a == 0.0)
            continue;
        double f = spectrum->frq(i);
        if (f == 0.0)
            continue;
        f += sample.dev(i);
        // A deviation that moves the frequency to 0 or below has no pitch.
        if (!(f > 0.0))
            continue;
        const double p = 12.0 * std::log2(f * invStd) + 69.0;
        // Subtracting 0.5 before rounding makes this a floor, so bin k covers the pitches from
        // offset + k * step up to the next edge. With offset 60 and step 0.1, pitch 69.04 gives
        // 90.4, less 0.5 is 89.9, which rounds to bin 90. Pitches outside the scale are dropped,
        // not clamped to the end bins.
        const int k = roundToInt((p - scale.offset) * invStep - 0.5);
        if (k >= 0 && k < scale.numExtBins)
            out[size_t(k)] += a;
    }
}

namespace {
// The kernel every caller of the carpet uses (size 2, Gaussian, 2.0), built once.
const CFilterKernel& toneProfilesStandardKernel()
{
    // A local static is initialised once even when several threads arrive together. Its five
    // weights are 2 * 2 + 1 and must keep matching the size 2 that smoothToneProfile tests for.
    static const CFilterKernel kernel = [] {
        CFilterKernel k(5, CFilterKernel::Gaussian, 2.0);
        k.normaliseToMax();
        return k;
    }();
    return kernel;
}
} // namespace

void smoothToneProfile(std::vector<double>& profile, int size, int kind, double param)
{
    if (size < 0)
        ERR(QStringLiteral("smoothToneProfile - Invalid smooth size"));
    if (profile.empty())
        return;
    CFilterKernel own;
    const CFilterKernel* kernel = nullptr;
    if (size == 2 && kind == CFilterKernel::Gaussian && param == 2.0) {
        kernel = &toneProfilesStandardKernel();
    } else {
        own.init(2 * size + 1, kind, param);
        own.normaliseToMax();
        kernel = &own;
    }
    const std::vector<double>& w = kernel->weights();
    if (int(w.size()) != 2 * size + 1)
        return; // an unknown kind gives an empty kernel: nothing to smooth with
    // In place with a ring of the last size + 1 original values.
    const int n = int(profile.size());
    double history[64];
    std::vector<double> bigHistory;
    double* hist = history;
    if (size + 1 > 64) {
        bigHistory.resize(size_t(size + 1));
        hist = bigHistory.data();
    }
    // The weights up to k = 0 need originals that the loop has already overwritten, while values
    // to the right are still untouched in profile. The indices i - size to i are size + 1
    // consecutive numbers, so their remainders never collide. With size 2 and i = 4, originals 2,
    // 3 and 4 sit in slots 2, 0 and 1.
    const int ring = size + 1;
    for (int i = 0; i < n; ++i) {
        // Keep the original value of i before it is overwritten.
        hist[i % ring] = profile[size_t(i)];
        double sum = 0.0;
        for (int k = -size; k <= size; ++k) {
            const int j = i + k;
            if (j < 0 || j >= n)
                continue;
            const double v = k <= 0 ? hist[j % ring] : profile[size_t(j)];
            sum += w[size_t(k + size)] * v;
        }
        profile[size_t(i)] = sum;
    }
}

void getMonoToneProfile(const std::vector<double>& a, const std::vector<double>& b, std::vector<double>& out)
{
    if (a.size() != b.size())
        ERR(QStringLiteral("getMonoToneProfile - Invalid profile size"));
    out.resize(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        out[i] = (a[i] + b[i]) * 0.5;
}

void filterOnsetToneProfile(const std::vector<const std::vector<double>*>& previous, std::vector<double>& profile,
                            int w)
{
    filterOnsetToneProfile(previous.data(), int(previous.size()), profile, w);
}

namespace {
// Work vectors of the onset filter, one set per thread.
struct ToneProfilesOnsetWork
{
    std::vector<double> padded;
    std::vector<double> prefix;
    std::vector<double> suffix;
    std::vector<double> sum;
};

CThreadCache<ToneProfilesOnsetWork> toneProfilesOnsetCache(60);
} // namespace

void filterOnsetToneProfile(const std::vector<double>* const* previous, int count, std::vector<double>& profile,
                            int w)
{
    for (int k = 0; k < count; ++k)
        if (!previous[k] || previous[k]->size() != profile.size())
            ERR(QStringLiteral("filterOnsetToneProfile - Invalid wind profile size"));
    if (count <= 0 || profile.empty())
        return;
    const int n = int(profile.size());
    if (w < 0)
        w = 0;
    // The window maxima (floored at 0) of every previous profile, with the
    // van Herk / Gil-Werman scheme: the profile is padded with w zeros on both
    // sides (a zero never raises a maximum floored at 0), cut into blocks of
    // the window length L, and the maximum of window i .. i + L - 1 is the
    // larger of a suffix maximum of one block and a prefix maximum of the next.
    const int L = 2 * w + 1;
    const int M = n + 2 * w;
    CThreadCache<ToneProfilesOnsetWork>::Handle work = toneProfilesOnsetCache.acquire();
    std::vector<double>& x = work->padded;
    std::vector<double>& g = work->prefix;
    std::vector<double>& h = work->suffix;
    std::vector<double>& sum = work->sum;
    // The padding stays zero for the whole call, since each pass rewrites only the n middle
    // values. The prefix and suffix vectors need no clearing because each pass refills them
    // completely.
    x.assign(size_t(M), 0.0);
    g.resize(size_t(M));
    h.resize(size_t(M));
    sum.assign(size_t(n), 0.0);
    for (int k = 0; k < count; ++k) {
        const std::vector<double>& p = *previous[k];
        for (int i = 0; i < n; ++i)
            x[size_t(i + w)] = std::max(p[size_t(i)], 0.0);
        for (int j = 0; j < M; ++j)
            g[size_t(j)] = j % L == 0 ? x[size_t(j)] : std::max(g[size_t(j - 1)], x[size_t(j)]);
        for (int j = M - 1; j >= 0; --j)
            h[size_t(j)] = (j == M - 1 || (j + 1) % L == 0) ? x[size_t(j)] : std::max(h[size_t(j + 1)], x[size_t(j)]);
        // With w = 1 and n = 4, L is 3 and the padded blocks are 0..2 and 3..5. For i = 1 the
        // suffix at 1 covers padded 1 and 2 and the prefix at 3 covers padded 3, together bins 0
        // to 2 of the profile.
        for (int i = 0; i < n; ++i)
            sum[size_t(i)] += std::max(h[size_t(i)], g[size_t(i + L - 1)]);
    }
    for (int i = 0; i < n; ++i)
        profile[size_t(i)] = std::max(profile[size_t(i)] - sum[size_t(i)] / count, 0.0);
}

void getOTProfileFromToneProfile(const COTProfileFormat& scale, const std::vector<double>& P, COTRows& out)
{
    if (int(P.size()) != scale.numExtBins)
        ERR(QStringLiteral("getOTProfileFromToneProfile - Invalid tone profile size"));
    out.resize(size_t(scale.numBins));
    for (int b = 0; b < scale.numBins; ++b) {
        COTRow& row = out[size_t(b)];
        for (int h = 0; h < COTProfileFormat::numHarmonics; ++h) {
            const int k = b + scale.otOffset[size_t(h)];
            row[size_t(h)] = k < scale.numExtBins ? P[size_t(k)] : 0.0;
        }
    }
}

void getOTProfileFromToneProfileMapOT(const COTProfileFormat& S, const COTProfileFormat& D, const COTMap& map,
                                      const std::vector<double>& P, int strategy, const COTRows& plaus,
                                      COTRows& out, const COTResidualParams* residual)
{
    if (int(map.size()) != S.numExtBins)
        ERR(QStringLiteral("getOTProfileFromToneProfileMapOT - Invalid ot map size"));
    if (int(P.size()) != S.numExtBins)
        ERR(QStringLiteral("getOTProfileFromToneProfileMapOT - Invalid tone profile size"));
    if (int(plaus.size()) != D.numBins)
        ERR(QStringLiteral("getOTProfileFromToneProfileMapOT - Invalid size of tone-plausibility-vector"));
    if (strategy != 0 && strategy != 1)
        ERR(QStringLiteral("getOTProfileFromToneProfileMapOT - Invalid map strategy"));

    out.resize(size_t(S.numBins));
    std::fill(out.begin(), out.end(), COTRow{});
    for (int i = 0; i < S.numExtBins; ++i) {
        const double t = P[size_t(i)];
        if (t == 0.0)
            continue;
        const std::vector<COTMapEntry>& list = map[size_t(i)];
        if (strategy == 0) {
            const COTMapEntry* best = nullptr;
            // Starting at 0 with a strict comparison leaves a bin unassigned when all its
            // plausibilities are 0, and lets the first entry win a tie.
            double bestQ = 0.0;
            for (const COTMapEntry& e : list) {
                const double q = plaus[size_t(e.fD)][size_t(e.h)];
                if (q > bestQ) {
                    bestQ = q;
                    best = &e;
                }
            }
            if (best)
                out[size_t(best->fS)][size_t(best->h)] = t;
            continue;
        }
        double B = 0.0;
        for (const COTMapEntry& e : list)
            B += plaus[size_t(e.fD)][size_t(e.h)];
        // The shares add up to t: plausibilities 0.3 and 0.1 with t = 2 give B = 0.4 and f = 5,
        // hence 1.5 and 0.5. The threshold keeps a vanishing sum out of the division.
        if (B > 0.0001) {
            const double f = t / B;
            for (const COTMapEntry& e : list)
                out[size_t(e.fS)][size_t(e.h)] = f * plaus[size_t(e.fD)][size_t(e.h)];
        }
        // This relies on the map listing an entry with h == 0 first when the bin can itself be a
        // fundamental.
        if (residual && !list.empty() && list.front().h == 0) {
            double C = 0.0;
            for (const COTMapEntry& e : list)
                C = std::max(C, plaus[size_t(e.fD)][size_t(e.h)]);
            const double F = residual->factor * C;
            if (F < t) {
                // Equal ramp limits never reach the division, because one of the first two
                // branches takes the bin. With ramp 10 to 20, i = 15, t = 1, factor 2 and C = 0.3,
                // F is 0.6, g is 0.5 and the candidate is 0.2. It replaces the share already in
                // the cell only when larger and is not added to it.
                double g;
                if (i <= residual->rampLow)
                    g = 0.0;
                else if (i >= residual->rampHigh)
                    g = 1.0;
                else
                    g = double(i - residual->rampLow) / double(residual->rampHigh - residual->rampLow);
                double& v = out[size_t(i)][0];
                v = std::max(v, g * (t - F));
            }
        }
    }
}

const COTRow& harmonicTemplate()
{
    // The 16 values fall from 1 to 0.0625 with mean 0.53125, so they run from 0.46875 to -0.46875
    // before scaling. With zero mean and unit length, the product with a centred row divided by
    // that row's norm is a correlation, which is how ToneRecog::cleanOTProfiles uses it.
    static const COTRow templ = [] {
        COTRow t{};
        double mean = 0.0;
        for (int i = 0; i < COTProfileFormat::numHarmonics; ++i) {
            t[size_t(i)] = 1.0 - i * 0.0625;
            mean += t[size_t(i)];
        }
        mean /= COTProfileFormat::numHarmonics;
        double norm = 0.0;
        for (double& v : t) {
            v -= mean;
            norm += v * v;
        }
        norm = std::sqrt(norm);
        for (double& v : t)
            v /= norm;
        return t;
    }();
    return templ;
}
