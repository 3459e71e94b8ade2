/*
 * Turns onset segment data into one list of tones per voice, through a best-path search over
 * candidate assignments. doRecog sizes the result, builds the duration table that chords need and
 * passes each chain of each voice group to recogCluster. That lists the candidates per segment,
 * scores them from left to right, walks back along the predecessors and merges the picked states
 * into tones. The order of the chains matters, because each one is given the tones that earlier
 * chains have left in result.
 */
#include "neural/NeuroRecog2.h"

#include "analysis/PitchHelpers.h"
#include "analysis/ToneRecog.h"
#include "backgrwork/CBackgrWorkProt.h"
#include "music/CFraction.h"
#include "music/CTempoMap.h"
#include "neural/ClusterCtx.h"
#include "neural/NeuroRecogLog.h"
#include "neural/RecogParams.h"
#include "neural/VoiceGroups.h"
#include "recog/OnsetValues2.h"
#include "tools/Err.h"
#include "tools/Tools.h"

#include <algorithm>

namespace {

// The alteration table's byte for a key (fifths -6 .. 6), pitch class and
// segment; 1 where the table has no entry.
int neuroRecog2_alteration(const OnsetSegmentData& data, int key, int pc, int segment)
{
    const auto& table = data.accidentals;
    // Shifts the key to a row, so -6 gives row 0 and 2 gives row 8. A key below -6 turns into a
    // huge size_t, so the bounds check below catches it as well.
    const size_t k = size_t(key + 6);
    if (k >= table.size() || size_t(pc) >= table[k].size() || size_t(segment) >= table[k][size_t(pc)].size())
        return 1;
    return table[k][size_t(pc)][size_t(segment)];
}

} // namespace

void NeuroRecog2::init(ToneRecog* toneRecog)
{
    if (!toneRecog)
        ERR(QStringLiteral("NeuroRecog2::init - No tone recog specified"));
    m_toneRecog = toneRecog;
    m_initialised = true;
}

bool NeuroRecog2::doRecog(int instrPool, const OnsetSegmentData& data, const RecogParams& params,
                          const QVector<EnsRecogValues>& voices, const QVector<int>& links, int startTicks,
                          const CTempoMap& tempoMap, int key, std::vector<std::vector<ToneSeg>>& result,
                          CBackgrWorkProt* prot) const
{
    if (!m_initialised)
        ERR(QStringLiteral("NeuroRecog2::doRecog - Not init"));
    if (voices.isEmpty())
        ERR(QStringLiteral("NeuroRecog2::doRecog - Invalid voice count"));
    if (links.size() != voices.size())
        ERR(QStringLiteral("NeuroRecog2::doRecog - Invalid melody link count"));
    // Sized before the early return below, so that a recording without segments still yields one
    // empty list per voice.
    result.assign(size_t(voices.size()), {});
    const int count = data.segCount;
    if (count <= 0) {
        if (prot)
            prot->setProgress(1.0);
        return true;
    }
    // The alteration table has the keys -6 .. 6 only.
    key = std::clamp(key, -6, 6);

    // Chord durations: the note value nearest to k + 1 segments from segment j.
    std::vector<std::vector<int>> durTable;
    if (std::any_of(voices.begin(), voices.end(), [](const EnsRecogValues& v) { return v.chords; })) {
        std::vector<double> x(size_t(count) + 1);
        // Segment positions in rhythmic time. There are count + 1 of them, so segStart must also
        // hold the end of the last segment.
        for (int i = 0; i <= count; ++i)
            x[size_t(i)] = tempoMap.timeToRhythmT(m_toneRecog->tickL(int(data.segStart[size_t(i)]) - startTicks));
        // Row k, column j covers the segments j to j + k. Runs that would pass the last segment
        // stay 0: with 3 segments, row 1 gets x[2] - x[0] and x[3] - x[1], and its column 2 stays
        // 0. Without a chord voice the whole table is left empty.
        durTable.assign(20, std::vector<int>(size_t(count), 0));
        for (int k = 0; k < 20; ++k)
            for (int j = 0; j + k + 1 <= count; ++j)
                durTable[size_t(k)][size_t(j)] = nearestNoteValue(x[size_t(j + k + 1)] - x[size_t(j)]);
    }

    double from = 0.0, to = 1.0;
    if (prot)
        prot->getRange(from, to);
    VoiceGroups groups;
    groups.build(voices, links, 2);
    for (int g = 0; g < groups.count; ++g) {
        for (const std::vector<int>& chain : groups.chains(g)) {
            // Set anew before each chain, since recogCluster divides the current range between its
            // own two steps.
            if (prot)
                prot->setStepRange(g, groups.count, from, to);
            if (!recogCluster(instrPool, data, params, voices, links, startTicks, key, groups, g, durTable, result,
                              chain, prot))
                return false;
        }
    }
    for (int v = 0; v < voices.size(); ++v)
        if (!voices[v].active)
            result[size_t(v)].clear();
    return true;
}

bool NeuroRecog2::recogCluster(int instrPool, const OnsetSegmentData& data, const RecogParams& params,
                               const QVector<EnsRecogValues>& voices, const QVector<int>& links, int startTicks,
                               int key, const VoiceGroups& groups, int group,
                               const std::vector<std::vector<int>>& durTable,
                               std::vector<std::vector<ToneSeg>>& result, const std::vector<int>& chain,
                               CBackgrWorkProt* prot) const
{
    qCDebug(lcNeuroRecog) << "NeuroRecog2::recogCluster - voices:" << QVector<int>(chain.begin(), chain.end());
    double from = 0.0, to = 1.0;
    if (prot)
        prot->getRange(from, to);
    const int n = int(chain.size());
    // The last voice of the chain decides the melody. The pointer refers to a list inside result,
    // whose outer vector is not resized during the call; that list is still empty if the linked
    // voice has not been recognised yet.
    const int link = links.value(chain.back(), -1);
    const std::vector<ToneSeg>* melody =
        link >= 0 && link < int(result.size()) ? &result[size_t(link)] : nullptr;

    // The tones that the voices of the chains recognised before deliver.
    std::vector<ToneSeg> delivered;
    for (int v = 0; v < int(result.size()); ++v)
        if (std::find(chain.begin(), chain.end(), v) == chain.end())
            delivered.insert(delivered.end(), result[size_t(v)].begin(), result[size_t(v)].end());
    ClusterCtx ctx;
    if (!ctx.prepare(*m_toneRecog, instrPool, data, params, voices, groups, group, chain, melody, &delivered)) {
        if (prot)
            prot->setProgress(1.0);
        // Nothing to recognise counts as complete; false is kept for cancellation.
        return true;
    }
    const int count = ctx.segCount;

    // Step 1: the candidate states of every segment.
    qCDebug(lcNeuroRecog) << "NeuroRecog2::recogCluster - step 1 ...";
    double started = getTime();
    if (prot)
        prot->setStepRange(0, 2, from, to);
    std::vector<ClusterSegment> segs(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j) {
        ctx.enumerate(j, segs[size_t(j)]);
        if (prot && !prot->setProgress(double(j) / count))
            return false;
    }
    qCDebug(lcNeuroRecog) << "... done - time:" << getTime() - started;

    // Step 2: the best path.
    qCDebug(lcNeuroRecog) << "NeuroRecog2::recogCluster - step 2 ...";
    started = getTime();
    if (prot)
        prot->setStepRange(1, 2, from, to);
    for (int t = 0; t < count; ++t) {
        ClusterSegment& cur = segs[size_t(t)];
        // Segments must be evaluated in ascending order, as each one builds on the candidates of
        // the one before; the first gets a null pointer. With a threshold of 100, the last
        // argument is true for 99 candidates and false for 100, where the parallel branch begins.
        ctx.evaluate(t, cur, t > 0 ? &segs[size_t(t - 1)] : nullptr, durTable, cur.count < m_parallelThreshold);
        if (prot && !prot->setProgress(double(t) / count))
            return false;
    }
    qCDebug(lcNeuroRecog) << "... done - time:" << getTime() - started;

    // Step 3: back through the predecessors.
    qCDebug(lcNeuroRecog) << "NeuroRecog2::recogCluster - step 3";
    std::vector<int> picked(size_t(count), 0);
    {
        const ClusterSegment& last = segs[size_t(count - 1)];
        int best = 0;
        // The strict comparison lets the lowest index win among equal scores.
        for (int i = 1; i < last.count; ++i)
            if (last.score[size_t(i)] > last.score[size_t(best)])
                best = i;
        for (int t = count - 1; t >= 0; --t) {
            picked[size_t(t)] = best;
            // pred holds an index into the candidates of segment t - 1. A negative entry means no
            // predecessor, and the walk then goes on from candidate 0.
            best = segs[size_t(t)].pred[size_t(best)];
            if (best < 0)
                best = 0;
        }
    }

    // Step 4: the tones of every voice.
    qCDebug(lcNeuroRecog) << "NeuroRecog2::recogCluster - step 4";
    const std::vector<std::int32_t>& bounds = data.segStart;
    for (int k = 0; k < n; ++k) {
        const int v = chain[size_t(k)];
        const EnsRecogValues& vv = voices[v];
        int b = 0;
        while (b < count) {
            const ClusterSegment& sb = segs[size_t(b)];
            const int id = sb.listId(picked[size_t(b)], k);
            // State 0 begins a tone or chord and state 1 holds it. With the states 0, 1, 1, 0 the
            // first tone runs from bounds[0] to bounds[3]. A held state that no open tone reaches
            // is skipped here.
            if (sb.lists[size_t(k)].state[size_t(id)] != 0) {
                ++b;
                continue;
            }
            const ClusterLists& lists = sb.lists[size_t(k)];
            const int* pitches = lists.list(id);
            const int len = lists.length[size_t(id)];
            int e = b + 1;
            while (e < count && segs[size_t(e)].stateOf(picked[size_t(e)], k) == 1) {
                // One extended pitch ends the whole chord before segment e. The held segments that
                // follow then produce nothing until the next state 0.
                bool ext = false;
                for (int i = 0; i < len; ++i)
                    ext = ext || ctx.isExtended(pitches[i], e);
                if (ext)
                    break;
                ++e;
            }
            // Keeps only tones whose middle lies after startTicks. For startTicks 100, a tone from
            // 60 to 120 has its middle at 90 and is dropped, while one from 90 to 120 has it at
            // 105 and is kept with its begin uncut.
            if (startTicks < (bounds[size_t(b)] + bounds[size_t(e)]) / 2) {
                for (int i = 0; i < len; ++i) {
                    // The lists hold pitches relative to ctx.basePitch. The octave shift is
                    // applied to the absolute pitch, before the alteration is looked up.
                    int pitch = pitches[i] + ctx.basePitch;
                    if (vv.oct)
                        pitch = wrapPitchToRange(pitch + 12 * vv.octNums, m_toneRecog->minPitch(),
                                                 m_toneRecog->maxPitch());
                    ToneSeg tone;
                    tone.pitch = pitch;
                    tone.alter = neuroRecog2_alteration(data, key, pitchClass(pitch), b);
                    tone.beginTick = bounds[size_t(b)];
                    tone.endTick = bounds[size_t(e)];
                    result[size_t(v)].push_back(tone);
                }
            }
            b = e;
        }
    }
    // Cleared before the next chain starts, so that tones of inactive voices neither count as
    // delivered there nor serve as its melody.
    for (int v : chain)
        if (!voices[v].active)
            result[size_t(v)].clear();
    return true;
}
