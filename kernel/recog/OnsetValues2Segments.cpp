// The onset segments: a division of the time axis at the recognised onsets,
// with the state of every instrument and pitch per segment and the
// accidental of every pitch class per key.

#include "recog/OnsetValues2.h"

#include "analysis/AreaSharpening.h"
#include "analysis/ToneAreaData.h"
#include "backgrwork/CBackgrWorkProt.h"
#include "recog/AlterRecog.h"
#include "recog/RecogInstrPool.h"
#include "tools/Err.h"
#include "tools/Tools.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// C++ gives a negative remainder for a negative pitch, so 12 is added and the remainder taken
// again. Pitch -1 gives -1, then 11, and pitch 24 gives 0, so the result can index the 12-element
// arrays below.
int onsetSegments_pitchClass(int pitch)
{
    return ((pitch % 12) + 12) % 12;
}

} // namespace

// Works on one state per instrument, pitch row and segment: 0 is an onset, 1 a note held on, 2
// silence. Each stage reads the states the earlier one left, so the order is fixed: set onsets,
// thin out neighbours, extend notes, merge segments, and only then sum values and decide
// accidentals on the final segments. Returns false as soon as one of the area searches or the
// sharpening does; out is then already reset but not filled.
bool OnsetValues2::calcSegmentData(const OnsetSegmentParams& params, OnsetSegmentData& out,
                                   ToneAreaData* helpValues, CBackgrWorkProt* progress)
{
    if (params.instrSet.instrCount() != instrCount)
        ERR(QStringLiteral("OnsetValues2::calcSegmentData - inconsistent instr count"));
    if (params.m_bCalcIntens && !helpValues)
        ERR(QStringLiteral("OnsetValues2::calcSegmentData - m_bCalcIntens = true, but pHelpValues = NULL"));

    out.reset(instrCount, pitchCount);
    // Layer 1 is read when instruments are to be assigned, layer 0 otherwise. The chroma sums
    // further down read layer 0 in both cases.
    const int layer = params.assignInstr ? 1 : 0;
    const double sp = params.stdPitch;
    const RecogInstrSet& set = params.instrSet;
    const bool pop = set.isPop();

    double from = 0.0, to = 1.0;
    if (progress)
        progress->getRange(from, to);
    // The three steps below each narrow the progress range. The destructor puts the caller's range
    // back on every way out, including the early returns with false.
    struct RangeRestorer {
        CBackgrWorkProt* prot;
        double from, to;
        ~RangeRestorer()
        {
            if (prot)
                prot->setRange(from, to);
        }
    } restorer{progress, from, to};

    // Step 0: candidate areas.
    std::vector<WeightedRange> areas;
    std::vector<int> areaPitch;
    std::vector<int> areaInstr;
    std::vector<std::vector<std::uint8_t>> areaInstrFlags;
    // Splits the area indices: areas below this count carry one flag per instrument, areas from it
    // onwards name a single instrument in areaInstr. In the pop case it stays 0, so each area has
    // its own instrument.
    int detectorCount = 0;
    if (progress)
        progress->setStepRange(0, 3, from, to);
    if (pop) {
        if (!findInstrOnsetAreas(params, areas, areaPitch, areaInstr, progress))
            return false;
    } else {
        if (!findOnsetAreas(params, areas, areaPitch, areaInstrFlags, progress))
            return false;
        detectorCount = int(areas.size());
        // Detector areas have no single instrument. The -1 entries keep areaInstr as long as
        // areas, so that the entries for sustained areas line up with their area index.
        areaInstr.assign(size_t(detectorCount), -1);
    }

    // Step 1: sustained areas.
    const size_t countBefore = areas.size();
    if (progress)
        progress->setStepRange(1, 3, from, to);
    if (set.isNotPianoOnly()) {
        if (!findSustainAreas(params, areas, areaPitch, areaInstr, true, progress))
            return false;
    }
    // Must be built after the sustain search: everything from countBefore on was added by it, and
    // the sharpening is told which areas these are.
    std::vector<bool> sustained(areas.size());
    for (size_t i = 0; i < areas.size(); ++i)
        sustained[i] = i >= countBefore;

    // Step 2: sharpening.
    if (progress)
        progress->setStepRange(2, 3, from, to);
    std::vector<int> areaPos;
    if (!combineAreasToSharp(sampleCount, areas, areaPos, &sustained, &areaPitch, progress))
        return false;
    // Lists the area indices by their sharpened sample. An area whose position lies outside 0 to
    // sampleCount - 1 is dropped here and yields no onset.
    std::vector<std::vector<int>> onsetsAt(static_cast<size_t>(sampleCount));
    for (size_t i = 0; i < areaPos.size(); ++i) {
        if (areaPos[i] >= 0 && areaPos[i] < sampleCount)
            onsetsAt[size_t(areaPos[i])].push_back(int(i));
    }

    // Segment boundaries: every onset sample, gaps cut into pieces of about 50.
    std::vector<std::int32_t>& segStart = out.segStart;
    segStart.clear();
    int last = -1;
    // Runs up to and including sampleCount, which serves as the closing boundary. The first onset
    // opens the first segment, so samples before it belong to none. Without any onset only
    // sampleCount is pushed, which leaves zero segments.
    for (int h = 0; h <= sampleCount; ++h) {
        if (h < sampleCount && onsetsAt[size_t(h)].empty())
            continue;
        if (last < 0) {
            segStart.push_back(h);
        } else {
            const int d = h - last;
            // Rounds the gap to a number of pieces, with at least one: a gap of 120 gives
            // floor(2.9) = 2, a gap of 20 gives floor(0.9) = 0 and is raised to 1.
            const int n = std::max(1, std::min(int(std::floor(d / 50.0 + 0.5)), d));
            for (int i = 1; i <= n; ++i)
                segStart.push_back(getAreaInd(last, h, double(i) / n));
        }
        last = h;
    }
    // segStart holds one entry more than there are segments, the last being the end of the final
    // segment. Whoever changes the list has to keep that entry, since segB reads it.
    int segCount = int(segStart.size()) - 1;
    out.segCount = segCount;
    auto& states = out.states;
    for (auto& row : states)
        for (auto& entries : row)
            entries.assign(size_t(segCount), OnsetSegEntry());

    // Onsets.
    for (int w = 0; w < segCount; ++w) {
        // Boundaries that merely cut a long gap have an empty list here, so those segments start
        // without an onset.
        for (int i : onsetsAt[size_t(segStart[size_t(w)])]) {
            const int p = areaPitch[size_t(i)] - minPitch;
            if (p < 0 || p >= pitchCount)
                continue;
            if (i >= detectorCount) {
                states[size_t(areaInstr[size_t(i)])][size_t(p)][size_t(w)].state = 0;
            } else {
                // The detector may flag one area for several instruments; each of them gets the
                // onset.
                for (int k = 0; k < instrCount; ++k) {
                    if (areaInstrFlags[size_t(k)][size_t(i)] == 1)
                        states[size_t(k)][size_t(p)][size_t(w)].state = 0;
                }
            }
        }
    }

    const std::vector<int>& pool0 = instrIndicesOfGroup(0);
    // Both lambdas read segStart by reference, so after the merging below they return the merged
    // boundaries without being redefined.
    auto segA = [&](int s) { return int(segStart[size_t(s)]); };
    auto segB = [&](int s) { return int(segStart[size_t(s) + 1]); };

    // Neighbour suppression.
    if (params.m_bCalcIntens) {
        if (pop) {
            for (int s = 0; s < segCount; ++s) {
                for (int k = 0; k < instrCount; ++k) {
                    auto& row = states[size_t(k)];
                    // Of two adjacent pitches starting together in one instrument, the stronger
                    // survives, and the lower one on a tie. The walk goes upwards and skips
                    // pitches already silenced: with sums 5, 4, 6 the first silences the second,
                    // and the third then stays because its lower neighbour is gone.
                    for (int p = 0; p + 1 < pitchCount; ++p) {
                        OnsetSegEntry& lo = row[size_t(p)][size_t(s)];
                        OnsetSegEntry& hi = row[size_t(p + 1)][size_t(s)];
                        if (lo.state != 0 || hi.state != 0)
                            continue;
                        if (onSum(layer, k, p, segA(s), sp, segB(s)) >= onSum(layer, k, p + 1, segA(s), sp, segB(s)))
                            hi.state = 2;
                        else
                            lo.state = 2;
                    }
                }
            }
        } else if (set.isNotPianoOnly()) {
            for (int s = 0; s < segCount; ++s) {
                const int a = segA(s), b = segB(s);
                for (int k = 0; k < instrCount; ++k) {
                    for (int p = 0; p < pitchCount; ++p) {
                        OnsetSegEntry& e = states[size_t(k)][size_t(p)][size_t(s)];
                        if (e.state != 0)
                            continue;
                        // An onset goes only if its background sum does not exceed that of a
                        // neighbouring pitch and there is a second reason: an onset at that
                        // neighbour, a weak onset sum of its own, or a set with singing. States
                        // change during the pass, so below and above already see what was silenced
                        // before, and the loop order influences the result.
                        const bool weak = onsetSum(layer, k, p, a, sp, b) < 3.4f;
                        const bool below = p >= 1 && out.combinedSegmentState(pool0, p - 1, s).state == 0;
                        const bool above =
                            p < pitchCount - 1 && out.combinedSegmentState(pool0, p + 1, s).state == 0;
                        const float e0 = helpValues->backgrSum(p, a, b, sp);
                        const float eBelow = helpValues->backgrSum(p - 1, a, b, sp);
                        const float eAbove = helpValues->backgrSum(p + 1, a, b, sp);
                        if ((e0 <= eBelow && (below || weak || set.withSinging))
                            || (e0 <= eAbove && (above || weak || set.withSinging)))
                            e.state = 2;
                    }
                }
            }
        }
    }

    // Continuations.
    for (int k = 0; k < instrCount; ++k) {
        for (int p = 0; p < pitchCount; ++p) {
            auto& row = states[size_t(k)][size_t(p)];
            // A note stays open from its onset while each further segment reaches a mean of 0.35
            // per sample; a segment of 100 samples needs a sum of about 35. After one segment
            // below that, only a new onset reopens it. An onset silenced above counts as no onset
            // here, so it can turn into the continuation of an earlier note.
            bool open = false;
            for (int s = 0; s < segCount; ++s) {
                if (row[size_t(s)].state == 0) {
                    open = true;
                } else if (open) {
                    if (onSum(layer, k, p, segA(s), sp, segB(s)) >= 0.35f * float(segB(s) - segA(s)))
                        row[size_t(s)].state = 1;
                    else
                        open = false;
                }
            }
        }
    }

    // Connection over all instruments.
    if (!pop && params.assignInstr) {
        // A held note whose strength is spread over several instruments can fail the test above in
        // each of them. Here the sum over all instruments decides how far it reaches, and a single
        // instrument then receives the whole stretch.
        for (int p = 0; p < pitchCount; ++p) {
            for (int n = 0; n < segCount; ++n) {
                if (out.combinedSegmentState(pool0, p, n).state != 0)
                    continue;
                int k = n;
                // Extends k to the last segment before the next onset of this pitch in any
                // instrument, or before the total falls under the threshold.
                for (int m = n + 1; m < segCount; ++m) {
                    if (out.combinedSegmentState(pool0, p, m).state == 0)
                        break;
                    if (onSum(layer, instrCount, p, segA(m), sp, segB(m)) < 0.35f * float(segB(m) - segA(m)))
                        break;
                    k = m;
                }
                if (k == n)
                    continue;
                // Only instruments with an onset in segment n compete, judged by their sum over
                // the whole stretch n to k. Starting at -1 lets a candidate with sum 0 win too.
                int best = -1;
                float bestSum = -1.0f;
                for (int slot = 0; slot < instrCount; ++slot) {
                    if (states[size_t(slot)][size_t(p)][size_t(n)].state != 0)
                        continue;
                    const float sum = onSum(layer, slot, p, segA(n), sp, segB(k));
                    if (sum > bestSum) {
                        bestSum = sum;
                        best = slot;
                    }
                }
                if (best >= 0) {
                    for (int m = n + 1; m <= k; ++m)
                        states[size_t(best)][size_t(p)][size_t(m)].state = 1;
                }
                // Segments n + 1 to k hold no onset of this pitch, so the search can resume after
                // them.
                n = k;
            }
        }
    }

    // Merging of segments that only continue what the segment before holds.
    {
        // True if segment s adds nothing to j: after an onset it must be a continuation, otherwise
        // the state must be the same. An onset in s always prevents it. For a note with states 0,
        // 1, 1, 2 the first three fit together and the fourth starts anew.
        auto absorbs = [&](int j, int s) {
            for (int k = 0; k < instrCount; ++k) {
                for (int p = 0; p < pitchCount; ++p) {
                    const auto& row = states[size_t(k)][size_t(p)];
                    const int sj = row[size_t(j)].state;
                    const int ss = row[size_t(s)].state;
                    if (sj != 0 ? ss != sj : ss != 1)
                        return false;
                }
            }
            return true;
        };
        std::vector<int> kept;
        int j = 0;
        while (j < segCount) {
            kept.push_back(j);
            int s = j + 1;
            while (s < segCount && absorbs(j, s))
                ++s;
            j = s;
        }
        if (int(kept.size()) != segCount) {
            std::vector<std::int32_t> starts;
            starts.reserve(kept.size() + 1);
            for (int i : kept)
                starts.push_back(segStart[size_t(i)]);
            starts.push_back(segStart.back());
            segStart.swap(starts);
            for (auto& row : states) {
                for (auto& entries : row) {
                    // Copying in place works because kept[i] is never smaller than i, so no entry
                    // is overwritten before it is read. The merged segment takes the state of its
                    // first part, which keeps an onset an onset.
                    for (size_t i = 0; i < kept.size(); ++i)
                        entries[i] = entries[size_t(kept[i])];
                    entries.resize(kept.size());
                }
            }
            segCount = int(kept.size());
            out.segCount = segCount;
        }
    }

    // Values: the strength of every note per segment.
    if (params.m_bCalcIntens) {
        // Has to follow the merging, which copies only the first entry of each group and would
        // lose the sums of the others. Each sample adds the larger of its two activations times
        // the root of the background: 0.5 with background 4 adds 1.
        for (int k = 0; k < instrCount; ++k) {
            for (int p = 0; p < pitchCount; ++p) {
                auto& row = states[size_t(k)][size_t(p)];
                for (int s = 0; s < segCount; ++s) {
                    OnsetSegEntry& e = row[size_t(s)];
                    if (e.state == 2)
                        continue;
                    for (int t = segA(s); t < segB(s); ++t) {
                        const double act = std::max(onSum(layer, k, p, t, sp, -1), onsetSum(layer, k, p, t, sp, -1));
                        // Running sums of float may leave a tiny negative difference.
                        const double backgr = std::max(0.0f, helpValues->backgrSum(p, t, -1, sp));
                        e.value = float(double(e.value) + act * std::sqrt(backgr));
                    }
                }
            }
        }
    }

    // Accidentals per key and pitch class.
    out.accidentals.assign(13, std::vector<std::vector<std::int8_t>>(12, std::vector<std::int8_t>(size_t(segCount), 1)));
    // Per segment, the strength of each pitch class over all octaves and instruments. It is the
    // evidence from which the accidentals are decided.
    std::vector<std::vector<double>> chroma(size_t(segCount), std::vector<double>(12, 0.0));
    for (int s = 0; s < segCount; ++s) {
        for (int p = 0; p < pitchCount; ++p) {
            const double v = std::max(onsetSum(0, instrCount, p, segA(s), sp, segB(s)),
                                      onSum(0, instrCount, p, segA(s), sp, segB(s)));
            chroma[size_t(s)][size_t(onsetSegments_pitchClass(p + minPitch))] += v;
        }
    }
    std::vector<double> v(12);
    for (int s = 0; s < segCount; ++s) {
        for (int c = 0; c < 12; ++c) {
            for (int k = -6; k <= 6; ++k) {
                v = chroma[size_t(s)];
                double confidence = 0.0;
                int r = AlterRecog::recogAlter(k, c, v, &confidence);
                int lo = s, hi = s;
                // While the decision is not confident enough, chroma of more segments is added,
                // first all later ones, then the earlier ones backwards. For s = 3 of 6 segments
                // the order is 4, 5, 2, 1, 0. When none are left, the last result counts despite
                // low confidence.
                while (r != 0 && confidence <= 7.0) {
                    int w;
                    if (hi < segCount - 1)
                        w = ++hi;
                    else if (lo > 0)
                        w = --lo;
                    else
                        break;
                    for (int i = 0; i < 12; ++i)
                        v[size_t(i)] += chroma[size_t(w)][size_t(i)];
                    r = AlterRecog::recogAlter(k, c, v, &confidence);
                }
                // Keys -6 to 6 are stored at index 0 to 12. A result of 0 leaves the preset 1 in
                // place.
                if (r != 0)
                    out.accidentals[size_t(k + 6)][size_t(c)][size_t(s)] = std::int8_t(r);
            }
        }
    }
    const std::vector<int>& activePool = instrIndicesOfGroup(pop ? 1 : 0);
    std::vector<std::vector<std::uint8_t>> pcActive(12, std::vector<std::uint8_t>(size_t(segCount), 0));
    std::vector<std::vector<std::uint8_t>> pcGap(12, std::vector<std::uint8_t>(size_t(segCount), 0));
    for (int s = 0; s < segCount; ++s) {
        for (int p = 0; p < pitchCount; ++p) {
            if (out.combinedSegmentState(activePool, p, s).state != 2)
                pcActive[size_t(onsetSegments_pitchClass(p + minPitch))][size_t(s)] = 1;
        }
    }
    // e is the end of the last segment in which the pitch class sounded. A silent segment counts
    // as a gap once it ends at least 40 samples later: after e = 200, a segment ending at 230 does
    // not, one ending at 260 does. Before the first note the silence is measured from sample 0.
    for (int c = 0; c < 12; ++c) {
        int e = 0;
        for (int s = 0; s < segCount; ++s) {
            if (pcActive[size_t(c)][size_t(s)]) {
                e = segB(s);
                continue;
            }
            if (segB(s) >= e + 40)
                pcGap[size_t(c)][size_t(s)] = 1;
        }
    }
    // Gives each run of a pitch class one accidental, so that it does not flip between nearby
    // notes. Sounding segments vote with their own value: 1, -1, -1 sums to -1 and makes the whole
    // run -1, a tie gives 1. Short silences inside the run are overwritten as well, while segments
    // outside any run keep their value.
    for (int key = 0; key < 13; ++key) {
        for (int c = 0; c < 12; ++c) {
            auto& acc = out.accidentals[size_t(key)][size_t(c)];
            int runStart = -1;
            int sum = 0;
            auto close = [&](int lastSeg) {
                const std::int8_t value = sum >= 0 ? 1 : -1;
                for (int t = runStart; t <= lastSeg; ++t)
                    acc[size_t(t)] = value;
                runStart = -1;
            };
            for (int s = 0; s < segCount; ++s) {
                if (runStart >= 0 && pcGap[size_t(c)][size_t(s)])
                    close(s - 1);
                if (!pcActive[size_t(c)][size_t(s)])
                    continue;
                if (runStart < 0) {
                    runStart = s;
                    sum = 0;
                }
                sum += acc[size_t(s)];
            }
            if (runStart >= 0)
                close(segCount - 1);
        }
    }
    return true;
}
