/*
 * Chooses, segment by segment, which sounding pitches each voice of a chain takes, as the stages
 * of a best-path search. prepare() fills the pitch-by-segment tables and the bonuses that the
 * const methods share, so it has to succeed first. enumerate() lists the possible assignments of
 * one segment; evaluate() scores them against the previous segment, which must already be
 * evaluated, and records the best predecessor. Throughout, state 0 is an onset, 1 a tone sounding
 * on and 2 silence or rest, and pitches in the tables and lists are offsets from basePitch.
 */
#include "neural/ClusterCtx.h"

#include "analysis/CInterLinExt.h"
#include "analysis/ParallelFor.h"
#include "analysis/ToneRecog.h"
#include "neural/RecogParams.h"
#include "neural/VoiceGroups.h"
#include "recog/OnsetValues2.h"
#include "recog/RecogInstrPool.h"
#include "tools/CUniScale.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

// Leaves the empty rest list in place as id 0, which enumerate() writes for a resting voice
// without looking it up.
void ClusterLists::clear()
{
    start.clear();
    length.clear();
    state.clear();
    pitches.clear();
    add({}, 2);
}

// Appends the list to the shared pitch array and returns its id. The start offset must be taken
// before the pitches are inserted, or it would point past the list.
int ClusterLists::add(const std::vector<int>& list, int listState)
{
    start.push_back(std::int32_t(pitches.size()));
    length.push_back(std::int32_t(list.size()));
    state.push_back(listState);
    pitches.insert(pitches.end(), list.begin(), list.end());
    return count() - 1;
}

// Returns false, with all members untouched, when the group has no instruments. The chain must not
// be empty and runs from the lowest voice to the highest: its front gives the bottom of the pitch
// range, its back the top, and later code treats the last position as the top voice. The tables
// are built last because they need the range, the tick limits and the value scale set here.
bool ClusterCtx::prepare(const ToneRecog& toneRecog, int pool, const OnsetSegmentData& data,
                         const RecogParams& params, const QVector<EnsRecogValues>& voices,
                         const VoiceGroups& groups, int group, const std::vector<int>& chainVoices,
                         const std::vector<ToneSeg>* melody, const std::vector<ToneSeg>* delivered)
{
    const std::vector<int>& instruments = groups.instruments[size_t(group)];
    if (instruments.empty())
        return false;
    chain = chainVoices;
    voiceCount = int(chain.size());
    const int n = voiceCount;
    segCount = data.segCount;
    bounds = data.segStart;
    t03 = toneRecog.tickL(0.3);
    // Chains of five or more voices get no extension; 0 switches that step off in
    // buildSegmentTables().
    tExt = n < 5 ? toneRecog.tickL(0.2) : 0;
    limitTop = limitBottom = pool == 1;
    topFloor = 60;
    bottomCeiling = 52;
    const double detail = params.sharpness / 40.0;
    // Both curves rise from 10 to 200 with the sharpness, the one for hard onsets earlier. At
    // sharpness 20, detail is 0.5, so a hard onset already earns 200 while a soft one still earns
    // 10.
    CInterLinExt a, b;
    a.init({0.0, 0.25, 0.5, 0.75, 1.0}, {10.0, 10.0, 10.0, 200.0, 200.0});
    b.init({0.0, 0.25, 0.5, 0.75, 1.0}, {10.0, 10.0, 200.0, 200.0, 200.0});
    restValue = 1.0;
    valueTop = params.valueScaleMax > 2.0 ? params.valueScaleMax : 2.0;
    topBonus = params.topPitchBonus;
    bottomBonus = params.bottomPitchBonus;
    nearestBonus = 1.0;
    onsetBonusSoft = a.getValue(detail);
    onsetBonusHard = b.getValue(detail);
    stepBonusAfterExtension = params.stepBonus / 5.0;
    stepBonusFull = params.stepBonus;

    basePitch = groups.effMinPitch[size_t(chain.front())];
    pitchCount = std::max(0, groups.effMaxPitch[size_t(chain.back())] - basePitch + 1);
    rowOffset = basePitch - toneRecog.minPitch();

    effMin.resize(size_t(n));
    effMax.resize(size_t(n));
    chordsMaxTones.resize(size_t(n));
    chordsMaxInterval.resize(size_t(n));
    chordAllowed.resize(size_t(n));
    chordMinDur.resize(size_t(n));
    anyMinDur = false;
    for (int k = 0; k < n; ++k) {
        const int v = chain[size_t(k)];
        const EnsRecogValues& vv = voices[v];
        effMin[size_t(k)] = groups.effMinPitch[size_t(v)];
        effMax[size_t(k)] = groups.effMaxPitch[size_t(v)];
        chordsMaxTones[size_t(k)] = vv.chordsMaxTones;
        chordsMaxInterval[size_t(k)] = vv.chordsMaxInterval;
        chordAllowed[size_t(k)] = vv.chords;
        // 0 means no minimum duration; evaluate() skips its chord length check for such a voice.
        chordMinDur[size_t(k)] = vv.chords && vv.chordsOnlyLongDur ? vv.chordsOnlyDurMin : 0;
        anyMinDur = anyMinDur || chordMinDur[size_t(k)] != 0;
    }

    // The voice whose own mean pitch lies nearest to each pitch.
    nearestVoice.assign(size_t(pitchCount), 0);
    for (int p = 0; p < pitchCount; ++p) {
        int best = 0;
        double bestD = 0.0;
        for (int l = 0; l < n; ++l) {
            const EnsRecogValues& vv = voices[chain[size_t(l)]];
            const double d = std::abs(basePitch + p - (vv.minPitch + vv.maxPitch) / 2.0);
            // On equal distance the later voice wins, except that voice 0 yields only to the last
            // one. With three voices of mean pitch 50, 60 and 70, pitch 55 stays with voice 0,
            // while pitch 65 goes to voice 2. With two voices at 50 and 60, pitch 55 goes to voice
            // 1.
            if (l == 0 || d < bestD || (d == bestD && !(best == 0 && l != n - 1))) {
                best = l;
                bestD = d;
            }
        }
        nearestVoice[size_t(p)] = best;
    }
    buildSegmentTables(pool, data, instruments, melody, delivered);
    return true;
}

// The steps build on each other. Explained onsets are dropped while the values are still raw,
// since their comparison uses raw strengths; scaling follows once the melody has removed its
// cells, so blocked pitches do not stretch the scale. Valued cells are marked before tones are
// extended, which keeps the added segments unvalued, and onset indices come after the extension so
// that added segments inherit the onset of their tone.
void ClusterCtx::buildSegmentTables(int pool, const OnsetSegmentData& data, const std::vector<int>& instruments,
                                    const std::vector<ToneSeg>* melody, const std::vector<ToneSeg>* delivered)
{
    const int S = segCount;
    const int P = pitchCount;
    const size_t size = size_t(P) * size_t(S);
    segState.assign(size, SegState());
    hardOnset.assign(size, 0);
    valued.assign(size, 0);
    extended.assign(size, 0);
    onsetIndex.assign(size, -1);
    const int dataRows = data.states.empty() ? 0 : int(data.states.front().size());
    for (int p = 0; p < P; ++p) {
        const int row = rowOffset + p;
        // Pitches without a row in the segment data keep the default state and are never offered
        // to a voice.
        if (row < 0 || row >= dataRows)
            continue;
        for (int j = 0; j < S; ++j) {
            const OnsetSegEntry e = data.combinedSegmentState(instruments, row, j);
            segState[idx(p, j)] = {e.state, e.value};
        }
    }
    dropExplainedOnsets(data, delivered);

    // The melody blocks every chain pitch at or above its lowest pitch.
    melodyMax.assign(size_t(S), INT_MIN);
    melodyMin.assign(size_t(S), INT_MAX);
    melodyCount.assign(size_t(S), 0);
    if (melody) {
        for (const ToneSeg& tone : *melody) {
            const int q = tone.pitch - basePitch;
            int j = int(std::lower_bound(bounds.begin(), bounds.begin() + S, tone.beginTick) - bounds.begin());
            // A melody tone counts in each segment that starts within it, from its begin up to but
            // excluding its end. q may lie outside the chain's range, even below 0, hence the
            // clamp when cells are cleared.
            for (; j < S && bounds[size_t(j)] < tone.endTick; ++j) {
                melodyMax[size_t(j)] = std::max(melodyMax[size_t(j)], q);
                melodyMin[size_t(j)] = std::min(melodyMin[size_t(j)], q);
                ++melodyCount[size_t(j)];
            }
        }
        for (int j = 0; j < S; ++j)
            if (melodyCount[size_t(j)] > 0)
                for (int p = std::max(0, melodyMin[size_t(j)]); p < P; ++p)
                    segState[idx(p, j)] = SegState();
        // Blocking can cut the head off a tone and leave its continuation. Going upwards in j,
        // each clearing makes the next continuation headless too, so the whole remainder
        // disappears. A tone already sounding in segment 0 is kept.
        for (int p = 0; p < P; ++p)
            for (int j = 1; j < S; ++j)
                if (segState[idx(p, j)].state == 1 && segState[idx(p, j - 1)].state == 2)
                    segState[idx(p, j)] = SegState();
    }

    // Hard onsets: an instrument with struck onsets begins a tone here.
    for (int i : instruments) {
        if (!instrHasStruckOnset(pool, i) || i < 0 || i >= int(data.states.size()))
            continue;
        const auto& rows = data.states[size_t(i)];
        for (int p = 0; p < P; ++p) {
            const int row = rowOffset + p;
            if (row < 0 || row >= int(rows.size()))
                continue;
            // This reads the instrument's own rows, so cells cleared above may be marked as well.
            // That has no effect, because the mark is consulted only for pitches in a candidate's
            // lists, and those come from sounding cells.
            for (int j = 0; j < S; ++j)
                if (rows[size_t(row)][size_t(j)].state == 0)
                    hardOnset[idx(p, j)] = 1;
        }
    }

    // Value scale per segment: restValue .. valueTop over the sounding values.
    for (int j = 0; j < S; ++j) {
        double lo = 0.0, hi = 0.0;
        bool any = false;
        for (int p = 0; p < P; ++p) {
            const SegState& s = segState[idx(p, j)];
            if (s.state == 2)
                continue;
            lo = any ? std::min(lo, double(s.value)) : double(s.value);
            hi = any ? std::max(hi, double(s.value)) : double(s.value);
            any = true;
        }
        if (!any)
            continue;
        hi = std::max(hi, 0.0);
        // Equal values would give a scale of zero width. With hi one above lo, they all land on
        // the lower end, restValue.
        if (hi == lo)
            hi = lo + 1.0;
        CUniScale scale;
        scale.init(lo, hi, restValue, valueTop);
        for (int p = 0; p < P; ++p) {
            SegState& s = segState[idx(p, j)];
            if (s.state != 2)
                s.value = float(scale.getY(s.value, false));
        }
    }

    // Valued: onset segments and the segments of a tone more than 0.3 s before its end.
    for (int p = 0; p < P; ++p) {
        for (int j = 0; j < S; ++j) {
            if (segState[idx(p, j)].state != 0)
                continue;
            valued[idx(p, j)] = 1;
            int e = j + 1;
            // e becomes the first segment after the tone and may equal S, so bounds needs an entry
            // for the end of the last segment. For a tone with segments starting at 0, 0.2 and 0.4
            // s and ending at 0.6 s, the second has 0.4 s left and is valued, the third has 0.2 s
            // left and is not.
            while (e < S && segState[idx(p, e)].state == 1)
                ++e;
            for (int m = j + 1; m < e; ++m)
                if (bounds[size_t(e)] - bounds[size_t(m)] > t03)
                    valued[idx(p, m)] = 1;
        }
    }

    // Extension of one-segment tones by up to tExt.
    if (tExt > 0) {
        for (int p = 0; p < P; ++p) {
            int j = 0;
            while (j < S) {
                // Only an onset directly followed by silence qualifies; at the last segment there
                // is nothing to extend into.
                if (segState[idx(p, j)].state != 0 || j + 1 >= S || segState[idx(p, j + 1)].state != 2) {
                    ++j;
                    continue;
                }
                int m = j + 1;
                int added = 0;
                // At least one silent segment is added, and the one that reaches tExt is taken
                // whole: with tExt at 0.2 s and silent segments of 0.15 s, two are added. The run
                // stops early at the end of the data or before the next sounding cell of the
                // pitch.
                while (true) {
                    segState[idx(p, m)].state = 1;
                    extended[idx(p, m)] = 1;
                    added += bounds[size_t(m + 1)] - bounds[size_t(m)];
                    if (added >= tExt || m + 1 >= S || segState[idx(p, m + 1)].state != 2)
                        break;
                    ++m;
                }
                j = m + 1;
            }
        }
    }

    // Each cell takes the segment of the latest onset at its pitch, or -1 if there was none. The
    // index is carried through silent cells too, so it is meaningful only where the pitch sounds.
    for (int p = 0; p < P; ++p)
        for (int j = 0; j < S; ++j)
            onsetIndex[idx(p, j)] = segState[idx(p, j)].state == 0 ? j : (j > 0 ? onsetIndex[idx(p, j - 1)] : -1);

    // Startable pitches of every segment.
    lowestStart.assign(size_t(S), -1);
    highestStart.assign(size_t(S), -1);
    // Pitches are visited upwards, so the last match is the highest and the first match the
    // lowest. With the limits on, only pitches from topFloor up or from bottomCeiling down
    // qualify. -1 matches no pitch, so ownTerms() then gives no bonus.
    for (int j = 0; j < S; ++j) {
        for (int p = 0; p < P; ++p) {
            if (segState[idx(p, j)].state == 2 || !valued[idx(p, j)] || extended[idx(p, j)])
                continue;
            if (!limitTop || basePitch + p >= topFloor)
                highestStart[size_t(j)] = p;
            if (lowestStart[size_t(j)] < 0 && (!limitBottom || basePitch + p <= bottomCeiling))
                lowestStart[size_t(j)] = p;
        }
    }
}

// The onset values of the networks answer where a tone of a pitch begins,
// not whether the sound at that pitch is a tone of its own: the overtones of
// a tone (12, 19 and 24 semitones above it) begin with it and are often
// reported as onsets, and a pitch may begin in two instruments at once when
// the networks cannot tell which one plays it. Every onset scores in the
// path search, so such an onset would become a tone of a free voice or the
// top of a chord. Taken out here, with the segments of its tone that follow:
// - an onset whose value is at most overtoneShare of the value of an onset
//   (in any instrument) 12 or 19 semitones below it in the same segment, or
//   at most overtoneShareFar of one 24 semitones below it:
//   the analysis finds no strength of its own there, so the sound is the
//   lower tone's overtone (a lower onset of value 0, as in segment data
//   computed without strengths, explains nothing);
// - an onset of a pitch that a voice of another chain, recognised before,
//   already delivers as a tone beginning in the same segment.
void ClusterCtx::dropExplainedOnsets(const OnsetSegmentData& data, const std::vector<ToneSeg>* delivered)
{
    static constexpr int overtoneSteps[] = {12, 19, 24};
    const int S = segCount;
    const int P = pitchCount;
    const int slotCount = int(data.states.size());
    const int dataRows = slotCount == 0 ? 0 : int(data.states.front().size());
    std::vector<int> allSlots(static_cast<size_t>(slotCount));
    for (int i = 0; i < slotCount; ++i)
        allSlots[size_t(i)] = i;
    // The segments in which each chain pitch is already delivered.
    std::vector<char> taken(size_t(P) * size_t(S), 0);
    if (delivered) {
        for (const ToneSeg& tone : *delivered) {
            const int p = tone.pitch - basePitch;
            if (p < 0 || p >= P)
                continue;
            const auto at = std::lower_bound(bounds.begin(), bounds.begin() + S, tone.beginTick);
            // Only a tone that begins exactly on a segment boundary marks a cell; one beginning
            // between boundaries removes nothing.
            if (at != bounds.begin() + S && *at == tone.beginTick)
                taken[idx(p, int(at - bounds.begin()))] = 1;
        }
    }
    for (int p = 0; p < P; ++p) {
        const int row = rowOffset + p;
        if (row < 0 || row >= dataRows)
            continue;
        for (int j = 0; j < S; ++j) {
            const SegState& s = segState[idx(p, j)];
            if (s.state != 0)
                continue;
            bool explained = taken[idx(p, j)] != 0;
            for (int d : overtoneSteps) {
                const int below = row - d;
                // The steps ascend, so once one falls below the first row, the remaining ones do
                // as well.
                if (explained || below < 0)
                    break;
                // The lower tone is looked up in the segment data over all instruments, not in
                // segState. It may therefore belong to another group or lie below basePitch, and
                // an onset cleared earlier in this loop still explains its overtones. An onset at
                // pitch 72 is compared with 60, 53 and 48.
                const OnsetSegEntry e = data.combinedSegmentState(allSlots, below, j);
                const double share = d < 24 ? overtoneShare : overtoneShareFar;
                explained = e.state == 0 && e.value > 0.0f && double(s.value) <= share * double(e.value);
            }
            if (!explained)
                continue;
            segState[idx(p, j)] = SegState();
            for (int m = j + 1; m < S && segState[idx(p, m)].state == 1; ++m)
                segState[idx(p, m)] = SegState();
        }
    }
}

// Walks through all assignments of the sounding pitches to the voices, like an odometer, and
// stores the acceptable ones as one list id per voice. index holds each voice's main pitch as a
// position in active, -1 for a rest; floor holds the highest position used by the voices below, so
// voices never cross or share a pitch. The first assignment, all voices resting, is always
// accepted, so a segment has at least one candidate.
void ClusterCtx::enumerate(int j, ClusterSegment& out) const
{
    const int n = voiceCount;
    out.voiceCount = n;
    out.count = 0;
    out.lists.resize(size_t(n));
    for (ClusterLists& l : out.lists)
        l.clear();
    out.ids.clear();
    out.score.clear();
    out.pred.clear();

    std::vector<int> active;
    for (int p = 0; p < pitchCount; ++p)
        if (segState[idx(p, j)].state != 2)
            active.push_back(p);
    const int m = int(active.size());
    int tones = 1;
    int interval = 0;
    if (chordAllowed[size_t(n - 1)]) {
        tones = chordsMaxTones[size_t(n - 1)];
        interval = chordsMaxInterval[size_t(n - 1)];
    }
    const int melCount = melodyCount[size_t(j)];

    // List ids per position by (main index, chord flag, floor); -1 not built
    // yet, -2 a chord of fewer than two pitches.
    const size_t keys = size_t(1 + m + m * (m + 1));
    // Key 0 is unused, 1 to m are single pitches, and the rest are chords by main index and floor.
    // With m = 3 there are 16 keys, and a chord on index 2 above floor 0 gets 1 + 3 + 2 * 4 + 0 +
    // 1 = 13. Each list is thus built once per voice and segment.
    std::vector<std::vector<int>> interned(size_t(n), std::vector<int>(keys, -1));
    std::vector<int> index(size_t(n), -1), floor(size_t(n), -1);
    std::vector<char> chord(size_t(n), 0);
    std::vector<int> list;
    std::vector<std::uint16_t> ids(static_cast<size_t>(n));

    while (true) {
        bool valid = true;
        for (int k = 0; k < n && valid; ++k) {
            if (index[size_t(k)] < 0)
                continue;
            const int pitch = basePitch + active[size_t(index[size_t(k)])];
            valid = pitch >= effMin[size_t(k)] && pitch <= effMax[size_t(k)];
        }
        const int topIndex = index[size_t(n - 1)];
        bool accepted = valid;
        // While the melody sounds, the top voice may only join it as part of a chord: there must
        // be room for another tone, and the distance from the highest melody pitch must fit the
        // interval. A top voice without chords has tones = 1 and so can only rest here.
        if (melCount > 0 && topIndex >= 0)
            accepted = melCount < tones && valid && melodyMax[size_t(j)] - active[size_t(topIndex)] <= interval;
        if (accepted) {
            bool dropped = false;
            for (int k = 0; k < n && !dropped; ++k) {
                const int mi = index[size_t(k)];
                if (mi < 0) {
                    ids[size_t(k)] = 0;
                    continue;
                }
                const size_t key = chord[size_t(k)] ? size_t(1 + m + mi * (m + 1) + floor[size_t(k)] + 1)
                                                    : size_t(1 + mi);
                int& id = interned[size_t(k)][key];
                if (id == -1) {
                    const int main = active[size_t(mi)];
                    list.assign(1, main);
                    if (chord[size_t(k)]) {
                        const bool top = k == n - 1;
                        const int ref = top && melCount > 0 ? melodyMax[size_t(j)] : main;
                        const int maxTones = chordsMaxTones[size_t(k)] - (top ? melCount : 0);
                        // Fills the chord downwards from its main pitch, stopping above the lower
                        // voice's main pitch or at the first limit reached. Melody tones use up
                        // places of the top voice: with a maximum of 3 and one melody tone, its
                        // list holds at most 2 pitches. A pitch whose tone began in another
                        // segment is skipped without ending the search, so chord tones share their
                        // onset.
                        for (int ii = mi - 1; ii > floor[size_t(k)]; --ii) {
                            const int cand = active[size_t(ii)];
                            if (ref - cand > chordsMaxInterval[size_t(k)] || basePitch + cand < effMin[size_t(k)] ||
                                int(list.size()) >= maxTones)
                                break;
                            if (onsetIndex[idx(cand, j)] == onsetIndex[idx(main, j)])
                                list.push_back(cand);
                        }
                    }
                    // A chord that found no second pitch equals the single-pitch assignment
                    // already visited, so it is rejected rather than stored twice.
                    id = chord[size_t(k)] && list.size() < 2
                             ? -2
                             : out.lists[size_t(k)].add(list, segState[idx(main, j)].state);
                }
                if (id == -2)
                    dropped = true;
                else
                    ids[size_t(k)] = std::uint16_t(id);
            }
            if (!dropped) {
                out.ids.insert(out.ids.end(), ids.begin(), ids.end());
                ++out.count;
            }
        }

        // Advance: the highest position that can, the positions above it rest.
        int k = n - 1;
        // Each position goes from rest to its lowest free pitch, then to the chord on that pitch
        // if allowed, then to the next pitch. Two voices without chords over two pitches give
        // (rest, rest), (rest, 0), (rest, 1), (0, rest), (0, 1), (1, rest). A position with no
        // pitch left above its floor passes the step down.
        for (; k >= 0; --k) {
            const int i = index[size_t(k)];
            if (i >= 0 && !chord[size_t(k)] && chordAllowed[size_t(k)]) {
                chord[size_t(k)] = 1;
                break;
            }
            if (i + 1 < m && floor[size_t(k)] + 1 < m) {
                index[size_t(k)] = i < 0 ? floor[size_t(k)] + 1 : i + 1;
                chord[size_t(k)] = 0;
                break;
            }
        }
        if (k < 0)
            break;
        // Floors are recomputed from the changed position upwards, each from its lower neighbour;
        // a resting neighbour passes its own floor on.
        for (int l = k + 1; l < n; ++l) {
            index[size_t(l)] = -1;
            chord[size_t(l)] = 0;
            floor[size_t(l)] = std::max(floor[size_t(l - 1)], index[size_t(l - 1)]);
        }
    }
    // A score of -1 marks a candidate that no path reaches, until evaluate() fills it in.
    out.score.assign(size_t(out.count), -1.0);
    out.pred.assign(size_t(out.count), -1);
}

// Sums what a candidate earns in segment t without regard to its predecessor. Extended cells earn
// nothing and are skipped before their unscaled value is read; unvalued cells earn the flat
// restValue. A pitch that is both the highest and the lowest start gets the top bonus only.
double ClusterCtx::ownTerms(int t, const int* const* lists, const int* lengths, const int* states) const
{
    double total = 0.0;
    int soft = 0;
    int hard = 0;
    for (int k = 0; k < voiceCount; ++k) {
        if (states[k] == 2)
            continue;
        for (int i = 0; i < lengths[k]; ++i) {
            const int p = lists[k][i];
            if (extended[idx(p, t)])
                continue;
            if (!valued[idx(p, t)]) {
                total += restValue;
                continue;
            }
            total += segState[idx(p, t)].value;
            if (p == highestStart[size_t(t)])
                total += topBonus;
            else if (p == lowestStart[size_t(t)])
                total += bottomBonus;
            if (nearestVoice[size_t(p)] == k)
                total += nearestBonus;
            if (states[k] == 0) {
                if (!hardOnset[idx(p, t)]) {
                    // The counters run across all voices, so each further onset of a kind earns
                    // less: with a bonus of 10, three soft onsets give 10 + 5 + 3.33.
                    ++soft;
                    total += onsetBonusSoft / soft;
                } else {
                    ++hard;
                    total += onsetBonusHard / hard;
                }
            }
        }
    }
    return total;
}

// Rewards small steps between the lists a voice has in segments t - 1 and t, so t must be at least
// 1. The weight is reduced when the previous list consists only of extended cells. A held pitch
// that is still valued has distance 0 and earns the full weight again.
double ClusterCtx::stepTerm(int t, const int* s, int sLength, int sState, const int* q, int qLength,
                            int qState) const
{
    if (sState == 2 || qState == 2 || qLength == 0)
        return 0.0;
    bool fresh = false;
    for (int i = 0; i < qLength; ++i)
        fresh = fresh || !extended[idx(q[i], t - 1)];
    const double w = fresh ? stepBonusFull : stepBonusAfterExtension;
    double sum = 0.0;
    for (int i = 0; i < sLength; ++i) {
        const int p = s[i];
        if (extended[idx(p, t)] || !valued[idx(p, t)])
            continue;
        int D = INT_MAX;
        for (int l = 0; l < qLength; ++l)
            D = std::min(D, std::abs(p - q[l]));
        // The reward falls with the square of the distance to the nearest previous pitch: 3
        // semitones give 1 - 9/49, about 0.82 of the weight, and 7 or more give nothing.
        const double x = D / 7.0;
        sum += std::max(0.0, 1.0 - x * x) * w;
    }
    return sum;
}

// Applies the same terms as evaluate() to one given pair of states, but without its refusals: a
// forbidden transition still gets a score here. prev is not read at t = 0.
double ClusterCtx::scoreState(int t, const VoiceState& s, const VoiceState& prev) const
{
    const int n = voiceCount;
    std::vector<const int*> lists(static_cast<size_t>(n));
    std::vector<int> lengths(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        lists[size_t(k)] = s.pitches[size_t(k)].data();
        lengths[size_t(k)] = int(s.pitches[size_t(k)].size());
    }
    double total = ownTerms(t, lists.data(), lengths.data(), s.states.data());
    if (t == 0)
        return total;
    for (int k = 0; k < n; ++k) {
        const std::vector<int>& q = prev.pitches[size_t(k)];
        total += stepTerm(t, lists[size_t(k)], lengths[size_t(k)], s.states[size_t(k)], q.data(), int(q.size()),
                          prev.states[size_t(k)]);
    }
    return total;
}

// Copies the pitches out, so the result stays valid after the segment is cleared or enumerated
// again.
VoiceState ClusterCtx::stateOf(const ClusterSegment& seg, int candidate) const
{
    VoiceState s;
    s.pitches.resize(size_t(seg.voiceCount));
    s.states.resize(size_t(seg.voiceCount));
    for (int k = 0; k < seg.voiceCount; ++k) {
        const ClusterLists& l = seg.lists[size_t(k)];
        const int id = seg.listId(candidate, k);
        s.pitches[size_t(k)].assign(l.list(id), l.list(id) + l.length[size_t(id)]);
        s.states[size_t(k)] = l.state[size_t(id)];
    }
    return s;
}

// Finds the best predecessor for each candidate of cur. The step terms depend on one voice's pair
// of lists only, so they are tabulated first and each pair of candidates merely adds up n entries.
// prev is needed from t = 1 on, with its scores filled in. Negative numbers mean refused or
// unreachable, so valid terms and sums must not be negative.
void ClusterCtx::evaluate(int t, ClusterSegment& cur, const ClusterSegment* prev,
                          const std::vector<std::vector<int>>& durTable, bool serial) const
{
    const int n = voiceCount;
    // Step terms per position for every pair of lists; -1 where the pair is
    // refused (a sounding-on tone that changes, or the end of a short chord).
    std::vector<std::vector<double>> steps(static_cast<size_t>(n));
    const int durRows = int(durTable.size());
    if (t > 0) {
        for (int k = 0; k < n; ++k) {
            const ClusterLists& sl = cur.lists[size_t(k)];
            const ClusterLists& ql = prev->lists[size_t(k)];
            std::vector<double>& table = steps[size_t(k)];
            table.assign(size_t(sl.count()) * size_t(ql.count()), 0.0);
            for (int a = 0; a < sl.count(); ++a) {
                const int* s = sl.list(a);
                const int sLen = sl.length[size_t(a)];
                const int sState = sl.state[size_t(a)];
                for (int b = 0; b < ql.count(); ++b) {
                    const int* q = ql.list(b);
                    const int qLen = ql.length[size_t(b)];
                    double& x = table[size_t(a) * size_t(ql.count()) + size_t(b)];
                    // A voice can sound on only with exactly the list it had before; element-wise
                    // comparison suffices because lists run from the main pitch downwards. A voice
                    // may thus leave a tone early by resting, but cannot pick it up midway, except
                    // in segment 0, which has no predecessor.
                    if (sState == 1 && !(sLen == qLen && std::equal(s, s + sLen, q))) {
                        x = -1.0;
                        continue;
                    }
                    if (anyMinDur && durRows > 0 && chordMinDur[size_t(k)] != 0 && sState != 1 && qLen >= 2) {
                        // A chord whose first pitch has no onset counts as long.
                        const int o = onsetIndex[idx(q[0], t - 1)];
                        // The chord filled segments o to t - 1, which is row t - o - 1, column o:
                        // begun in segment 4 and ended before segment 7, it is looked up at
                        // [2][4]. A chord spanning more segments than the table has rows passes.
                        if (o >= 0 && t - o - 1 < durRows &&
                            chordMinDur[size_t(k)] < durTable[size_t(t - o - 1)][size_t(o)]) {
                            x = -1.0;
                            continue;
                        }
                    }
                    x = stepTerm(t, s, sLen, sState, q, qLen, ql.state[size_t(b)]);
                }
            }
        }
    }

    // Up to this many positions the evaluation works on stack buffers.
    constexpr int kStackVoices = 16;
    // Calls may run in parallel: each has its own buffers, reads the shared tables and writes only
    // the score and predecessor of candidate i.
    auto body = [&](int i) {
        const int* listBuf[kStackVoices];
        int intBuf[3 * kStackVoices];
        const double* rowBuf[kStackVoices];
        std::vector<const int*> listHeap;
        std::vector<int> intHeap;
        std::vector<const double*> rowHeap;
        const int** lists = listBuf;
        int* ints = intBuf;
        const double** rows = rowBuf;
        if (n > kStackVoices) {
            listHeap.resize(size_t(n));
            intHeap.resize(size_t(3 * n));
            rowHeap.resize(size_t(n));
            lists = listHeap.data();
            ints = intHeap.data();
            rows = rowHeap.data();
        }
        int* lengths = ints;
        int* states = ints + n;
        int* qCounts = ints + 2 * n;
        for (int k = 0; k < n; ++k) {
            const ClusterLists& l = cur.lists[size_t(k)];
            const int id = cur.listId(i, k);
            lists[k] = l.list(id);
            lengths[k] = l.length[size_t(id)];
            states[k] = l.state[size_t(id)];
            if (t > 0) {
                qCounts[k] = prev->lists[size_t(k)].count();
                // Points at the table row of this candidate's list, which the loop below indexes
                // by the predecessor's list id.
                rows[k] = steps[size_t(k)].data() + size_t(id) * size_t(qCounts[k]);
            }
        }
        const double own = ownTerms(t, lists, lengths, states);
        if (t == 0) {
            cur.score[size_t(i)] = own;
            cur.pred[size_t(i)] = -1;
            return;
        }
        double best = -1.0;
        int bestQ = -1;
        const std::uint16_t* qIds = prev->ids.data();
        // qIds advances in the loop header so that it stays in step with q when a predecessor is
        // skipped.
        for (int q = 0; q < prev->count; ++q, qIds += n) {
            const double prevScore = prev->score[size_t(q)];
            if (prevScore < 0.0)
                continue;
            double v = own;
            bool ok = true;
            for (int k = 0; k < n; ++k) {
                const double x = rows[k][qIds[k]];
                if (x < 0.0) {
                    ok = false;
                    break;
                }
                v += x;
            }
            if (!ok)
                continue;
            const double value = v + prevScore;
            // Only a strictly better value replaces the choice, so on a tie the predecessor
            // enumerated first wins, whatever the order of the parallel calls.
            if (bestQ < 0 || value > best) {
                best = value;
                bestQ = q;
            }
        }
        // With every predecessor refused, the candidate becomes unreachable itself and the next
        // segment skips it.
        cur.score[size_t(i)] = bestQ < 0 ? -1.0 : best;
        cur.pred[size_t(i)] = bestQ;
    };
    parallelFor(0, cur.count - 1, body, serial);
}
