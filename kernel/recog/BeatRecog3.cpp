/*
 * Finds the beats of a recording by dynamic programming over ticks. trackBeat scores a tick as a
 * beat for each beat index in the bar and each interval to the beat before it, rewarding onsets
 * and even spacing, then walks back from the best end. Forced ticks and bar numbers act as large
 * bonuses and irregular steps as penalties, so a path can still be found when they conflict;
 * forbidden ticks are skipped outright. trackBeatEff runs the same search on merged ticks and then
 * refines the beats on the original ones. getBarMeasure works on finished beats alone.
 */
#include "recog/BeatRecog3.h"

#include <QString>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "analysis/ParallelFor.h"
#include "tools/Err.h"

namespace {

int BeatRecog3_roundHalfUp(double x)
{
    return int(std::floor(x + 0.5));
}

// Keeps beat indices in 0 .. b - 1 where % would go negative: -1 with b = 4 gives 3.
int BeatRecog3_modPos(int a, int b)
{
    const int r = a % b;
    return r < 0 ? r + b : r;
}

void BeatRecog3_checkLengths(const QString& fn, int n, const std::vector<double>& O, const std::vector<double>& D,
                             const std::vector<int>& C, const std::vector<int>& Bc)
{
    if (int(O.size()) != n)
        ERR(fn + QStringLiteral(" - Invalid onset-measure vector length"));
    if (int(D.size()) != n)
        ERR(fn + QStringLiteral(" - Invalid dist-measure vector length"));
    if (int(C.size()) != n)
        ERR(fn + QStringLiteral(" - Invalid constraint vector length"));
    if (int(Bc.size()) != n)
        ERR(fn + QStringLiteral(" - Invalid bar-constraint vector length"));
}

} // namespace

BeatRecogParams::BeatRecogParams() : distFunc(&BeatRecog3::distFunc1) {}

double BeatRecog3::distFunc1(double x, double lo, double hi)
{
    if (x < lo || x > hi)
        ERR(QStringLiteral("BeatRecog3::distFunc1 - x is out of range"));
    double d = 0.0;
    if (x > 1.0)
        d = (x - 1.0) / (hi - 1.0);
    else if (x < 1.0)
        d = (1.0 - 1.0 / x) / (1.0 / lo - 1.0);
    return std::exp(-4.5 * d * d);
}

void BeatRecog3::setDefaults(BeatRecogParams& params, int version)
{
    // Replaces the whole struct, so values such as sampleCount and tickLength have to be set after
    // this call. A version below 2 keeps the constructor's values.
    params = BeatRecogParams();
    params.version = version;
    if (version >= 2) {
        params.intervalExponent = 0.3;
        params.intervalUnit = 0.5;
        params.tempoPriorWeight = 0.05;
        params.beat1Weight = 1.5;
        params.midBarWeight = 1.4;
        params.beatMidWeight = 0.8;
        params.subBeatWeight = 0.3;
        params.minDistRel = 0.625;
        params.maxDistRel = 1.6;
    }
}

// A cell (tick t, beat index k, class j) holds the best score of a path ending with a beat at t.
// Class j < J means the beat before lies dMin + j ticks back; class J means it is the last forced
// tick, at a distance outside dMin .. dMax. Keeping the last interval in the state is what lets
// the next step rate the ratio of two intervals. O and D are expected to be non-negative, since
// the score bounds rest on their maxima.
void BeatRecog3::trackBeat(const BeatRecogParams& prm, const std::vector<double>& O, const std::vector<double>& D,
                           const std::vector<int>& C, const std::vector<int>& Bc, int& firstIndex,
                           std::vector<int>& beats, int* state)
{
    const QString fn = QStringLiteral("BeatRecog3::trackBeat");
    if (prm.version < 1)
        ERR(fn + QStringLiteral(" - Invalid version"));
    if (prm.sampleCount < 0)
        ERR(fn + QStringLiteral(" - Invalid sample count"));
    // Written as a negation so that NaN is rejected too.
    if (!(prm.tickLength > 0.0))
        ERR(fn + QStringLiteral(" - Invalid tick length"));
    if (prm.timeNum < 1)
        ERR(fn + QStringLiteral(" - Invalid time numerator"));
    if (!(prm.beat1Weight >= 0.0))
        ERR(fn + QStringLiteral(" - Invalid beat-1 weight factor"));
    if (!(prm.beatMidWeight >= 0.0))
        ERR(fn + QStringLiteral(" - Invalid beat-mid weight factor"));
    if (!(prm.tempoMin > 0.0) || !(prm.tempoMax >= prm.tempoMin))
        ERR(fn + QStringLiteral(" - Invalid tempo area"));
    if (!(prm.minDistRel > 0.0 && prm.minDistRel <= 1.0))
        ERR(fn + QStringLiteral(" - Invalid min-dist-rel factor"));
    if (!(prm.maxDistRel >= 1.0))
        ERR(fn + QStringLiteral(" - Invalid max-dist-rel factor"));
    const int n = prm.sampleCount;
    BeatRecog3_checkLengths(fn, n, O, D, C, Bc);

    firstIndex = 0;
    beats.clear();
    if (state)
        *state = 2;
    if (n == 0)
        return;

    const int timeNum = prm.timeNum;
    const double lo = prm.minDistRel;
    const double hi = prm.maxDistRel;
    // Tempo 60 to 180 with ticks of 0.02 s gives dMin = 17, dMax = 50 and J = 34. The minimum of 1
    // tick keeps the beat before strictly earlier.
    const int dMin = std::max(1, BeatRecog3_roundHalfUp(60.0 / prm.tempoMax / prm.tickLength));
    const int dMax = std::max(1, BeatRecog3_roundHalfUp(60.0 / prm.tempoMin / prm.tickLength));
    const int J = dMax - dMin + 1;

    // Ratio weights over 0..dMax x 0..dMax.
    const int wSize = dMax + 1;
    std::vector<double> W(size_t(wSize) * size_t(wSize), 0.0);
    // V tells a ratio out of bounds from an allowed one of small weight; both tables are 0 outside
    // dMin .. dMax.
    std::vector<char> V(size_t(wSize) * size_t(wSize), 0);
    for (int p = dMin; p <= dMax; ++p)
        for (int d = dMin; d <= dMax; ++d) {
            const double x = double(d) / double(p);
            if (x >= lo && x <= hi) {
                W[size_t(p) * size_t(wSize) + size_t(d)] = prm.distFunc(x, lo, hi);
                V[size_t(p) * size_t(wSize) + size_t(d)] = 1;
            }
        }
    const auto wAt = [&](int p, int d) { return W[size_t(p) * size_t(wSize) + size_t(d)]; };
    const auto vAt = [&](int p, int d) { return V[size_t(p) * size_t(wSize) + size_t(d)] != 0; };

    // The nearest forced tick strictly before t, -1 when there is none.
    std::vector<int> lastForced(size_t(n), -1);
    for (int t = 1; t < n; ++t)
        lastForced[size_t(t)] = C[size_t(t - 1)] >= 0 ? t - 1 : lastForced[size_t(t - 1)];

    int maxBc = -1;
    for (int b : Bc)
        maxBc = std::max(maxBc, b);
    const int barCount = maxBc + 1;
    const int midBeat = timeNum % 2 == 0 ? timeNum / 2 : -1;

    const double wMax = std::max({prm.beat1Weight, prm.midBarWeight, 1.0});
    const double maxO = *std::max_element(O.begin(), O.end());
    const double maxD = *std::max_element(D.begin(), D.end());
    // The interval's weight on a beat's onset score and its tempo preference,
    // kept per interval up to dMax (the forced ticks' intervals may be longer).
    const double unitTicks = prm.intervalUnit > 0.0 ? prm.intervalUnit / prm.tickLength : 1.0;
    // The gain gives longer intervals more weight, which offsets that a path made of them adds up
    // fewer beats: with a unit of 25 ticks and exponent 0.3, 50 ticks gain 2^0.3, about 1.23. The
    // prior favours tempoPriorCentre on a logarithmic tempo scale and is multiplied by d, so that
    // its sum follows the time covered and not the number of beats.
    const auto intervalTermsOf = [&](int d, double& gain, double& prior) {
        gain = prm.intervalExponent != 0.0 ? std::pow(double(d) / unitTicks, prm.intervalExponent) : 1.0;
        prior = 0.0;
        if (prm.tempoPriorWeight > 0.0) {
            const double z =
                std::log(60.0 / (double(d) * prm.tickLength) / prm.tempoPriorCentre) / prm.tempoPriorWidth;
            prior = prm.tempoPriorWeight * maxO * double(d) / unitTicks * std::exp(-0.5 * z * z);
        }
    };
    std::vector<double> gains(size_t(dMax) + 1), priors(size_t(dMax) + 1);
    for (int d = 1; d <= dMax; ++d)
        intervalTermsOf(d, gains[size_t(d)], priors[size_t(d)]);
    const auto intervalTerms = [&](int d, double& gain, double& prior) {
        if (d >= 1 && d <= dMax) {
            gain = gains[size_t(d)];
            prior = priors[size_t(d)];
        } else {
            intervalTermsOf(d, gain, prior);
        }
    };
    // The largest onset score of a beat; an interval is at most n ticks.
    const double onsetPart =
        (prm.version == 1 ? maxO * (2.0 * prm.subBeatWeight + prm.beatMidWeight + 1.0) * wMax * double(n)
                          : maxO * (wMax + prm.beatMidWeight + 2.0 * prm.subBeatWeight) *
                                std::max(1.0, std::pow(double(n) / unitTicks, prm.intervalExponent))) +
        prm.tempoPriorWeight * maxO * std::max(1.0, double(n) / unitTicks);
    // Three scales that must not mix. The ordinary score of a whole path stays below P / 2, so one
    // penalty P outweighs it. A beat takes at most two penalties, one for class J and one for its
    // ratio, so a bonus of (4n + 1)P outweighs all penalties of a path, and real scores stay above
    // minusInf = -4nP. A new score term has to enter onsetPart too, or this ranking breaks.
    const double P = 2.0 * double(n) * (double(n) * prm.distFunc(1.0, lo, hi) * maxD + onsetPart) + 1.0;
    const double bonus = (4.0 * double(n) + 1.0) * P;
    const double minusInf = -4.0 * double(n) * P;

    // Tables per tick, beat index and class: [t][k][j].
    const size_t perK = size_t(J) + 1;
    const size_t perT = size_t(timeNum) * perK;
    const auto at = [perT, perK](int t, int k, int j) { return size_t(t) * perT + size_t(k) * perK + size_t(j); };
    std::vector<double> S(size_t(n) * perT, minusInf);
    std::vector<int> PP(size_t(n) * perT, -1);
    std::vector<int> BB(size_t(n) * perT, -1);
    std::unique_ptr<std::atomic<bool>[]> finished(new std::atomic<bool>[size_t(n)]);
    for (int t = 0; t < n; ++t)
        finished[size_t(t)].store(false, std::memory_order_relaxed);

    const auto body = [&](int t) {
        const int ct = C[size_t(t)];
        // After class J the longest interval comes first, so the tick waits for its earliest
        // predecessors and the nearest ones get the most time to finish.
        for (int j = J; j >= 0; --j) {
            int prev, d;
            if (j < J) {
                d = dMin + j;
                prev = t - d;
            } else {
                prev = lastForced[size_t(t)];
                d = t - prev;
                if (d >= dMin && d <= dMax)
                    continue;
            }
            if (prev >= 0) {
                // Earlier ticks are always started first, so the wait ends;
                // after a short spin the thread sleeps briefly, so that a
                // loaded machine gives its time to the tick being waited for.
                for (int spins = 0; !finished[size_t(prev)].load(std::memory_order_acquire); ++spins) {
                    if (spins < 64)
                        QThread::yieldCurrentThread();
                    else
                        QThread::usleep(20);
                }
            }
            const int mid = (prev + t) / 2;
            // For a first beat prev is negative, and the distance term then counts just the t
            // ticks that exist.
            const int e = std::min(d, t);
            double intervalGain, intervalPrior;
            intervalTerms(d, intervalGain, intervalPrior);
            for (int k = 0; k < timeNum; ++k) {
                const int kp = BeatRecog3_modPos(k - 1, timeNum);
                // -1 forbids a beat, -2 forbids beat index 0. A value below timeNum asks for that
                // index, timeNum for any index, timeNum + 1 for any but 0; other negative values
                // leave the tick free.
                if (ct == -1 || (ct == -2 && k == 0))
                    continue;
                double cb = (ct == k || ct == timeNum || (ct == timeNum + 1 && k > 0)) ? bonus : 0.0;
                if (j == J)
                    cb -= P;
                double o = O[size_t(t)];
                const double beatFactor = k == 0 ? prm.beat1Weight : (k == midBeat ? prm.midBarWeight : 1.0);
                // In version 1 the bar weights also scale the onset halfway to the beat before;
                // otherwise they scale the beat's own onset alone.
                if (prm.version == 1) {
                    if (mid >= 0)
                        o += prm.beatMidWeight * O[size_t(mid)];
                    o *= beatFactor;
                } else {
                    o *= beatFactor;
                    if (mid >= 0)
                        o += prm.beatMidWeight * O[size_t(mid)];
                }
                if (prm.subBeatWeight > 0.0) {
                    // With prev = 20 and t = 40, mid is 30 and the quarter points are 25 and 35.
                    // The minimum lets a quarter point count no more than the weaker of its two
                    // neighbours.
                    const int q1 = (prev + mid) / 2;
                    if (q1 >= 0 && prev >= 0 && mid >= 0)
                        o += prm.subBeatWeight *
                             std::min({O[size_t(prev)], O[size_t(mid)], O[size_t(q1)]});
                    const int q3 = (t + mid) / 2;
                    if (q3 >= 0 && mid >= 0)
                        o += prm.subBeatWeight * std::min({O[size_t(t)], O[size_t(mid)], O[size_t(q3)]});
                }
                o = o * intervalGain + intervalPrior;
                const double ds = double(e) * D[size_t(t)];
                const int bct = Bc[size_t(t)];

                bool found = false;
                double best = 0.0;
                int jBest = 0;
                const auto consider = [&](double total, int jp, int prevBar) {
                    // A bar number pays when its tick has beat index 0 and the last such beat on
                    // the path carried the number before it. -1 stands for no number, so bar 0 can
                    // open a path.
                    if (bct >= 0 && k == 0 && bct == prevBar + 1)
                        total += bonus;
                    // The strict comparison keeps the first of equal candidates, so the result
                    // does not depend on thread timing.
                    if (!found || total > best) {
                        found = true;
                        best = total;
                        jBest = jp;
                    }
                };

                int pFrom, pTo;
                if (j < J) {
                    // The p that keep d / p within lo .. hi: d = 30 with bounds 0.625 and 1.6
                    // allows 19 .. 48.
                    pFrom = std::max(dMin, int(std::ceil(double(d) / hi)));
                    pTo = std::min(dMax, int(std::floor(double(d) / lo)));
                } else {
                    pFrom = dMin;
                    pTo = dMax;
                }
                for (int p = pFrom; p <= pTo; ++p) {
                    const int jp = p - dMin;
                    double s = prev < 0 ? 0.0 : S[at(prev, kp, jp)];
                    if (!(s > minusInf))
                        continue;
                    double w;
                    if (j < J) {
                        w = wAt(p, d);
                    } else {
                        int pp = p, dd = d;
                        if (d > dMax) {
                            pp = BeatRecog3_roundHalfUp(double(dMax) / double(d) * double(p));
                            dd = dMax;
                        }
                        w = wAt(pp, dd);
                        // A ratio out of bounds costs a penalty here instead of being excluded, so
                        // that forced ticks stay reachable.
                        if (!vAt(pp, dd))
                            s -= P;
                    }
                    consider(s + w * ds + o + cb, jp, prev < 0 ? -1 : BB[at(prev, kp, jp)]);
                }

                // The previous beat's own predecessor was its last forced tick.
                if (prev < 0) {
                    // A first beat has no ratio to judge; this candidate lets a path start here
                    // without a penalty for one.
                    consider(0.0 + o + cb, J / 2, -1);
                } else {
                    const int lf = lastForced[size_t(prev)];
                    const int dd = prev - lf;
                    const int jq = (dd < dMin || dd > dMax) ? J : dd - dMin;
                    double s = S[at(prev, kp, jq)];
                    if (s > minusInf) {
                        const int m = std::max(d, dd);
                        int d2 = d, p2 = dd;
                        if (m > dMax) {
                            // Both intervals shrink by the same factor so that the ratio fits the
                            // table: d = 40, dd = 120 and dMax = 50 give d2 = 17 and p2 = 50.
                            d2 = BeatRecog3_roundHalfUp(double(dMax) / double(m) * double(d));
                            p2 = BeatRecog3_roundHalfUp(double(dMax) / double(m) * double(dd));
                        }
                        const double w = wAt(p2, d2);
                        if (!vAt(p2, d2))
                            s -= P;
                        if (s > minusInf)
                            consider(s + w * ds + o + cb, jq, BB[at(prev, kp, jq)]);
                    }
                }

                if (!found)
                    continue;
                const size_t cell = at(t, k, j);
                S[cell] = best;
                int prePred = -1;
                // The beat before prev, kept for the walk back; PP stays -1 when prev starts the
                // path.
                if (prev >= 0)
                    prePred = jBest < J ? prev - jBest - dMin : lastForced[size_t(prev)];
                if (prePred >= 0)
                    PP[cell] = prePred;
                // Beat index 0 opens a bar and records its own number, -1 included; other beats
                // inherit the number from the beat before.
                if (k == 0)
                    BB[cell] = bct;
                else if (prev >= 0)
                    BB[cell] = BB[at(prev, kp, jBest)];
            }
        }
        // The release pairs with the acquire above: a thread that sees the flag also sees this
        // tick's cells in S, PP and BB. They must not be written afterwards.
        finished[size_t(t)].store(true, std::memory_order_release);
    };
    parallelFor(0, n - 1, body, false);

    // End state.
    double bestScore = minusInf;
    int endT = -1, endK = 0, endPred = -1;
    // A path has to end within the last dMax ticks, so that it cannot stop early.
    for (int t = std::max(0, n - dMax); t < n; ++t)
        for (int j = 0; j <= J; ++j)
            for (int k = 0; k < timeNum; ++k) {
                const double s = S[at(t, k, j)];
                if (s > bestScore) {
                    bestScore = s;
                    endT = t;
                    endK = k;
                    endPred = j < J ? t - j - dMin : lastForced[size_t(t)];
                }
            }
    if (endT >= 0) {
        int t = endT, k = endK, p = endPred;
        std::vector<int> listed{t};
        while (p >= 0) {
            listed.push_back(p);
            // Recovers the class from the distance by the rule used when the cells were filled:
            // outside the range means class J.
            int jj = t - p - dMin;
            if (jj < 0 || jj >= J)
                jj = J;
            const int next = PP[at(t, k, jj)];
            k = BeatRecog3_modPos(k - 1, timeNum);
            t = p;
            p = next;
        }
        beats.assign(listed.rbegin(), listed.rend());
        // endK = 2 with 10 beats in a bar of 4 gives -7, so the first beat has index 1.
        firstIndex = BeatRecog3_modPos(endK - int(beats.size()) + 1, timeNum);
    }

    if (state) {
        int forced = 0;
        for (int c : C)
            if (c >= 0)
                ++forced;
        // T is the score of meeting all constraints and nothing else. Reaching it means no bonus
        // missed and no penalty paid (2). Falling short by at most 4nP means penalties alone (1),
        // because one missed bonus costs (4n + 1)P.
        const double T = double(forced + barCount) * bonus;
        if (endT >= 0 && bestScore >= T)
            *state = 2;
        else if (endT >= 0 && bestScore >= T - 4.0 * double(n) * P)
            *state = 1;
        else
            *state = 0;
    }
}

void BeatRecog3::trackBeatEff(double newTickLength, const BeatRecogParams& prm, const std::vector<double>& O,
                              const std::vector<double>& D, const std::vector<int>& C, const std::vector<int>& Bc,
                              int& firstIndex, std::vector<int>& beats, int* state)
{
    const QString fn = QStringLiteral("BeatRecog3::trackBeatEff");
    if (prm.sampleCount < 0)
        ERR(fn + QStringLiteral(" - Invalid sample count"));
    if (!(prm.tickLength > 0.0))
        ERR(fn + QStringLiteral(" - Invalid tick length"));
    if (!(newTickLength > 0.0))
        ERR(fn + QStringLiteral(" - Invalid new tick length"));
    const int n = prm.sampleCount;
    BeatRecog3_checkLengths(fn, n, O, D, C, Bc);

    // Ticks merge in whole groups, so the resulting length may differ from the requested one: 0.06
    // over 0.025 is 2.4, so H = 2 and a coarse tick is 0.05. Parameters not checked here are
    // checked by trackBeat.
    const int H = std::max(1, BeatRecog3_roundHalfUp(newTickLength / prm.tickLength));
    if (H == 1 || n == 0) {
        trackBeat(prm, O, D, C, Bc, firstIndex, beats, state);
        return;
    }

    const int nc = (n + H - 1) / H;
    BeatRecogParams coarse = prm;
    coarse.sampleCount = nc;
    coarse.tickLength = H * prm.tickLength;
    std::vector<double> Oc(size_t(nc), 0.0), Dc(size_t(nc), 0.0);
    std::vector<int> Cc(size_t(nc), freeTick), Bcc(size_t(nc), -1);
    int groupState = 2;
    for (int j = 0; j < nc; ++j) {
        const int from = H * j;
        const int to = std::min(from + H, n);
        double o = 0.0, d = 0.0;
        int firstForced = -1, forcedCount = 0;
        bool allNegative = true, anyMinus1 = false, allMinus2 = true;
        for (int t = from; t < to; ++t) {
            o = std::max(o, O[size_t(t)]);
            d = std::max(d, D[size_t(t)]);
            const int c = C[size_t(t)];
            if (c >= 0) {
                if (forcedCount == 0)
                    firstForced = c;
                ++forcedCount;
            }
            if (c != -1 && c != -2)
                allNegative = false;
            if (c == -1)
                anyMinus1 = true;
            if (c != -2)
                allMinus2 = false;
            if (Bc[size_t(t)] >= 0)
                Bcc[size_t(j)] = Bc[size_t(t)];
        }
        Oc[size_t(j)] = o;
        Dc[size_t(j)] = d;
        // A forced tick decides for its group. Without one, a group of nothing but -1 and -2 is
        // forbidden entirely as soon as it holds a -1, and a group with a free tick stays free.
        if (forcedCount > 0)
            Cc[size_t(j)] = firstForced;
        else if (allNegative && anyMinus1)
            Cc[size_t(j)] = -1;
        else if (allMinus2)
            Cc[size_t(j)] = -2;
        // A group can hold one beat, so two forced ticks in it cannot both be met.
        if (forcedCount >= 2)
            groupState = 0;
    }

    int coarseState = 2;
    std::vector<int> coarseBeats;
    trackBeat(coarse, Oc, Dc, Cc, Bcc, firstIndex, coarseBeats, &coarseState);
    if (state)
        *state = std::min(coarseState, groupState);

    const double maxO = *std::max_element(O.begin(), O.end());
    beats.clear();
    beats.reserve(coarseBeats.size());
    for (size_t idx = 0; idx < coarseBeats.size(); ++idx) {
        const int b = coarseBeats[idx];
        const int i = BeatRecog3_modPos(firstIndex + int(idx), prm.timeNum);
        const int from = H * b;
        const int to = std::min(from + H, n);
        int tick = -1;
        for (int t = from; t < to; ++t)
            if (C[size_t(t)] >= 0) {
                tick = t;
                break;
            }
        if (tick < 0) {
            // The merged constraints leave at least one allowed tick in a chosen group, so with
            // non-negative O a tick is found.
            double best = -1.0;
            for (int t = from; t < to; ++t) {
                const int c = C[size_t(t)];
                if (c == -1 || (c == -2 && i == 0))
                    continue;
                // The addition exceeds maxO, so a tick with a bar number wins over one without.
                const double v = O[size_t(t)] + (Bc[size_t(t)] >= 0 ? 1.1 * maxO + 1.0 : 0.0);
                if (v > best) {
                    best = v;
                    tick = t;
                }
            }
        }
        beats.push_back(tick);
    }
}

// For each window of w beats this takes the phase whose every m-th beat stands out most, as the
// mean on the phase minus the mean off it, and averages that over the windows. With m = 2 and w =
// 4 the values 3, 1, 3, 1 give 3 - 1 = 2. Fewer than w beats give 0. The entries of beats have to
// be valid indices into measure.
double BeatRecog3::getBarMeasure(int m, int w, const std::vector<int>& beats, const std::vector<double>& measure)
{
    if (m < 1 || w < m || w % m != 0)
        ERR(QStringLiteral("BeatRecog3::getBarMeasure - Invalid window size"));
    const int N = int(beats.size());
    double total = 0.0;
    int windows = 0;
    for (int s = 0; s + w <= N; ++s) {
        double bestContrast = 0.0;
        bool any = false;
        for (int k = 0; k < m; ++k) {
            double a = 0.0, c = 0.0;
            int na = 0, nc = 0;
            for (int i = s; i < s + w; ++i) {
                const double v = measure[size_t(beats[size_t(i)])];
                if ((i - s) % m == k) {
                    a += v;
                    ++na;
                } else {
                    c += v;
                    ++nc;
                }
            }
            // With m = 1 no beats lie off the phase, so the plain mean counts.
            const double contrast = (na ? a / na : 0.0) - (nc ? c / nc : 0.0);
            if (!any || contrast > bestContrast) {
                bestContrast = contrast;
                any = true;
            }
        }
        total += bestContrast;
        ++windows;
    }
    return windows ? total / windows : 0.0;
}
