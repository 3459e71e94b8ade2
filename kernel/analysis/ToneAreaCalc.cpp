/*
 * Turns the profiles and carpet of a ToneRecog into pitch onsets, time segments and segment
 * energies in a ToneAreaData. calc first builds running sums over time, the reference amplitude
 * and the carpet matrices; the detectors read these, so the order matters. For each level the
 * detectors push weighted candidate ranges, combineAreasToSharp assigns them to ticks, the ticks
 * become segment bounds, and the segment energies are sharpened across pitches. An onset strength
 * curve from level 2 comes last.
 */
#include "analysis/ToneAreaCalc.h"

#include "analysis/AreaSharpening.h"
#include "analysis/CFilterKernel.h"
#include "analysis/ProfileCaches.h"
#include "analysis/ToneAreaData.h"
#include "analysis/ToneRecog.h"
#include "backgrwork/CBackgrWorkProt.h"
#include "codes/ValueCodes.h"
#include "recog/OnsetValues2.h"
#include "tools/Tools.h"

#include <QDebug>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

int toneAreaCalc_odd(int len)
{
    return len % 2 == 0 ? len + 1 : len;
}

// Smooths a curve with a kernel of the given kind (centre included).
void toneAreaCalc_smooth(std::vector<float>& v, int len, int kind, double param)
{
    CFilterKernel kernel(toneAreaCalc_odd(len), kind, param);
    if (kernel.len() > 0 && !v.empty())
        filterVector(kernel, v, false);
}

double toneAreaCalc_sqrtPos(double x)
{
    return x > 0.0 ? std::sqrt(x) : 0.0;
}

// Semitone distances of partials 1 to 8 from the fundamental, 12 * log2(k) rounded: partial 3
// gives 19.02, hence 19. They ascend, so a loop can stop at the first row outside the profile.
const int toneAreaCalc_harmonics[8] = {0, 12, 19, 24, 28, 31, 34, 36};

} // namespace

// The lower limit of 1 matters because callers divide by some of these tick counts.
int ToneAreaCalc::ticksAtLeast1(double seconds) const
{
    return std::max(1, toneRecog->tickL(seconds));
}

// m_ranges and m_infos must keep equal length and order: the ticks assigned to the ranges are
// later matched to m_infos by index.
void ToneAreaCalc::addCandidate(int a, int b, int c, int d, int pitch, float weight)
{
    WeightedRange range;
    range.setRamp(a, b, c, d, weight);
    m_ranges.push_back(range);
    m_infos.push_back(AreaInfo{pitch, weight});
}

// Returns false once prot refuses a progress report; data then holds whatever was written until
// that point. Each exit gives prot its original range back.
bool ToneAreaCalc::calc(ToneRecog* toneRecog_, ToneAreaData* data_, bool withLevels, CBackgrWorkProt* prot)
{
    toneRecog = toneRecog_;
    data = data_;
    double from = 0.0, to = 1.0;
    const int steps = withLevels ? 7 : 2;
    if (prot) {
        prot->getRange(from, to);
        prot->setStepRange(0, steps, from, to);
    }
    prepare();
    data->m_cachedStdPitch = -1.0;
    data->m_minPitch = toneRecog->minPitch();
    data->m_maxPitch = toneRecog->maxPitch();
    data->m_numPitches = toneRecog->numPitches();
    data->m_stdPitchFrq = toneRecog->stdPitchFrq();
    data->m_numSamples = toneRecog->numSamples();
    data->m_windowCentre = toneRecog->windowCentreTicks();
    calcFullAmpl();

    if (prot)
        prot->setStepRange(1, steps, from, to);
    if (!calcCarpetMatricesStep(prot)) {
        if (prot)
            prot->setRange(from, to);
        return false;
    }

    const int L = ToneAreaData::levelCount;
    const int np = data->m_numPitches;
    // Starts each level with no segments and the single bound 0. Without withLevels this remains,
    // and calcAreaAmpl then finds no segment and leaves zeros.
    data->m_segCount.assign(L, 0);
    data->m_segBounds.assign(L, std::vector<std::int32_t>(1, 0));
    data->m_areaStates.assign(L, std::vector<std::vector<ToneAreaData::AreaEntry>>(size_t(np)));
    data->m_areaEnergy.assign(L, std::vector<std::vector<float>>(size_t(np)));
    data->m_instrEnergySums.assign(
        L, std::vector<std::vector<std::vector<float>>>(ToneAreaData::instrClassCount,
                                                         std::vector<std::vector<float>>(size_t(np) + 1)));
    data->m_alterTable.assign(L, std::vector<std::vector<std::vector<std::int8_t>>>(
                                     ToneAreaData::keyCount, std::vector<std::vector<std::int8_t>>(size_t(np))));

    if (withLevels) {
        for (int level = 0; level < L; ++level) {
            if (prot)
                prot->setStepRange(level + 2, steps, from, to);
            if (!calcLevel(level, prot)) {
                if (prot)
                    prot->setRange(from, to);
                return false;
            }
        }
    }
    calcAreaAmpl();
    if (prot)
        prot->setRange(from, to);
    return true;
}

// Replaces the background and peak matrices and the window centre in data, while amplitude curves
// and level tables stay as they are.
bool ToneAreaCalc::calcCarpetMatrices(ToneRecog* toneRecog_, ToneAreaData* data_, CBackgrWorkProt* prot)
{
    toneRecog = toneRecog_;
    data = data_;
    data->m_windowCentre = toneRecog->windowCentreTicks();
    return calcCarpetMatricesStep(prot);
}

// cumProfile[e][s] sums row e over the ticks before s, so ticks a to b - 1 sum to C[b] - C[a],
// which takes n + 1 entries. Ten bins share a pitch row (bin 37 goes to row 3); bins past the last
// row count for the amplitude alone.
void ToneAreaCalc::prepare()
{
    const int n = toneRecog->numSamples();
    const int rows = toneRecog->numExtPitches();
    cumProfile.assign(size_t(rows), std::vector<float>(size_t(n) + 1, 0.0f));
    ampl.assign(size_t(n), 0.0f);
    for (int s = 0; s < n; ++s) {
        for (int e = 0; e < rows; ++e)
            cumProfile[size_t(e)][size_t(s) + 1] = cumProfile[size_t(e)][size_t(s)];
        const CToneProfileCacheSample* sample = toneRecog->getToneProfileCacheSample(s, -1, true, false);
        double squares = 0.0;
        const std::vector<double>& profile = sample->profile;
        for (size_t i = 0; i < profile.size(); ++i) {
            const double v = profile[i];
            const size_t e = i / 10;
            if (e < size_t(rows))
                cumProfile[e][size_t(s) + 1] += float(v);
            squares += v * v;
        }
        ampl[size_t(s)] = float(std::sqrt(squares));
        toneRecog->unlockToneProfileCacheSample(sample, -1, true, false);
    }
    amplSmooth = ampl;
    toneAreaCalc_smooth(amplSmooth, toneRecog->tickL(0.4), CFilterKernel::Gaussian, 2.0);
    amplBase = ampl;
    toneAreaCalc_smooth(amplBase, toneRecog->tickL(1.0), CFilterKernel::Rectangular, 0.0);
    for (float& v : amplBase)
        v = std::max(v, 0.0001f);
}

// The reference amplitude is the 0.9 quantile but at least half the maximum. With 20 ticks the
// quantile is sorted[18]; if that is 3 and the maximum 8, the result is 4. No ticks give 0.
void ToneAreaCalc::calcFullAmpl()
{
    std::vector<float> sorted = ampl;
    std::sort(sorted.begin(), sorted.end());
    double q = 0.0;
    if (!sorted.empty()) {
        const int count = int(sorted.size());
        const int index = std::max(0, std::min(count - 1, int(count * 0.9)));
        q = sorted[size_t(index)];
    }
    qDebug() << "calc fullAmpl: 0.9 quantile =" << q;
    const double m = sorted.empty() ? 0.0 : 0.5 * double(sorted.back());
    if (q < m) {
        qDebug() << "... corrected with max-ampl to" << m;
        q = m;
    }
    data->m_fullAmpl = q;
    data->m_ampl = ampl;
    data->m_amplSmooth = amplSmooth;
    data->m_amplBase = amplBase;
}

bool ToneAreaCalc::calcCarpetMatricesStep(CBackgrWorkProt* prot)
{
    const int n = toneRecog->numSamples();
    const int np = toneRecog->numPitches();
    data->m_cumBackgr.assign(size_t(np), std::vector<float>(size_t(n) + 1, 0.0f));
    data->m_cumBackgrLow.assign(size_t(np), std::vector<float>(size_t(n) + 1, 0.0f));
    data->m_peakAmpl.assign(size_t(np), std::vector<float>(size_t(n), 0.0f));
    data->m_peakPos.assign(size_t(np), std::vector<std::uint8_t>(size_t(n), 5));
    data->m_peakRms.assign(size_t(n), 0.0f);

    const int t01 = toneRecog->tickL(0.1);
    const int w1 = std::max(1, t01);
    // Keeps k1 and k2 below the window length: with t01 = 4 they can be at most 3, and with a
    // window of one tick they are 0.
    const int bound = t01 < 2 ? 0 : t01 - 1;
    const int k1 = std::min(bound, toneRecog->tickL(0.05));
    const int w2 = w1;
    const int k2 = std::min(bound, toneRecog->tickL(0.02));
    const double* decode = cubicCode8::decodeTable();

    std::vector<double> b;
    for (int s = 0; s < n; ++s) {
        toneRecog->getCarpetBackgrAmpl(s, -1, w1, k1, b);
        for (int p = 0; p < np; ++p)
            data->m_cumBackgr[size_t(p)][size_t(s) + 1] = data->m_cumBackgr[size_t(p)][size_t(s)] + float(b[size_t(p)]);
        toneRecog->getCarpetBackgrAmpl(s, -1, w2, k2, b);
        for (int p = 0; p < np; ++p)
            data->m_cumBackgrLow[size_t(p)][size_t(s) + 1] =
                data->m_cumBackgrLow[size_t(p)][size_t(s)] + float(b[size_t(p)]);

        const CCarpetCacheSample* sample = toneRecog->getCarpetEcoCacheSample(s);
        double squares = 0.0;
        for (int p = 0; p < np; ++p) {
            float best = 0.0f;
            int pos = 5;
            for (int j = 0; j < 10; ++j) {
                const size_t bin = size_t(10 * p + j);
                if (bin >= sample->level.size())
                    break;
                const float v = float(decode[sample->level[bin]]);
                // Of equal bins the lowest wins; with no level above 0 the position stays 5 and
                // the amplitude 0.
                if (v > best) {
                    best = v;
                    pos = j;
                }
            }
            data->m_peakAmpl[size_t(p)][size_t(s)] = best;
            data->m_peakPos[size_t(p)][size_t(s)] = std::uint8_t(pos);
            squares += double(best) * best;
        }
        // Unlocked before the progress check, so that a cancelled run leaves no sample locked.
        toneRecog->unlockCarpetEcoCacheSample(sample);
        data->m_peakRms[size_t(s)] = float(std::sqrt(squares));
        if (prot && !prot->setProgress(double(s) / n))
            return false;
    }
    return true;
}

// Looks for a tick within b of m where the mean background over the next c ticks exceeds both the
// threshold and d times the mean over the c ticks before. Windows cut at the ends are still
// divided by c, so missing ticks count as silence. With d = 0 the threshold alone decides.
bool ToneAreaCalc::hasBackgrRise(int p, int m, int b, int c, double d) const
{
    const int n = data->m_numSamples;
    const std::vector<float>& B = data->m_cumBackgr[size_t(p)];
    const float threshold = float(0.001 * data->m_fullAmpl);
    for (int i = std::max(0, m - b); i <= std::min(n - 1, m + b); ++i) {
        const float after = (B[size_t(std::min(i + c, n))] - B[size_t(i)]) / float(c);
        const float before = (B[size_t(i)] - B[size_t(std::max(i - c, 0))]) / float(c);
        if (after > threshold && double(after) > d * double(before))
            return true;
    }
    return false;
}

// Finds moments where many rows grow together. Each row adds what the next 0.2 s hold beyond twice
// the previous 0.2 s: 10 after 3 adds 4, 10 after 5 adds nothing. A local maximum of the smoothed
// curve gives candidates for the pitches whose background more than triples there.
void ToneAreaCalc::detectBroadOnsets()
{
    const int n = data->m_numSamples;
    if (n == 0)
        return;
    const int w = ticksAtLeast1(0.2);
    const int f = ticksAtLeast1(0.2);
    const int c = ticksAtLeast1(0.1);
    const int r = ticksAtLeast1(0.1);
    std::vector<float> N(size_t(n), 0.0f);
    for (int s = 0; s < n; ++s) {
        double sum = 0.0;
        for (const std::vector<float>& C : cumProfile) {
            const double future = double(C[size_t(std::min(s + f, n))]) - C[size_t(s)];
            const double past = double(C[size_t(s)]) - C[size_t(std::max(s - w, 0))];
            sum += std::max(0.0, future - 2.0 * past);
        }
        N[size_t(s)] = float(sum / f);
    }
    toneAreaCalc_smooth(N, toneRecog->tickL(0.3), CFilterKernel::Gaussian, 2.0);
    separateEqualNeighbours(N, 0.0f, true);
    const int np = data->m_numPitches;
    for (int k = 1; k + 1 < n; ++k) {
        if (!(N[size_t(k)] > N[size_t(k - 1)] && N[size_t(k)] > N[size_t(k + 1)]))
            continue;
        const float weight = N[size_t(k)] * 0.01f;
        for (int p = 0; p < np; ++p) {
            if (hasBackgrRise(p, k, 0, c, 3.0))
                addCandidate(k - r, k, k, k + r, p, weight);
        }
    }
}

// Finds onsets per pitch from the growth of its partials. F and P sum square roots of the energy
// after and before s, so squaring favours sound spread over partials: four partials of 1 give F *
// F = 16, a single one of 4 gives 4. V is what F * F has beyond l times P * P.
void ToneAreaCalc::detectHarmonicOnsets(int type)
{
    // Type 0 adds nothing, although calcLevel starts its loop there.
    if (type < 1 || type > 4)
        return;
    const int n = data->m_numSamples;
    if (n == 0)
        return;
    const int f = ticksAtLeast1(0.05);
    const int w = ticksAtLeast1(0.05);
    struct Row {
        // c, G and g are seconds, b is a tolerance in ticks, l weighs the energy before the onset
        // and d is the required background ratio. Rows 3 and 4 lower l and widen b, which lets
        // weaker or slightly displaced rises through.
        double c, b, l, d, G, g;
    };
    static const Row rows[5] = {{0, 0, 0, 0, 0, 0},
                                {0.1, 0, 1.6, 5.0, 0.2, 0.1},
                                {0.1, 0, 1.6, 0.0, 0.2, 0.1},
                                {0.07, 2, 1.35, 0.0, 0.2, 0.1},
                                {0.05, 3, 1.25, 0.0, 0.2, 0.07}};
    const Row& row = rows[type];
    const int c = ticksAtLeast1(row.c);
    const int b = int(row.b);
    const double l = row.l;
    const double d = row.d;
    const int G = ticksAtLeast1(row.G);
    const int g = ticksAtLeast1(row.g);
    const int ext = int(cumProfile.size());
    const int np = data->m_numPitches;

    std::vector<float> V(static_cast<size_t>(n));
    std::vector<double> E(static_cast<size_t>(n));
    for (int p = 0; p < np; ++p) {
        for (int s = 0; s < n; ++s) {
            double F = 0.0, P = 0.0;
            for (int h : toneAreaCalc_harmonics) {
                if (p + h >= ext)
                    break;
                const std::vector<float>& C = cumProfile[size_t(p + h)];
                F += toneAreaCalc_sqrtPos(double(C[size_t(std::min(s + f, n))]) - C[size_t(s)]);
                P += toneAreaCalc_sqrtPos(double(C[size_t(s)]) - C[size_t(std::max(s - w, 0))]);
            }
            V[size_t(s)] = float(std::max(0.0, F * F - l * P * P) / f);
            E[size_t(s)] = F * F / f;
        }
        separateEqualNeighbours(V, 0.0f, true);
        bool armed = true;
        double u = 0.0;
        int t = 0;
        for (int s = 1; s + 1 < n; ++s) {
            // After an onset the pitch is blocked for G ticks, unless its energy first falls below
            // 0.75 of the value at that onset: with u = 8, an E below 6 frees it.
            if (s > t + G || 0.75 * u > E[size_t(s)])
                armed = true;
            if (armed && V[size_t(s)] > V[size_t(s - 1)] && V[size_t(s)] > V[size_t(s + 1)]
                && hasBackgrRise(p, s, b, c, d)) {
                addCandidate(s - g, s, s, s + g, p, V[size_t(s)]);
                u = E[size_t(s)];
                armed = false;
                t = s;
            }
        }
    }
}

// Finds pitches whose background settles at a clearly higher level, even gradually. lo and hi are
// the smallest and largest two-tick means around j; a rise needs lo at j to exceed R times t, the
// lowest hi since the last rise, found at tick o.
void ToneAreaCalc::detectLevelRises(int level)
{
    const int n = data->m_numSamples;
    if (n == 0)
        return;
    const int a = 2 * std::max(1, toneRecog->tickL(0.1) / 2);
    const double R = level == 0 ? 10.0 : (level == 1 ? 7.5 : 5.0);
    const int E = ticksAtLeast1(0.2);
    const double threshold = 0.001 * data->m_fullAmpl;
    const float weight = float(data->m_fullAmpl * 0.000000001);
    std::vector<double> lo(static_cast<size_t>(n)), hi(static_cast<size_t>(n));
    std::vector<bool> has(static_cast<size_t>(n));
    for (int p = 0; p < data->m_numPitches; ++p) {
        const std::vector<float>& B = data->m_cumBackgr[size_t(p)];
        for (int j = 0; j < n; ++j) {
            double smallest = DBL_MAX, largest = 0.0;
            bool any = false;
            const int xEnd = std::min(j + a, n - 1);
            // x stays below n - 1, so x + 2 reaches at most the final entry B[n].
            for (int x = std::max(j - a, 0); x < xEnd; x += 2) {
                const float v = (B[size_t(x) + 2] - B[size_t(x)]) * 0.5f;
                smallest = std::min(smallest, double(v));
                largest = std::max(largest, double(v));
                any = true;
            }
            lo[size_t(j)] = smallest;
            hi[size_t(j)] = largest;
            has[size_t(j)] = any;
        }
        double t = DBL_MAX;
        int o = -1;
        for (int j = 0; j < n; ++j) {
            if (t >= hi[size_t(j)]) {
                t = hi[size_t(j)];
                o = j;
            }
            // A window without any position measures nothing: no rise there.
            if (!has[size_t(j)] || !(lo[size_t(j)] > threshold && lo[size_t(j)] > R * t))
                continue;
            // The quiet window ends at o + a and the loud one starts at j - a. With a = 4, o = 10
            // and j = 30 the onset is placed from 14 to 26; with j = 16 the windows overlap and
            // both ends become 13.
            int e = j - a;
            int D = o + a;
            if (e < D)
                D = e = (o + j) / 2;
            // Moves the start past ticks whose window ahead still dips to half the new level or
            // less.
            while (D < e && D + a >= 0 && D + a < n && lo[size_t(D + a)] <= lo[size_t(j)] * 0.5)
                ++D;
            addCandidate(D - E, D, e, e + E, p, weight);
            t = hi[size_t(j)];
            o = j;
        }
    }
}

// Subtracts twice the louder neighbour: 10 beside 3 leaves 4, beside 5 leaves 0. Neighbours are
// read from the copy, because an already reduced row would change the result of the next.
void ToneAreaCalc::sharpenLowPitches(int a, int b)
{
    std::vector<std::vector<float>>& E = *m_energy;
    const std::vector<std::vector<float>> copy = E;
    const int np = int(E.size());
    for (int p = a; p <= b; ++p) {
        for (size_t s = 0; s < E[size_t(p)].size(); ++s) {
            float m = 0.0f;
            if (p >= 1)
                m = std::max(m, copy[size_t(p - 1)][s]);
            if (p < np - 1)
                m = std::max(m, copy[size_t(p + 1)][s]);
            E[size_t(p)][s] = std::max(0.0f, copy[size_t(p)][s] - 2.0f * m);
        }
    }
}

// N1 is the minimum of a pitch and its neighbours: high where energy spreads over adjacent
// pitches, low around a lone peak. Five times its maximum within two pitches is removed, so a 10
// between two 1s keeps 5. N1 is finished before E changes, so the row order does not matter.
void ToneAreaCalc::sharpenHighPitches(int a, int b)
{
    std::vector<std::vector<float>>& E = *m_energy;
    const int np = int(E.size());
    if (np == 0)
        return;
    const size_t segs = E[0].size();
    std::vector<std::vector<float>> N1(static_cast<size_t>(np), std::vector<float>(segs));
    for (int p = 0; p < np; ++p) {
        for (size_t s = 0; s < segs; ++s) {
            float m = E[size_t(p)][s];
            if (p >= 1)
                m = std::min(m, E[size_t(p - 1)][s]);
            if (p < np - 1)
                m = std::min(m, E[size_t(p + 1)][s]);
            N1[size_t(p)][s] = m;
        }
    }
    for (int p = a; p <= b; ++p) {
        for (size_t s = 0; s < segs; ++s) {
            float m = 0.0f;
            for (int q = std::max(p - 2, 0); q <= std::min(p + 2, np - 1); ++q)
                m = std::max(m, N1[size_t(q)][s]);
            E[size_t(p)][s] = std::max(0.0f, E[size_t(p)][s] - 5.0f * m);
        }
    }
}

// The level number decides which harmonic types run and which rise factor applies. The candidate
// lists are emptied first, because assign refers to them by index.
bool ToneAreaCalc::calcLevel(int level, CBackgrWorkProt* prot)
{
    const int n = data->m_numSamples;
    const int np = data->m_numPitches;
    const size_t L = size_t(level);
    m_ranges.clear();
    m_infos.clear();
    detectBroadOnsets();
    for (int type = 0; type <= level; ++type)
        detectHarmonicOnsets(type);
    detectLevelRises(level);

    std::vector<int> assign;
    combineAreasToSharp(n, m_ranges, assign, nullptr, nullptr, nullptr);
    std::vector<std::vector<int>> onsetsAt(static_cast<size_t>(n));
    for (size_t i = 0; i < assign.size(); ++i) {
        if (assign[i] >= 0 && assign[i] < n)
            onsetsAt[size_t(assign[i])].push_back(int(i));
    }
    // Segment i covers bounds[i] to bounds[i + 1] - 1. Onsets at 40 and 90 with n = 200 give 40,
    // 90, 200 and two segments; ticks before the first onset belong to none. Without onsets the
    // count is 0.
    std::vector<std::int32_t>& bounds = data->m_segBounds[L];
    bounds.clear();
    for (int s = 0; s < n; ++s) {
        if (!onsetsAt[size_t(s)].empty())
            bounds.push_back(s);
    }
    bounds.push_back(n);
    const int segCount = int(bounds.size()) - 1;
    data->m_segCount[L] = segCount;

    auto& states = data->m_areaStates[L];
    states.assign(size_t(np), std::vector<ToneAreaData::AreaEntry>(size_t(segCount)));
    for (int i = 0; i < segCount; ++i) {
        for (int c : onsetsAt[size_t(bounds[size_t(i)])])
            states[size_t(m_infos[size_t(c)].pitch)][size_t(i)].state = 0;
    }
    for (int i = 0; i < segCount; ++i) {
        for (int p = 0; p < np; ++p) {
            if (states[size_t(p)][size_t(i)].state == 0)
                states[size_t(p)][size_t(i)].instrMask = 1;
        }
        if (prot && !prot->setProgress(double(i) / segCount))
            return false;
    }
    for (int p = 0; p < np; ++p) {
        // u carries the mask of the last onset over the following areas; an area in state 1 still
        // receives it but ends the carrying.
        int u = 0;
        for (ToneAreaData::AreaEntry& e : states[size_t(p)]) {
            if (e.state == 0) {
                u = e.instrMask;
            } else {
                e.instrMask = u;
                if (e.state == 1)
                    u = 0;
            }
        }
    }

    auto& energy = data->m_areaEnergy[L];
    energy.assign(size_t(np), std::vector<float>(size_t(segCount)));
    for (int p = 0; p < np; ++p) {
        const std::vector<float>& B = data->m_cumBackgr[size_t(p)];
        for (int i = 0; i < segCount; ++i)
            energy[size_t(p)][size_t(i)] = B[size_t(bounds[size_t(i) + 1])] - B[size_t(bounds[size_t(i)])];
    }
    const int minPitch = data->m_minPitch;
    // Both row ranges must exist, so the pitches have to reach both sides of 60. With minPitch 36,
    // rows 0 to 23 count as low and the rest as high. The low pass runs first, so the high pass
    // sees its result near the border.
    if (minPitch < 60 && data->m_maxPitch > 60) {
        m_energy = &energy;
        sharpenLowPitches(0, 59 - minPitch);
        sharpenHighPitches(60 - minPitch, np - 1);
        m_energy = nullptr;
    }
    for (int i = 0; i < segCount; ++i) {
        // Leaves no two adjacent pitches with energy: the weaker of a pair is zeroed, and the pass
        // goes on with the changed values. 3, 5, 4 becomes 0, 5, 0, while 5, 4, 3 becomes 5, 0, 3.
        // In a tie the lower pitch stays.
        for (int p = 0; p + 1 < np; ++p) {
            float& lower = energy[size_t(p)][size_t(i)];
            float& upper = energy[size_t(p + 1)][size_t(i)];
            if (lower < upper)
                lower = 0.0f;
            else
                upper = 0.0f;
        }
    }
    data->calcInstrEnergySums(level);
    data->calcAlterations(level);
    return true;
}

// An onset pitch contributes its energy summed over its segment and the state 2 segments directly
// after it. Pitches combine as the root of squares, so sums of 3 and 4 give 5. The value is set at
// the segment's first tick, and smoothing then spreads it.
void ToneAreaCalc::calcAreaAmpl()
{
    const int n = data->m_numSamples;
    std::vector<float>& areaAmpl = data->m_areaAmpl;
    areaAmpl.assign(size_t(n), 0.0f);
    const double stdPitch = toneRecog->stdPitchFrq();
    const int level = 2;
    const int segCount = data->m_segCount[size_t(level)];
    int shift = 0;
    {
        // Updating and reading the shift under one lock keeps it matched to stdPitch.
        QMutexLocker lock(&data->m_mutex);
        data->updatePitchShift(stdPitch);
        shift = data->m_pitchShift;
    }
    const int np = data->m_numPitches;
    const auto& energy = data->m_areaEnergy[size_t(level)];
    for (int j = 0; j < segCount; ++j) {
        double s = 0.0;
        for (int p = 0; p < np; ++p) {
            if (data->entryAt(level, p, j, stdPitch).state != 0)
                continue;
            const int q = p + shift;
            double A = 0.0;
            for (int l = j; l < segCount; ++l) {
                if (l > j && data->entryAt(level, p, l, stdPitch).state != 2)
                    break;
                if (q >= 0 && q < np)
                    A += energy[size_t(q)][size_t(l)];
            }
            s += A * A;
        }
        areaAmpl[size_t(data->m_segBounds[size_t(level)][size_t(j)])] = float(std::sqrt(s));
    }
    toneAreaCalc_smooth(areaAmpl, toneRecog->tickL(0.11), CFilterKernel::Gaussian, 2.0);
    // Compensates for the tick rate: 100 ticks per second give 0.5, 200 give 0.25. The limit of 1
    // avoids a division by zero.
    const float factor = float(100.0 / std::max(1, toneRecog->tickL(1.0)) * 0.5);
    float largest = 0.0f;
    for (float& v : areaAmpl) {
        v *= factor;
        largest = std::max(largest, v);
    }
    data->m_areaAmplMax = largest;
}
