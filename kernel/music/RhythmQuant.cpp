/*
 * Moves played tone times onto a rhythm grid that fits the bar. convertToneTimesToRhythmT first
 * maps seconds to rhythm time; quantizeToneRhythmTimes then snaps the begins, repeatedly refining
 * the grids of single tones until separate onsets stay apart, the order holds and triplet
 * positions form full groups. Only after the begins are settled does it derive the ends, closing
 * short gaps and giving the tones of a chord one common end. The tones are expected in order of
 * onset, since only neighbours are compared.
 */
#include "music/RhythmQuant.h"

#include <QString>

#include <algorithm>
#include <cmath>

#include "music/CTempoMap.h"
#include "tools/Err.h"
#include "tools/Tools.h"

namespace {

const CFraction RhythmQuant_zero(0, 1);
const CFraction RhythmQuant_finest(1, 32);
const CFraction RhythmQuant_gridFloor(1, 1536);

bool RhythmQuant_divides(CFraction bar, CFraction step)
{
    return (bar / step).den() == 1;
}

// 1/raster, halved until it divides the bar (never below 1/1536).
CFraction RhythmQuant_grid(int raster, CFraction bar)
{
    CFraction g(1, std::max(raster, 1));
    // Raster 4 in a 3/8 bar: 1/4 goes in 1.5 times, so the grid becomes 1/8.
    while (!RhythmQuant_divides(bar, g) && g > RhythmQuant_gridFloor)
        g *= CFraction(1, 2);
    return g;
}

bool RhythmQuant_onTripletPos(CFraction pos)
{
    // A factor 3 in the denominator, as in 1/12 or 1/6, cannot occur on a grid of halves, quarters
    // and so on.
    return pos.den() % 3 == 0;
}

// k * step - upbeat with k the nearest integer (halves away from zero) to
// (upbeat + r) / step; negative results become 0.
CFraction RhythmQuant_snap(double r, CFraction step, CFraction upbeat)
{
    // Adding the upbeat aligns the grid with the bar lines: r = 0.3, step 1/8, upbeat 1/4 gives
    // 4.4, so k = 4 and the result is 1/4.
    const int k = roundToInt((upbeat.toDouble() + r) / step.toDouble());
    CFraction b = CFraction(k, 1) * step - upbeat;
    return b < RhythmQuant_zero ? RhythmQuant_zero : b;
}

// A triplet found among the begins: the spacing of its three slots and the inclusive index range
// of its tones.
struct RhythmQuant_Group {
    CFraction unit = CFraction(0, 1);
    int first = -1;
    int last = -1;
};

// Tries units from tUnit, doubling up to barTriplet. A cell of three units counts when all its
// tones lie on the unit and each slot is used. With begins 0, 1/12 and 1/6, tone 1 yields unit
// 1/12 and range 0 .. 2. The neighbour scan expects ascending begins.
bool RhythmQuant_findGroup(int i, const std::vector<CFraction>& b, CFraction tUnit, CFraction barTriplet,
                           CFraction upbeat, RhythmQuant_Group& group)
{
    if (tUnit <= RhythmQuant_zero || barTriplet <= RhythmQuant_zero)
        return false;
    const int n = int(b.size());
    for (CFraction w = tUnit; w <= barTriplet; w *= CFraction(2, 1)) {
        const CFraction qf = (upbeat + b[size_t(i)]) / w;
        // A position off this unit is off each doubled one too, so the search can stop.
        if (qf.den() != 1)
            return false;
        const int q = qf.num();
        const CFraction s = CFraction(q - q % 3, 1) * w - upbeat;
        // The cell would start before time 0, where no tone can fill its first slot.
        if (s < RhythmQuant_zero)
            return false;
        const CFraction cellEnd = s + CFraction(3, 1) * w;
        int first = i;
        while (first > 0 && b[size_t(first - 1)] >= s)
            --first;
        int last = i;
        while (last + 1 < n && b[size_t(last + 1)] < cellEnd)
            ++last;
        bool onGrid = true;
        bool slot[3] = {false, false, false};
        for (int j = first; j <= last && onGrid; ++j) {
            const CFraction pos = (upbeat + b[size_t(j)]) / w;
            if (pos.den() != 1)
                onGrid = false;
            else
                slot[((pos.num() % 3) + 3) % 3] = true;
        }
        if (onGrid && slot[0] && slot[1] && slot[2]) {
            group = RhythmQuant_Group{w, first, last};
            return true;
        }
    }
    return false;
}

} // namespace

void convertToneTimesToRhythmT(const std::vector<double>& begins, const std::vector<double>& ends,
                               const CTempoMap& tempoMap, std::vector<double>& rBegins,
                               std::vector<double>& rEnds)
{
    if (begins.size() != ends.size())
        ERR(QStringLiteral("convertToneTimesToRhythmT - Invalid vector sizes"));
    rBegins.resize(begins.size());
    rEnds.resize(ends.size());
    for (size_t i = 0; i < begins.size(); ++i) {
        rBegins[i] = tempoMap.timeToRhythmT(begins[i]);
        rEnds[i] = tempoMap.timeToRhythmT(ends[i]);
    }
}

void quantizeToneRhythmTimes(const std::vector<double>& onsets, const std::vector<double>& ends,
                             const std::vector<double>& rBegins, const std::vector<double>& rEnds,
                             const std::vector<ToneNotation>* toneSettings, const std::vector<CFraction>* hints,
                             const CMusicTime& time, CFraction upbeat, const CQuantSettings& settings,
                             std::vector<CFraction>& outBegins, std::vector<CFraction>& outEnds)
{
    const size_t count = onsets.size();
    if (ends.size() != count || rBegins.size() != count || rEnds.size() != count ||
        (toneSettings && toneSettings->size() != count) || (hints && hints->size() != count))
        ERR(QStringLiteral("quantizeToneRhythmTimes - Invalid vector sizes"));
    const CFraction L = time.toFraction();
    const CFraction u = upbeat;
    if (u < RhythmQuant_zero || u >= L)
        ERR(QStringLiteral("quantizeToneRhythmTimes - Invalid time upbeat"));
    const int n = int(count);
    outBegins.assign(count, RhythmQuant_zero);
    outEnds.assign(count, RhythmQuant_zero);
    if (n == 0)
        return;

    // Bar triplet unit.
    CFraction T(1, 48);
    // Finds the largest unit 1/48, 1/24, 1/12 ... that divides the bar: 1/3 in 4/4, 1/12 in 3/4.
    // If even 1/48 does not, zero makes every group search fail.
    if (RhythmQuant_divides(L, T)) {
        while (RhythmQuant_divides(L, T * CFraction(2, 1)))
            T *= CFraction(2, 1);
    } else {
        T = RhythmQuant_zero;
    }
    // Global grids.
    const CFraction g = RhythmQuant_grid(settings.raster, L);
    const bool globalTriplet = settings.triplet == 1;
    // Two thirds of the grid puts three tones in the time of two: 1/8 gives 1/12.
    const CFraction tGlobal =
        (globalTriplet && RhythmQuant_divides(L, g * CFraction(2, 3))) ? g * CFraction(2, 3) : RhythmQuant_zero;

    std::vector<CFraction> gi(count, g), ti(count, tGlobal);
    if (toneSettings) {
        for (int i = 0; i < n; ++i) {
            const CQuantSettings& q = (*toneSettings)[size_t(i)].quant;
            // 255 stands for the global setting, in raster and triplet alike.
            if (q.raster != 255)
                gi[size_t(i)] = RhythmQuant_grid(q.raster, L);
            // A tone's own raster also changes its triplet grid, even when the triplet choice is
            // inherited.
            if (q.raster != 255 || q.triplet != 255) {
                const CFraction cand = gi[size_t(i)] * CFraction(2, 3);
                const bool wants = (globalTriplet && q.triplet == 255) || q.triplet == 1;
                ti[size_t(i)] = (wants && RhythmQuant_divides(L, cand)) ? cand : RhythmQuant_zero;
            }
        }
    }
    // Keeps the grids before refinement; ends and minimum lengths use these, so separating begins
    // does not make lengths finer.
    const std::vector<CFraction> G = gi;
    std::vector<char> dirty(count, 1);
    std::vector<CFraction>& b = outBegins;

    const auto minChordSecs = [&](int i) {
        int ms = settings.minChordTimeMs;
        if (toneSettings && (*toneSettings)[size_t(i)].quant.minChordTimeMs != -1)
            ms = (*toneSettings)[size_t(i)].quant.minChordTimeMs;
        return ms * 0.001;
    };
    // Refines one tone of a colliding pair (i, i+1).
    const auto refinePair = [&](int i) {
        int chosen;
        if (gi[size_t(i)] != gi[size_t(i + 1)]) {
            // The coarser grid gives way first. With equal grids, the tone moved further from its
            // played position does, and a tie goes to the later one.
            chosen = gi[size_t(i)] > gi[size_t(i + 1)] ? i : i + 1;
        } else {
            const double di = std::fabs(b[size_t(i)].toDouble() - rBegins[size_t(i)]);
            const double dj = std::fabs(b[size_t(i + 1)].toDouble() - rBegins[size_t(i + 1)]);
            chosen = di > dj ? i : i + 1;
        }
        if (gi[size_t(chosen)] > RhythmQuant_finest) {
            gi[size_t(chosen)] *= CFraction(1, 2);
            dirty[size_t(chosen)] = 1;
        } else {
            // Nothing finer is left. A zero grid places the later tone 1/32 after its predecessor,
            // and both give up triplets, which could pull them together again.
            gi[size_t(i + 1)] = RhythmQuant_zero;
            ti[size_t(i)] = RhythmQuant_zero;
            ti[size_t(i + 1)] = RhythmQuant_zero;
            dirty[size_t(i)] = 1;
            dirty[size_t(i + 1)] = 1;
        }
    };

    // The passes end because every change refines a grid toward 1/32 or
    // drops a triplet grid; the cap only guards against an unforeseen cycle.
    const int maxPasses = 64 * n + 1000;
    for (int pass = 0; pass < maxPasses; ++pass) {
        // a. Requantise the dirty tones.
        for (int i = 0; i < n; ++i) {
            if (!dirty[size_t(i)])
                continue;
            const double r = rBegins[size_t(i)];
            CFraction bi = RhythmQuant_zero;
            if (gi[size_t(i)] != RhythmQuant_zero) {
                bi = RhythmQuant_snap(r, gi[size_t(i)], u);
            } else {
                // The predecessor has already been requantised in this pass, because the loop runs
                // upward.
                bi = (i > 0 ? b[size_t(i - 1)] : RhythmQuant_zero) + RhythmQuant_finest;
                if (bi < RhythmQuant_zero)
                    bi = RhythmQuant_zero;
            }
            if (ti[size_t(i)] != RhythmQuant_zero) {
                const CFraction cand = RhythmQuant_snap(r, ti[size_t(i)], u);
                // The triplet must be strictly nearer: 0.34 snaps to 3/8 on eighths but to 1/3 on
                // twelfths, which wins.
                if (std::fabs(cand.toDouble() - r) < std::fabs(bi.toDouble() - r))
                    bi = cand;
            }
            b[size_t(i)] = bi;
            dirty[size_t(i)] = 0;
        }
        bool changed = false;
        // b. Hints refine the grid of tones they are nearer to.
        if (hints) {
            for (int i = 0; i < n; ++i) {
                const CFraction h = (*hints)[size_t(i)];
                // A negative hint means none.
                if (h < RhythmQuant_zero || b[size_t(i)] == h)
                    continue;
                const double r = rBegins[size_t(i)];
                if (std::fabs(h.toDouble() - r) < std::fabs(b[size_t(i)].toDouble() - r) &&
                    gi[size_t(i)] > RhythmQuant_finest) {
                    gi[size_t(i)] *= CFraction(1, 2);
                    dirty[size_t(i)] = 1;
                    changed = true;
                }
            }
            // The changed tones still hold old positions, so they are snapped again before
            // neighbours are compared.
            if (changed)
                continue;
        }
        // c. Separate onsets stay separate.
        for (int i = 0; i + 1 < n; ++i) {
            if (b[size_t(i)] != b[size_t(i + 1)])
                continue;
            // Onsets no further apart than the minimum chord time may share a position and become
            // a chord; the earlier tone's setting decides.
            if (onsets[size_t(i + 1)] - onsets[size_t(i)] > minChordSecs(i)) {
                refinePair(i);
                changed = true;
            }
        }
        // d. Order.
        for (int i = 0; i + 1 < n; ++i) {
            if (b[size_t(i)] > b[size_t(i + 1)]) {
                refinePair(i);
                changed = true;
            }
        }
        // e. Triplet positions need a triplet group.
        for (int i = 0; i < n; ++i) {
            if (!RhythmQuant_onTripletPos(u + b[size_t(i)]) || ti[size_t(i)] == RhythmQuant_zero)
                continue;
            RhythmQuant_Group group;
            if (!RhythmQuant_findGroup(i, b, ti[size_t(i)], T, u, group)) {
                // Without a full group the tone falls back to its straight grid for good, as ti is
                // not restored later.
                ti[size_t(i)] = RhythmQuant_zero;
                dirty[size_t(i)] = 1;
                changed = true;
            }
        }
        if (!changed)
            break;
    }

    // Triplet note lengths.
    std::vector<CFraction> tripletUnit(count, RhythmQuant_zero);
    for (int i = 0; i < n; ++i) {
        if (!RhythmQuant_onTripletPos(u + b[size_t(i)]))
            continue;
        RhythmQuant_Group group;
        // The unit goes to the whole cell, including its first tone, which often sits on a
        // straight position and is skipped by the test above.
        if (RhythmQuant_findGroup(i, b, ti[size_t(i)], T, u, group))
            for (int j = group.first; j <= group.last; ++j)
                tripletUnit[size_t(j)] = group.unit;
    }

    // Ends.
    std::vector<CFraction>& e = outEnds;
    for (int i = 0; i < n; ++i) {
        // A triplet tone lasts exactly one unit, whatever its played end.
        if (tripletUnit[size_t(i)] != RhythmQuant_zero)
            e[size_t(i)] = b[size_t(i)] + tripletUnit[size_t(i)];
        else
            e[size_t(i)] = RhythmQuant_snap(rEnds[size_t(i)], G[size_t(i)], u);
    }

    // Chords and rests.
    int i = 0;
    while (i < n) {
        if (tripletUnit[size_t(i)] != RhythmQuant_zero) {
            ++i;
            continue;
        }
        int last = i;
        while (last + 1 < n && tripletUnit[size_t(last + 1)] == RhythmQuant_zero && b[size_t(last + 1)] == b[size_t(i)])
            ++last;
        const CFraction bb = b[size_t(i)];
        // Lies below any snapped end, so the longest tone sets the chord's end.
        CFraction E(-1, 1);
        for (int j = i; j <= last; ++j)
            E = std::max(E, e[size_t(j)]);
        // The end was snapped onto or before the begin; one grid step keeps the length positive.
        if (E <= bb)
            E = bb + G[size_t(i)];
        const bool follows = last + 1 < n;
        // Cutting at the next begin keeps the voice free of overlaps.
        if (follows && b[size_t(last + 1)] < E)
            E = b[size_t(last + 1)];
        int r0 = 0;
        for (int j = i; j <= last; ++j) {
            int rest0 = settings.rest0;
            if (toneSettings && (*toneSettings)[size_t(j)].quant.rest0 != 255)
                rest0 = (*toneSettings)[size_t(j)].quant.rest0;
            // The largest denominator in the chord wins, so the tone that allows the shortest
            // rests decides.
            r0 = std::max(r0, rest0);
        }
        // N is the end of the bar in which E lies, or the next begin if that comes sooner.
        const double barsUp = std::ceil((u + E).toDouble() / L.toDouble());
        CFraction N = CFraction(int(barsUp), 1) * L - u;
        if (follows && b[size_t(last + 1)] < N)
            N = b[size_t(last + 1)];
        // A gap shorter than 1/r0 is swallowed: E = 3/8, N = 1/2 and r0 = 4 leave 1/8, so the
        // chord lasts until 1/2. With r0 = 0 it is extended to N in any case.
        if (r0 == 0 || N - E < CFraction(1, r0))
            E = N;
        for (int j = i; j <= last; ++j)
            e[size_t(j)] = E;
        i = last + 1;
    }
}
