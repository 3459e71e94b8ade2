// Onset candidate areas: the three detectors that turn onset activations into
// weighted sample ranges for the area sharpening.

#include "recog/OnsetValues2.h"

#include "analysis/CInterLinExt.h"
#include "backgrwork/CBackgrWorkProt.h"
#include "tools/Tools.h"

#include <algorithm>
#include <cmath>

// A candidate onset of one pitch row. A suppressed peak stays in its list instead of being erased,
// because findOnsetAreas still ends the previous peak's summing window before it.
struct OnsetValues2::AreaPeak {
    int sample = 0;
    double strength = 0.0;
    bool suppressed = false;
};

namespace {

// Detection value (activation) of every byte code.
struct OnsetAreas_DetectionTable {
    double v[256];
    OnsetAreas_DetectionTable()
    {
        for (int i = 0; i < 256; ++i)
            v[i] = OnsetValues2::detectionValue(std::uint8_t(i));
    }
};

const OnsetAreas_DetectionTable& onsetAreas_detection()
{
    static const OnsetAreas_DetectionTable table;
    return table;
}

// A resolution curve over 0, 0.25, 0.5, 0.75, 1, rounded half up.
int onsetAreas_curve(double r, double y0, double y1, double y2, double y3, double y4)
{
    CInterLinExt curve;
    curve.init({0.0, 0.25, 0.5, 0.75, 1.0}, {y0, y1, y2, y3, y4});
    return int(std::floor(curve.getValue(r) + 0.5));
}

void onsetAreas_readRow(const std::vector<std::uint8_t>& row, std::vector<double>& v)
{
    const OnsetAreas_DetectionTable& table = onsetAreas_detection();
    v.resize(row.size());
    for (size_t k = 0; k < row.size(); ++k)
        v[k] = table.v[row[k]];
}

// Sensitivity thresholds of a sensitivity w.
void onsetAreas_thresholds(double w, bool notPianoOnly, double& tLow, double& tHigh)
{
    // pickOnsetPeaks blends the two by loudness: tLow is the rise required near detection value 0,
    // tHigh the one required near 1.
    tLow = interpolate3(1.0, 0.4, 0.1, w);
    tHigh = notPianoOnly ? interpolate3(0.6, 0.3, 0.1, w) : interpolate3(0.6, 0.2, 0.1, w);
}

} // namespace

int OnsetValues2::readShift(const OnsetSegmentParams& params) const
{
    // The same rounding as updatePitchShift, but without the cache, so const methods can use it
    // without the mutex. From 440 to 415.3 it gives -1. Both tunings must be positive.
    return int(std::floor(12.0 * std::log2(params.stdPitch / stdPitch) + 0.5));
}

// Scans the row once for rises, then thins out peaks that lie too close. A sample rises when it
// exceeds f, the lowest of up to 8 samples before it, by a threshold that depends on its own
// value. It becomes a peak only if f also lies below level, which is reset at each peak and creeps
// back up, so a new peak needs a dip or some time since the last one.
void OnsetValues2::pickOnsetPeaks(const std::vector<double>& v, double tLow, double tHigh, bool notPianoOnly,
                                  int minDist, std::vector<AreaPeak>& peaks)
{
    peaks.clear();
    const int n = int(v.size());
    int last = 0;
    double level = 1.0;
    for (int k = 0; k < n; ++k) {
        const double q = v[size_t(k)];
        double f = 1.0;
        // The window does not reach back before last, the latest rising sample, so a step is
        // measured from where the previous one ended. Only k = 0 has no window; f stays 1.0 there.
        if (k - 1 >= last) {
            for (int t = std::max(last, k - 8); t < k; ++t)
                f = std::min(f, v[size_t(t)]);
        }
        const double thr = notPianoOnly ? (1.0 - q) * tLow + q * tHigh : interpolate3(tLow, tLow, tHigh, q);
        if (q > f + thr) {
            last = k;
            // With tLow 0.4, tHigh 0.3 and notPianoOnly, the values 0.15, 0.6, 1.0 make one peak.
            // At 0.6 the threshold is 0.34 and f is 0.15, so a peak is stored and level becomes
            // 0.4. At 1.0 the threshold is 0.3 and f is 0.6: the sample rises, but 0.6 is not
            // below 0.4, so the same attack is not counted twice.
            if (f < level) {
                AreaPeak peak;
                peak.sample = k;
                peak.strength = 0.0;
                // The row may reach its top shortly after the sample that crossed the threshold,
                // so the strength is the maximum of the samples around it.
                for (int t = std::max(0, k - 3); t <= std::min(n - 1, k + 5); ++t)
                    peak.strength = std::max(peak.strength, v[size_t(t)]);
                peaks.push_back(peak);
                level = std::max(0.0, q - (notPianoOnly ? 0.2 : 0.1));
            }
        } else if (k != last) {
            level = std::min(1.0, level + 0.03);
        }
    }
    if (minDist <= 1)
        return;
    const int count = int(peaks.size());
    // Each peak opens a window of the peaks less than minDist after it, and only the strongest one
    // not yet suppressed survives, the earlier on a tie. Suppression can chain: with minDist 12,
    // peaks at 0, 8, 16 of strengths 0.5, 0.7, 0.9 leave only 16, as 8 removes 0 before 16 removes
    // 8.
    for (int l = 0; l < count; ++l) {
        int i = l;
        while (i + 1 < count && peaks[size_t(i + 1)].sample - peaks[size_t(l)].sample < minDist)
            ++i;
        if (i == l)
            continue;
        int best = -1;
        for (int j = l; j <= i; ++j) {
            if (!peaks[size_t(j)].suppressed
                && (best < 0 || peaks[size_t(j)].strength > peaks[size_t(best)].strength))
                best = j;
        }
        for (int j = l; j <= i; ++j) {
            if (j != best)
                peaks[size_t(j)].suppressed = true;
        }
    }
}

bool OnsetValues2::pitchPeaks(int layer, int slot, int shift, double tLow, double tHigh, bool notPianoOnly,
                              int minDist, CBackgrWorkProt* progress,
                              std::vector<std::vector<AreaPeak>>& perPitch) const
{
    perPitch.assign(size_t(pitchCount), std::vector<AreaPeak>());
    std::vector<double> v;
    for (int M = minPitch; M <= maxPitch; ++M) {
        if (progress && !progress->setProgress(double(M - minPitch) / pitchCount))
            return false;
        // Row pi is read but the result is filed under M. With 88 pitches and shift 1 the top
        // pitch would need row 88, so its list stays empty; findOnsetAreas relies on this, as it
        // uses the same pi as an index only while walking that list.
        const int pi = M + shift - minPitch;
        if (pi < 0 || pi >= pitchCount)
            continue;
        onsetAreas_readRow(onsetProb[size_t(layer)][size_t(slot)][size_t(pi)], v);
        pickOnsetPeaks(v, tLow, tHigh, notPianoOnly, minDist, perPitch[size_t(M - minPitch)]);
    }
    return true;
}

// Half the base of each ramp is the distance to the nearest other area, where a semitone counts 2
// and a sample 0.5, held within hMin .. hMax. The input vectors run parallel, and every areaSample
// must lie in 0 .. sampleCount - 1.
void OnsetValues2::setAreaWidths(const std::vector<int>& areaSample, const std::vector<int>& pitches,
                                 const std::vector<double>& strength, const std::vector<bool>& capped, int hMin,
                                 int hMax, std::vector<WeightedRange>& areas) const
{
    const int count = int(areaSample.size());
    areas.assign(size_t(count), WeightedRange());
    if (count == 0 || sampleCount == 0)
        return;
    // Areas per sample and the next sample holding areas.
    std::vector<std::vector<int>> at(static_cast<size_t>(sampleCount));
    for (int x = 0; x < count; ++x)
        at[size_t(areaSample[size_t(x)])].push_back(x);
    // firstFrom[t]: the first sample >= t that holds areas (sampleCount when none).
    std::vector<int> firstFrom(size_t(sampleCount) + 1, sampleCount);
    // Filled from the end, as an entry without areas copies its successor. The extra entry at
    // sampleCount ends the walk after the last sample, and the loops below jump over empty
    // samples.
    for (int t = sampleCount - 1; t >= 0; --t)
        firstFrom[size_t(t)] = at[size_t(t)].empty() ? firstFrom[size_t(t + 1)] : t;
    auto after = [&](int t) { return firstFrom[size_t(t + 1)]; };

    // A neighbour more than 2 * hMax samples away has a time distance above hMax, and factor never
    // shrinks it, so it could not change the clamped result.
    const int W = 2 * hMax;
    for (int P = firstFrom[0]; P < sampleCount; P = after(P)) {
        for (int X : at[size_t(P)]) {
            double d = 1000.0;
            const int qEnd = std::min(P + W, sampleCount - 1);
            for (int Q = firstFrom[size_t(std::max(P - W, 0))]; Q <= qEnd; Q = after(Q)) {
                for (int Y : at[size_t(Q)]) {
                    if (Y == X)
                        continue;
                    const double dp = 2.0 * std::abs(pitches[size_t(X)] - pitches[size_t(Y)]);
                    const double dt = 0.5 * std::abs(P - Q);
                    const double s = strength[size_t(X)] * strength[size_t(Y)];
                    // Detection values are at least 0.15, so s > 0.
                    const double factor = std::max(1.0, 0.5 / s);
                    // Weak pairs count as farther apart. One semitone and 12 samples give sqrt(4 +
                    // 36) = 6.3; strengths 0.8 and 0.9 leave it and a becomes 6, while 0.5 and 0.5
                    // double it to 12.6, which hMax = 10 then limits.
                    d = std::min(d, std::sqrt(dp * dp + dt * dt) * factor);
                }
            }
            int a = int(std::floor(d + 0.5));
            if (capped[size_t(X)])
                a = std::min(a, 6);
            // hMin is applied last, so it wins over the cap of 6. An area with no neighbour in
            // reach still has d = 1000 and gets hMax unless capped.
            const int half = std::max(hMin, std::min(hMax, a));
            areas[size_t(X)].setRamp(P - half, P, P, P + half, 1.0);
        }
    }
}

bool OnsetValues2::findOnsetAreas(const OnsetSegmentParams& params, std::vector<WeightedRange>& areas,
                                  std::vector<int>& pitches, std::vector<std::vector<std::uint8_t>>& instrFlags,
                                  CBackgrWorkProt* progress)
{
    areas.clear();
    pitches.clear();
    instrFlags.assign(size_t(instrCount), std::vector<std::uint8_t>());

    const int layer = params.assignInstr ? 1 : 0;
    const bool notPianoOnly = params.instrSet.isNotPianoOnly();
    const double r = params.resolution;
    const int c = notPianoOnly ? 12 : 9;
    const int minDist = onsetAreas_curve(r, 12, 12, c, c, 5);
    const int hMin = onsetAreas_curve(r, 20, 5, 5, 5, 5);
    const int hMax = onsetAreas_curve(r, 20, 10, 10, 10, 5);
    double tLow = 0.0, tHigh = 0.0;
    onsetAreas_thresholds(params.sensitivity, notPianoOnly, tLow, tHigh);
    const int shift = readShift(params);

    std::vector<int> areaSample;
    std::vector<double> strength;
    std::vector<bool> capped;
    std::vector<std::vector<AreaPeak>> perPitch;
    if (!pitchPeaks(layer, instrCount, shift, tLow, tHigh, notPianoOnly, minDist, progress, perPitch))
        return false;
    std::vector<double> a(static_cast<size_t>(instrCount));
    for (int M = minPitch; M <= maxPitch; ++M) {
        const int pi = M + shift - minPitch;
        const std::vector<AreaPeak>& peaks = perPitch[size_t(M - minPitch)];
        for (size_t j = 0; j < peaks.size(); ++j) {
            if (peaks[j].suppressed)
                continue;
            const int k = peaks[j].sample;
            int e = k + 20;
            // The summing window [k, e) is 20 samples long or ends 3 before the next peak, but
            // keeps at least 3 samples before the cut at sampleCount. For k = 100 a next peak at
            // 115 gives e = 112, one at 104 gives 103.
            if (j + 1 < peaks.size())
                e = std::max(k + 3, std::min(k + 20, peaks[j + 1].sample - 3));
            e = std::min(e, sampleCount);
            bool any = false;
            int best = 0;
            for (int m = 0; m < instrCount; ++m) {
                const std::vector<float>& cum = onsetCum[size_t(layer)][size_t(m)][size_t(pi)];
                a[size_t(m)] = double(cum[size_t(e)]) - double(cum[size_t(k)]);
                if (a[size_t(m)] >= 2.125)
                    any = true;
                if (a[size_t(m)] > a[size_t(best)])
                    best = m;
            }
            // If some instrument reaches 2.125, each one that does gets the area; sums 0.9, 3.0,
            // 2.2 give the flags 0, 1, 1. If none does, assignInstr gives it to the strongest
            // alone (0.4, 1.1, 0.7 give 0, 1, 0), and without assignInstr the candidate is
            // dropped.
            if (!any && !params.assignInstr)
                continue;
            if (instrCount == 0)
                continue;
            areaSample.push_back(k);
            pitches.push_back(M);
            strength.push_back(peaks[j].strength);
            for (int m = 0; m < instrCount; ++m) {
                const bool belongs = any ? a[size_t(m)] >= 2.125 : m == best;
                instrFlags[size_t(m)].push_back(belongs ? 1 : 0);
            }
            capped.push_back(r >= 0.5 && instrFlags[0].back() == 1);
        }
    }
    setAreaWidths(areaSample, pitches, strength, capped, hMin, hMax, areas);
    return true;
}

bool OnsetValues2::findOnsetAreasOfInstr(const OnsetSegmentParams& params, int slot,
                                         std::vector<WeightedRange>& areas, std::vector<int>& pitches,
                                         CBackgrWorkProt* progress)
{
    areas.clear();
    pitches.clear();
    const int layer = params.assignInstr ? 1 : 0;
    const RecogInstrSet& set = params.instrSet;
    const bool notPianoOnly = set.isNotPianoOnly();
    const double r = params.resolution;
    const int minDist = onsetAreas_curve(r, 15, 15, 15, 15, 5);
    const int hMin = onsetAreas_curve(r, 20, 15, 10, 5, 5);
    const int hMax = onsetAreas_curve(r, 20, 20, 15, 10, 5);
    // Only slot 2 of a pop set with singing has its own sensitivity.
    const double w = (slot == 2 && set.isPop() && set.withSinging) ? params.sensitivity2 : params.sensitivity;
    double tLow = 0.0, tHigh = 0.0;
    onsetAreas_thresholds(w, notPianoOnly, tLow, tHigh);
    const int shift = readShift(params);

    std::vector<int> areaSample;
    std::vector<double> strength;
    std::vector<std::vector<AreaPeak>> perPitch;
    if (!pitchPeaks(layer, slot, shift, tLow, tHigh, notPianoOnly, minDist, progress, perPitch))
        return false;
    for (int M = minPitch; M <= maxPitch; ++M) {
        for (const AreaPeak& peak : perPitch[size_t(M - minPitch)]) {
            if (peak.suppressed)
                continue;
            areaSample.push_back(peak.sample);
            pitches.push_back(M);
            strength.push_back(peak.strength);
        }
    }
    const std::vector<bool> capped(areaSample.size(), r >= 0.5 && set.isPop());
    setAreaWidths(areaSample, pitches, strength, capped, hMin, hMax, areas);
    return true;
}

bool OnsetValues2::findInstrOnsetAreas(const OnsetSegmentParams& params, std::vector<WeightedRange>& areas,
                                       std::vector<int>& pitches, std::vector<int>& instruments,
                                       CBackgrWorkProt* progress)
{
    areas.clear();
    pitches.clear();
    instruments.clear();
    double from = 0.0, to = 1.0;
    if (progress)
        progress->getRange(from, to);
    std::vector<WeightedRange> ownAreas;
    std::vector<int> ownPitches;
    bool ok = true;
    for (int i = 0; i < instrCount && ok; ++i) {
        // Each step is cut from the range fetched before the loop, not from the one left by the
        // previous step, which would shrink every time.
        if (progress)
            progress->setStepRange(i, instrCount, from, to);
        ok = findOnsetAreasOfInstr(params, i, ownAreas, ownPitches, progress);
        if (!ok)
            break;
        areas.insert(areas.end(), ownAreas.begin(), ownAreas.end());
        pitches.insert(pitches.end(), ownPitches.begin(), ownPitches.end());
        instruments.insert(instruments.end(), ownAreas.size(), i);
    }
    // Also reached on cancellation, so the caller gets its progress range back. The areas of the
    // cancelled instrument are not appended.
    if (progress)
        progress->setRange(from, to);
    return ok;
}

bool OnsetValues2::findSustainAreas(const OnsetSegmentParams& params, std::vector<WeightedRange>& areas,
                                    std::vector<int>& pitches, std::vector<int>& instruments, bool append,
                                    CBackgrWorkProt* progress)
{
    if (!append) {
        areas.clear();
        pitches.clear();
        instruments.clear();
    }
    const int layer = params.assignInstr ? 1 : 0;
    const int shift = readShift(params);
    std::vector<double> u;
    // mark sorts each sample: -1 when the 5 samples before it are all below 0.3, 1 when it and the
    // next 4 all exceed 0.6, else 0. Quiet is tested first, so sample 0, with nothing before it,
    // is always -1.
    std::vector<int> mark(static_cast<size_t>(sampleCount));
    for (int i = 0; i < instrCount; ++i) {
        for (int M = minPitch; M <= maxPitch; ++M) {
            if (progress
                && !progress->setProgress(double(i * pitchCount + M - minPitch) / (double(pitchCount) * instrCount)))
                return false;
            const int pi = M + shift - minPitch;
            if (pi < 0 || pi >= pitchCount)
                continue;
            onsetAreas_readRow(onProb[size_t(layer)][size_t(i)][size_t(pi)], u);
            for (int k = 0; k < sampleCount; ++k) {
                double c = 0.0;
                for (int t = std::max(0, k - 5); t < k; ++t)
                    c = std::max(c, u[size_t(t)]);
                if (c < 0.3) {
                    mark[size_t(k)] = -1;
                    continue;
                }
                double d = 1.0;
                for (int t = k; t <= std::min(sampleCount - 1, k + 4); ++t)
                    d = std::min(d, u[size_t(t)]);
                mark[size_t(k)] = d > 0.6 ? 1 : 0;
            }
            int q = 0;
            for (int k = 0; k < sampleCount; ++k) {
                if (mark[size_t(k)] == -1) {
                    q = k;
                } else if (mark[size_t(k)] == 1 && q >= 0) {
                    // q is the last quiet sample and k the first strong one after it. A row at
                    // 0.15 up to sample 9 and at 0.9 from 10 on has marks -1 through 10 and 1 at
                    // 11, giving the ramp -10, 10, 11, 31.
                    WeightedRange area;
                    area.setRamp(q - 20, q, k, k + 20, 0.01);
                    areas.push_back(area);
                    pitches.push_back(M);
                    instruments.push_back(i);
                    // Blocks further areas until another quiet sample sets q, so a held note
                    // yields one.
                    q = -1;
                }
            }
        }
    }
    return true;
}
