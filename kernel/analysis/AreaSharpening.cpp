/*
 * Turns smeared ranges into single sample positions. setRamp() builds the weights of one range;
 * combineAreasToSharp() sums the weights of all ranges per sample and hands out the heaviest
 * samples greedily. When pbSec and pnClass are given, a second pass may move secondary candidates
 * onto samples that primaries of the same class received in the first.
 */
#include "analysis/AreaSharpening.h"

#include <QString>

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "backgrwork/CBackgrWorkProt.h"
#include "tools/CTrapezoid.h"
#include "tools/Err.h"

void WeightedRange::setRamp(int a, int b, int c, int d, double scale)
{
    // The outer points a and d are left out: a = 2 and d = 6 give samples 3 .. 5 with three
    // weights. With d - a < 2 the range and its weights are empty.
    begin = a + 1;
    end = d - 1;
    weights.clear();
    if (end < begin)
        return;
    const CTrapezoid ramp(a, b, c, d);
    weights.reserve(size_t(end - begin + 1));
    for (int x = begin; x <= end; ++x)
        weights.push_back(ramp.smoothWeight(x) * scale);
}

bool combineAreasToSharp(int numSample, const std::vector<WeightedRange>& areas, std::vector<int>& assign,
                         const std::vector<bool>* pbSec, const std::vector<int>* pnClass, CBackgrWorkProt* prot)
{
    if (numSample < 0)
        ERR(QStringLiteral("combineAreasToSharp - Invalid numSample value"));
    if ((pbSec != nullptr) != (pnClass != nullptr))
        ERR(QStringLiteral("combineAreasToSharp - Inconsistent pbSec / pnClass"));
    if (pbSec && (pbSec->size() != pnClass->size() || pbSec->size() != areas.size()))
        ERR(QStringLiteral("combineAreasToSharp - Inconsistent pbSec / pnClass size"));

    const int count = int(areas.size());
    assign.assign(size_t(count), -1);
    if (numSample == 0 || count == 0) {
        if (prot)
            prot->setProgress(1.0);
        return true;
    }

    // Per sample the set of candidates covering it and their summed weight.
    std::vector<std::unordered_set<int>> sets(static_cast<size_t>(numSample));
    std::vector<double> sums(size_t(numSample), 0.0);
    // Cuts only the loop bounds; weights stay indexed from the uncut begin, so with begin = -2
    // sample 0 reads weights[2]. A range wholly outside gives lo > hi, enters no set and keeps -1.
    const auto clampedRange = [numSample](const WeightedRange& r, int& lo, int& hi) {
        lo = std::max(r.begin, 0);
        hi = std::min(r.end, numSample - 1);
    };
    for (int i = 0; i < count; ++i) {
        const WeightedRange& r = areas[size_t(i)];
        int lo, hi;
        clampedRange(r, lo, hi);
        for (int j = lo; j <= hi; ++j) {
            sets[size_t(j)].insert(i);
            sums[size_t(j)] += r.weights[size_t(j - r.begin)];
        }
    }

    int assigned = 0;
    std::vector<int> chosen;
    for (;;) {
        int best = -1;
        double bestSum = std::numeric_limits<double>::lowest();
        for (int j = 0; j < numSample; ++j) {
            // The set decides whether a sample is still open, not the sum, because subtracting
            // withdrawn weights can leave a rounding residue. Ties go to the earliest sample.
            if (!sets[size_t(j)].empty() && sums[size_t(j)] > bestSum) {
                best = j;
                bestSum = sums[size_t(j)];
            }
        }
        if (best < 0)
            break;
        // Copied because the loop below erases from this very set. Each round assigns at least one
        // candidate, so the outer loop ends.
        chosen.assign(sets[size_t(best)].begin(), sets[size_t(best)].end());
        for (int i : chosen) {
            assign[size_t(i)] = best;
            const WeightedRange& r = areas[size_t(i)];
            int lo, hi;
            clampedRange(r, lo, hi);
            for (int j = lo; j <= hi; ++j) {
                sets[size_t(j)].erase(i);
                sums[size_t(j)] -= r.weights[size_t(j - r.begin)];
            }
        }
        assigned += int(chosen.size());
        // On cancellation assign stays partly filled and the second pass is skipped.
        if (prot && !prot->setProgress(double(assigned) / double(count)))
            return false;
    }

    if (!pbSec)
        return true;

    std::vector<std::unordered_set<int>> classes(static_cast<size_t>(numSample));
    for (int i = 0; i < count; ++i)
        if (!(*pbSec)[size_t(i)] && assign[size_t(i)] >= 0)
            classes[size_t(assign[size_t(i)])].insert((*pnClass)[size_t(i)]);
    // classes holds primaries only and stays fixed here, so the order of the secondaries does not
    // affect the result.
    for (int i = 0; i < count; ++i) {
        if (!(*pbSec)[size_t(i)] || assign[size_t(i)] < 0)
            continue;
        const int cls = (*pnClass)[size_t(i)];
        if (classes[size_t(assign[size_t(i)])].count(cls))
            continue;
        const WeightedRange& r = areas[size_t(i)];
        int lo, hi;
        clampedRange(r, lo, hi);
        int best = -1;
        // Starting below 0 lets a sample of weight 0 win; without any match the greedy sample is
        // kept.
        double bestWeight = -1.0;
        for (int x = lo; x <= hi; ++x) {
            const double w = r.weights[size_t(x - r.begin)];
            if (classes[size_t(x)].count(cls) && w > bestWeight) {
                best = x;
                bestWeight = w;
            }
        }
        if (best >= 0)
            assign[size_t(i)] = best;
    }
    return true;
}
