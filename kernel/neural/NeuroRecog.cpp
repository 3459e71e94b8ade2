/*
 * Recognition runs chain by chain: the entry call bundles its arguments, groups the voices and
 * hands each chain to one routine that fills a working table of energies, area entries and owners.
 * The owner table is first written from the energy split, then overwritten per tone area, and only
 * then read by the path search. Tones are collected in the caller's result lists and stay in
 * tone-area ticks until the last step of a chain, which shifts them to document time. Chord
 * building compares tone starts with segment starts, so it has to run before that shift.
 * Cancellation travels back as false through the chain routine.
 */
#include "neural/NeuroRecog.h"

#include "analysis/AreaPartition.h"
#include "analysis/ToneAreaData.h"
#include "analysis/ToneRecog.h"
#include "backgrwork/CBackgrWorkProt.h"
#include "music/CFraction.h"
#include "music/CTempoMap.h"
#include "neural/NeuroRecogLog.h"
#include "neural/RecogParams.h"
#include "neural/VoiceGroups.h"
#include "recog/RecogInstrPool.h"
#include "tools/Err.h"
#include "tools/Tools.h"

#include <algorithm>
#include <cstdint>

// What one recognition reads and writes.
struct NeuroRecog::Inputs
{
    ToneAreaData* areas = nullptr;
    const RecogParams* params = nullptr;
    const QVector<EnsRecogValues>* voices = nullptr;
    const VoiceGroups* groups = nullptr;
    int startTicks = 0;
    const CTempoMap* tempoMap = nullptr;
    int key = 0;
    std::vector<std::vector<ToneSeg>>* result = nullptr;
    CBackgrWorkProt* prot = nullptr;
    std::vector<NeuroResearchRecord>* research = nullptr;
    // Index of the tone-area level that all area reads of this recognition use; doRecog clamps it
    // to the existing levels.
    int level = 0;
    double stdPitch = 440.0;
    int minPitch = 21;
    // The analysis window's centre from a sample's time, and its length.
    int centre = 0;
    int window = 1;

    const EnsRecogValues& voice(int v) const { return (*voices)[v]; }
};

// The working data of one chain. Rows are tone recognition rows (pitch -
// minPitch); tables over rows are indexed by row - low.
struct NeuroRecog::Chain
{
    // Voice indices by chain position: position k stands for voice c[k]. Owners, row ranges and
    // paths are kept by position, results by voice.
    std::vector<int> c;
    int n = 0;
    int low = 0;
    int top = 0;
    int rows = 0;
    std::vector<int> classes;
    // The classes as a bit mask, tested against the mask of an area entry in begins().
    int mask = 0;
    // Segment borders as indices into the level's row vector, segCount + 1 of them: segment j
    // covers positions[j] up to, but without, positions[j + 1].
    std::vector<int> positions;
    int segCount = 0;
    // Per chain position: the rows of the voice's effective range.
    std::vector<int> rowMin;
    std::vector<int> rowMax;
    // [segment][row]: the row's energy, its area entry at the segment's first
    // position, its owner (chain position, -1 none).
    std::vector<float> energy;
    std::vector<ToneAreaData::AreaEntry> entries;
    std::vector<int> owner;
    // [segment][k], k = 0 .. rows: the energy of the rows below low + k.
    std::vector<float> below;
    // [position][segment]: the voice's row range [lo, hi).
    std::vector<int> lo;
    std::vector<int> hi;
    // Index of this chain's research record, or -1 when no research was asked for.
    int record = -1;

    // The row is a tone recognition row, not an offset; it must lie in low .. top, since nothing
    // here checks it.
    float rowEnergy(int j, int row) const { return energy[size_t(j) * size_t(rows) + size_t(row - low)]; }
    const ToneAreaData::AreaEntry& entry(int j, int row) const
    {
        return entries[size_t(j) * size_t(rows) + size_t(row - low)];
    }
    int& ownerAt(int j, int row) { return owner[size_t(j) * size_t(rows) + size_t(row - low)]; }
    int ownerAt(int j, int row) const { return owner[size_t(j) * size_t(rows) + size_t(row - low)]; }
    // The chain's energy of the rows below row (low <= row <= top + 1).
    float energyBelow(int j, int row) const
    {
        const float* b = &below[size_t(j) * size_t(rows + 1)];
        // Subtracting the first value removes the energy below the chain's lowest row, so the
        // result is 0 at low and the chain's total at top + 1.
        return b[row - low] - b[0];
    }
    float chainEnergy(int j) const { return energyBelow(j, top + 1); }
    bool begins(int j, int row) const
    {
        // State 0 is taken as the start of a tone area, and the area must share an instrument
        // class with the chain. Continuation is tested separately by the callers, as state 2.
        const ToneAreaData::AreaEntry& e = entry(j, row);
        return e.state == 0 && (e.instrMask & mask) != 0;
    }
};

void NeuroRecog::init(ToneRecog* toneRecog)
{
    if (!toneRecog)
        ERR(QStringLiteral("NeuroRecog::init - No tone recog specified"));
    m_toneRecog = toneRecog;
    m_initialised = true;
}

bool NeuroRecog::doRecog(ToneAreaData* areas, const RecogParams& params, const QVector<EnsRecogValues>& voices,
                         int startTicks, const CTempoMap& tempoMap, int key,
                         std::vector<std::vector<ToneSeg>>& result, CBackgrWorkProt* prot,
                         std::vector<NeuroResearchRecord>* research) const
{
    if (!m_initialised)
        ERR(QStringLiteral("NeuroRecog::doRecog - Not init"));
    if (voices.isEmpty())
        ERR(QStringLiteral("NeuroRecog::doRecog - Invalid voice count"));
    if (!areas)
        ERR(QStringLiteral("NeuroRecog::doRecog - No tone areas"));
    // Set up before the early return below, so that the caller gets one list per voice, though
    // empty, even when there is nothing to recognise.
    result.assign(size_t(voices.size()), {});
    if (research)
        research->clear();

    // Holds pointers to the arguments and to the local voice groups, so it must not outlive this
    // call.
    Inputs in;
    in.areas = areas;
    in.params = &params;
    in.voices = &voices;
    in.startTicks = startTicks;
    in.tempoMap = &tempoMap;
    in.key = key;
    in.result = &result;
    in.prot = prot;
    in.research = research;
    in.level = std::clamp(params.levelIndex(), 0, ToneAreaData::levelCount - 1);
    in.stdPitch = m_toneRecog->stdPitchFrq();
    in.minPitch = m_toneRecog->minPitch();
    // The tone areas are in the analysis's time reference; tones are in
    // document time.
    in.centre = m_toneRecog->windowCentreTicks();
    in.window = m_toneRecog->windowTicks();

    if (areas->summaryValue(in.level) == 0) {
        if (prot)
            prot->setProgress(1.0);
        return true;
    }
    VoiceGroups groups;
    groups.build(voices, {}, 1);
    in.groups = &groups;
    // Counts voices, not chains, and is carried from chain to chain so that the progress share
    // keeps rising across groups.
    int counter = 0;
    const double started = getTime();
    for (int g = 0; g < groups.count; ++g)
        for (const std::vector<int>& chain : groups.chains(g))
            if (!recogChain(in, groups, g, chain, counter))
                return false;
    qCDebug(lcNeuroRecog) << "NeuroRecog::doRecog - done - time:" << getTime() - started;
    return true;
}

bool NeuroRecog::recogChain(const Inputs& in, const VoiceGroups& groups, int group, const std::vector<int>& chain,
                            int& counter) const
{
    ToneAreaData* areas = in.areas;
    const int voiceCount = in.voices->size();
    Chain ch;
    ch.c = chain;
    ch.n = int(chain.size());
    // The range runs from the first voice's lowest pitch to the last voice's highest, so the chain
    // has to list its voices from low to high.
    ch.low = groups.effMinPitch[size_t(chain.front())] - in.minPitch;
    ch.top = groups.effMaxPitch[size_t(chain.back())] - in.minPitch;
    ch.rows = std::max(0, ch.top - ch.low + 1);
    ch.classes = groups.instruments[size_t(group)];
    ch.mask = instrIndicesToMask(ch.classes);
    areas->segmentsWithOnsets(in.level, ch.classes, ch.low, ch.top, in.stdPitch, ch.positions);
    // One less than the number of borders; an empty border list gives -1, which the test below
    // catches together with 0.
    ch.segCount = int(ch.positions.size()) - 1;
    qCDebug(lcNeuroRecog) << "NeuroRecog::recogChain - voices:" << QVector<int>(chain.begin(), chain.end())
                          << "segments:" << ch.segCount;
    // With no instrument class, segment or row there is nothing to divide. The voices still count
    // as done, and their lists stay empty.
    if (ch.mask == 0 || ch.segCount <= 0 || ch.rows == 0) {
        counter += ch.n;
        if (in.prot)
            in.prot->setProgress(double(counter) / voiceCount);
        return true;
    }
    const int S = ch.segCount;
    const int R = ch.rows;
    if (in.research) {
        NeuroResearchRecord rec;
        rec.lowPitch = ch.low + in.minPitch;
        rec.highPitch = ch.top + in.minPitch;
        rec.chain = chain;
        rec.segCount = S;
        rec.positions = ch.positions;
        rec.paths.assign(size_t(ch.n), {});
        in.research->push_back(std::move(rec));
        // An index rather than a pointer is kept, because adding the next chain's record may move
        // the earlier ones in memory.
        ch.record = int(in.research->size()) - 1;
    }

    // Must come before the split: the segment ranges, owners, paths and chords all read the tables
    // filled here.
    readChain(in, ch);
    ch.rowMin.resize(size_t(ch.n));
    ch.rowMax.resize(size_t(ch.n));
    for (int k = 0; k < ch.n; ++k) {
        ch.rowMin[size_t(k)] = groups.effMinPitch[size_t(chain[size_t(k)])] - in.minPitch;
        ch.rowMax[size_t(k)] = groups.effMaxPitch[size_t(chain[size_t(k)])] - in.minPitch;
    }

    // Row ranges of the voices per segment.
    ch.lo.assign(size_t(ch.n) * size_t(S), ch.low);
    ch.hi.assign(size_t(ch.n) * size_t(S), ch.low);
    // Scratch for the cumulative energies, R + 1 values so that the total has a place too; it is
    // reused from segment to segment, like the partition object.
    std::vector<double> C(size_t(R + 1), 0.0);
    std::vector<int> lo(size_t(ch.n)), hi(size_t(ch.n));
    AreaPartition partition;
    for (int j = 0; j < S; ++j) {
        if (in.prot && !in.prot->poll())
            return false;
        segmentRanges(in, ch, j, C, partition, lo, hi);
        for (int k = 0; k < ch.n; ++k) {
            // Both borders are clamped into the voice's own rows [a, b), so a range wholly outside
            // becomes empty. With rows 10 .. 20 (a = 10, b = 21), a range [3, 8) turns into [10,
            // 10).
            const int a = ch.rowMin[size_t(k)];
            const int b = ch.rowMax[size_t(k)] + 1;
            ch.lo[size_t(k) * size_t(S) + size_t(j)] = std::max(a, std::min(lo[size_t(k)], b));
            ch.hi[size_t(k) * size_t(S) + size_t(j)] = std::max(a, std::min(hi[size_t(k)], b));
        }
    }

    // Split owners: a higher position overwrites a lower one.
    ch.owner.assign(size_t(S) * size_t(R), -1);
    for (int j = 0; j < S; ++j)
        for (int k = 0; k < ch.n; ++k)
            for (int r = ch.lo[size_t(k) * size_t(S) + size_t(j)]; r < ch.hi[size_t(k) * size_t(S) + size_t(j)]; ++r)
                ch.ownerAt(j, r) = k;
    // Copies the owner table into the research record, translating chain positions to voice
    // indices. It is called before and after the reassignment, as that changes the table in place.
    auto storeOwners = [&](std::vector<std::vector<int>> NeuroResearchRecord::*field) {
        if (ch.record < 0)
            return;
        std::vector<std::vector<int>>& out = (*in.research)[size_t(ch.record)].*field;
        out.assign(size_t(R), std::vector<int>(size_t(S), -1));
        for (int r = 0; r < R; ++r)
            for (int j = 0; j < S; ++j) {
                const int k = ch.ownerAt(j, ch.low + r);
                out[size_t(r)][size_t(j)] = k < 0 ? -1 : chain[size_t(k)];
            }
    };
    storeOwners(&NeuroResearchRecord::splitOwners);

    assignToneOwners(ch);
    storeOwners(&NeuroResearchRecord::toneOwners);

    // If a voice of the chain allows chords, inactive voices are recognised as well: recogChords
    // must know the pitches that start in them, or it would offer those to another voice as chord
    // tones.
    bool anyChords = false;
    for (int v : chain)
        anyChords = anyChords || in.voice(v).chords;
    for (int k = 0; k < ch.n; ++k) {
        if (in.voice(chain[size_t(k)]).active || anyChords)
            recogVoice(in, ch, k);
        ++counter;
        if (in.prot && !in.prot->setProgress(double(counter) / voiceCount))
            return false;
    }
    if (anyChords)
        recogChords(in, ch);
    // Runs after the chords for two reasons: the tones of inactive voices are needed until then,
    // and shifted start ticks would no longer match the segment starts.
    for (int v : chain) {
        std::vector<ToneSeg>& tones = (*in.result)[size_t(v)];
        if (!in.voice(v).active)
            tones.clear();
        else
            settleToneTimes(in, ch, tones);
    }
    return true;
}

void NeuroRecog::readChain(const Inputs& in, Chain& ch) const
{
    const int S = ch.segCount;
    const int R = ch.rows;
    ch.energy.assign(size_t(S) * size_t(R), 0.0f);
    ch.entries.assign(size_t(S) * size_t(R), ToneAreaData::AreaEntry());
    ch.below.assign(size_t(S) * size_t(R + 1), 0.0f);
    for (int j = 0; j < S; ++j) {
        const int V = ch.positions[size_t(j)];
        // The last position of the segment, inclusive; the next segment begins one after it.
        const int W = ch.positions[size_t(j + 1)] - 1;
        for (int r = 0; r < R; ++r) {
            const size_t i = size_t(j) * size_t(R) + size_t(r);
            ch.energy[i] = in.areas->pitchEnergy(in.level, ch.classes, ch.low + r, V, W, in.stdPitch);
            // The entry at the first position stands for the whole segment in all later tests of
            // starting and continuing areas.
            ch.entries[i] = in.areas->entryAt(in.level, ch.low + r, V, in.stdPitch);
        }
        // Runs to R inclusive, because the energy below top + 1 is needed for the chain's total.
        for (int k = 0; k <= R; ++k)
            ch.below[size_t(j) * size_t(R + 1) + size_t(k)] =
                in.areas->energyBelow(in.level, ch.classes, ch.low + k, V, W, in.stdPitch);
    }
}

void NeuroRecog::segmentRanges(const Inputs& in, const Chain& ch, int j, std::vector<double>& C,
                               AreaPartition& partition, std::vector<int>& lo, std::vector<int>& hi) const
{
    // A lone voice has nobody to share with and gets all rows, unless its character setting trims
    // them: a negative percentage keeps the lower part of the energy, a positive one the upper
    // part.
    if (ch.n == 1) {
        lo[0] = ch.low;
        hi[0] = ch.top + 1;
        const EnsRecogValues& v = in.voice(ch.c[0]);
        const int p = v.charactPerc;
        if (v.character && p != 0) {
            const double E = ch.chainEnergy(j);
            // The energy to keep. With E = 200, a percentage of -30 keeps 70 %, thus 140, counted
            // from the bottom; +40 keeps 60 %, thus 120, counted from the top.
            const double target = (p < 0 ? 100 + p : 100 - p) / 100.0 * E;
            if (p < 0) {
                if (target > 0.0) {
                    // Adds rows from the bottom until the target is reached, and keeps the row
                    // that reaches it. Energies 50, 60, 40, 50 with target 140 sum to 50, 110,
                    // 150, so the lowest three rows stay.
                    double sum = 0.0;
                    int r = ch.low;
                    for (; r <= ch.top; ++r) {
                        sum += ch.rowEnergy(j, r);
                        if (!(sum < target))
                            break;
                    }
                    // If rounding keeps the sum below the target to the end, r is top + 1; the
                    // minimum brings it back so that the range never passes the top row.
                    hi[0] = std::max(std::min(r, ch.top) + 1, ch.low + 1);
                } else {
                    // A zero target, from a silent segment or from -100 %, still leaves one row,
                    // the lowest; the opposite branch leaves the highest.
                    hi[0] = ch.low + 1;
                }
            } else {
                if (target > 0.0) {
                    // The same count from the top downwards, moving the lower border instead of
                    // the upper one.
                    double sum = 0.0;
                    int r = ch.top;
                    for (; r >= ch.low; --r) {
                        sum += ch.rowEnergy(j, r);
                        if (!(sum < target))
                            break;
                    }
                    lo[0] = std::min(std::max(r, ch.low), ch.top);
                } else {
                    lo[0] = ch.top;
                }
            }
        }
    } else {
        for (int k = 0; k <= ch.rows; ++k)
            C[size_t(k)] = ch.energyBelow(j, ch.low + k);
        const double X = C[size_t(ch.rows)];
        // A silent segment gives every voice an empty range. This also keeps the total, by which
        // the shares below are divided, from being zero.
        if (X == 0.0) {
            std::fill(lo.begin(), lo.end(), ch.low);
            std::fill(hi.begin(), hi.end(), ch.low);
        } else {
            std::vector<double> lower(size_t(ch.n - 1)), upper(size_t(ch.n - 1));
            // Split s lies between voices s and s + 1. Its two limits are the energy share below
            // the lowest row of the upper voice and the share below the highest row of the lower
            // voice. With voices on rows 0 .. 12 and 8 .. 20 they are C[8] / X and C[12] / X.
            for (int s = 0; s + 1 < ch.n; ++s) {
                lower[size_t(s)] = C[size_t(ch.rowMin[size_t(s + 1)] - ch.low)] / X;
                upper[size_t(s)] = C[size_t(ch.rowMax[size_t(s)] - ch.low)] / X;
            }
            partition.init(lower, upper);
            bool inside = false;
            // At most two rounds per split, so four for three voices; if no round reports success,
            // finish() has to settle the positions before they are read.
            for (int it = 0; it < 2 * ch.n - 2 && !inside; ++it)
                inside = partition.iterate();
            if (!inside)
                partition.finish();
            splitRange(ch.n, ch.low, ch.top, C, partition.pos, lo, hi);
        }
    }
}

void NeuroRecog::assignToneOwners(Chain& ch)
{
    // Energy per chain position within one area, cleared again for each area.
    std::vector<double> totals(size_t(ch.n));
    for (int r = ch.low; r <= ch.top; ++r) {
        int j = 0;
        while (j < ch.segCount) {
            // Segments in which no area of the chain begins keep the owner the split gave them,
            // unless a running area covers them.
            if (!ch.begins(j, r)) {
                ++j;
                continue;
            }
            int e = j;
            // The area reaches as far as the entries of the following segments in this row carry
            // on with state 2.
            while (e + 1 < ch.segCount && ch.entry(e + 1, r).state == 2)
                ++e;
            std::fill(totals.begin(), totals.end(), 0.0);
            // Adds up the area's energy by split owner. Energies 4, 1, 2 owned by positions 0, 1,
            // 1 give 4 against 3, so position 0 receives all three segments.
            for (int m = j; m <= e; ++m) {
                const int k = ch.ownerAt(m, r);
                if (k >= 0)
                    totals[size_t(k)] += ch.rowEnergy(m, r);
            }
            int best = 0;
            for (int k = 1; k < ch.n; ++k)
                if (totals[size_t(k)] > totals[size_t(best)])
                    best = k;
            // When no owned segment has energy, there is no winner and the split owners are left
            // as they are.
            if (totals[size_t(best)] > 0.0)
                for (int m = j; m <= e; ++m)
                    ch.ownerAt(m, r) = best;
            j = e + 1;
        }
    }
}

void NeuroRecog::splitRange(int n, int low, int top, const std::vector<double>& C, const std::vector<double>& q,
                            std::vector<int>& lo, std::vector<int>& hi)
{
    // Starting values for borders that no row settles below: a voice then reaches down to low or
    // up to top + 1.
    lo.assign(size_t(n), low);
    hi.assign(size_t(n), top + 1);
    const double X = C[size_t(top - low + 1)];
    auto c = [&](int row) { return C[size_t(row - low)]; };

    // The lowest voice's energy, counted from the bottom. The first row that lifts the cumulative
    // energy above it is the one to be decided.
    const double t = q[0] * X;
    for (int i = low; i < top; ++i) {
        if (c(i + 1) > t) {
            // The row goes to the lowest voice if that comes closer to the target, or if the voice
            // would otherwise hold less than half of it. For t = 40, a row from 30 to 60 stays out
            // (10 short against 20 over), while a row from 10 to 90 is taken because 10 is below
            // 20.
            hi[0] = (t - c(i) > c(i + 1) - t || t / 2 > c(i)) ? i + 1 : i;
            break;
        }
    }
    // The highest voice is settled in the same way from the top down, its target being the share
    // above the last split.
    const double u = (1.0 - q[size_t(n - 2)]) * X;
    auto above = [&](int row) { return X - c(row); };
    for (int i = top; i > low; --i) {
        if (above(i) > u) {
            lo[size_t(n - 1)] = (u - above(i + 1) > above(i) - u || u / 2 > above(i + 1)) ? i : i + 1;
            break;
        }
    }
    // Both searches can claim the same strong row. Energies 5, 90, 5 with q = 0.5 from row 0 give
    // hi[0] = 2 and a lower border of 1; the mean, rounded down, is 1, so the disputed row goes to
    // the upper voice.
    if (lo[size_t(n - 1)] < hi[0]) {
        const int mean = (lo[size_t(n - 1)] + hi[0]) / 2;
        lo[size_t(n - 1)] = mean;
        hi[0] = mean;
    }
    if (n < 3)
        return;
    const int topBottom = lo[size_t(n - 1)];
    lo[1] = hi[0];
    int s = 1;
    // The middle voices share the rows between the outer two. One step settles at most one split,
    // at the border nearer to its target; the half-share rule of the outer voices does not apply
    // here.
    for (int i = hi[0]; i < topBottom - 1 && s < n - 1; ++i) {
        const double x = q[size_t(s)] * X;
        if (c(i + 1) > x) {
            const int split = (x - c(i) > c(i + 1) - x) ? i + 1 : i;
            hi[size_t(s)] = split;
            if (s != n - 2)
                lo[size_t(s + 1)] = split;
            ++s;
        }
    }
    // Voices whose split was not reached: the first of them takes the rows left up to the highest
    // voice, the ones after it get empty ranges.
    for (; s < n - 1; ++s) {
        hi[size_t(s)] = topBottom;
        if (s != n - 2)
            lo[size_t(s + 1)] = topBottom;
    }
}

int NeuroRecog::loudness(const Inputs& in, const Chain& ch, int voice, int row, int j) const
{
    // A voice's own threshold factor counts from 0 upwards; a negative one means that the general
    // parameter is used.
    const double vt = in.voice(voice).volThreshF;
    const double c = vt >= 0.0 ? vt : in.params->volThreshF;
    const std::vector<std::int32_t>& ticks = in.areas->rowVector(in.level);
    const int d = ticks[size_t(ch.positions[size_t(j)])];
    const int e = ticks[size_t(ch.positions[size_t(j + 1)])];
    // A segment without duration has no mean energy; it counts as in between and is not divided
    // by.
    if (e <= d)
        return 0;
    const double m = double(ch.rowEnergy(j, row)) / (e - d);
    const double ref = in.areas->refLevel((d + e) / 2);
    // The loud limit is twice the quiet one, which gives the tone search in recogVoice a
    // hysteresis. With a reference of 100 and a factor of 1, a mean above 6.6 is loud and one
    // below 3.3 is quiet.
    if (m > ref * c * 0.066)
        return 1;
    if (m < ref * c * 0.033)
        return -1;
    return 0;
}

void NeuroRecog::recogVoice(const Inputs& in, Chain& ch, int k) const
{
    const int v = ch.c[size_t(k)];
    const int S = ch.segCount;
    const int r0 = ch.rowMin[size_t(k)];
    const int r1 = ch.rowMax[size_t(k)];
    const int nr = std::max(0, r1 - r0 + 1);
    std::vector<ToneSeg>& out = (*in.result)[size_t(v)];
    out.clear();
    // The working tables cover only the rows low .. top, so a voice reaching outside them gets no
    // tones rather than reading beyond them.
    if (nr == 0 || r0 < ch.low || r1 > ch.top)
        return;

    // Best path: scores of the previous and the current segment, predecessors
    // of all segments.
    std::vector<float> prev(size_t(nr), 0.0f), cur(size_t(nr), 0.0f);
    // For each segment and row, the row offset the best path came from; read backwards once the
    // last segment is scored.
    std::vector<std::int16_t> pred(size_t(S) * size_t(nr), 0);
    const bool edgeBoost = ch.n == 2 || ch.n == 3;
    for (int j = 0; j < S; ++j) {
        // The best row so far, from which a path may jump to a starting tone. Equal scores keep
        // the lower row.
        int bestRow = 0;
        for (int i = 1; i < nr; ++i)
            if (prev[size_t(i)] > prev[size_t(bestRow)])
                bestRow = i;
        const float whole = ch.chainEnergy(j);
        for (int i = 0; i < nr; ++i) {
            const int r = r0 + i;
            std::int16_t& p = pred[size_t(j) * size_t(nr) + size_t(i)];
            // A row the voice does not own adds nothing, but hands its score on, so a path can
            // wait there through segments given to other voices.
            if (ch.ownerAt(j, r) != k) {
                cur[size_t(i)] = j == 0 ? 0.0f : prev[size_t(i)];
                p = std::int16_t(i);
                continue;
            }
            float F = ch.rowEnergy(j, r);
            // In chains of two or three voices the outer ones are drawn to the edges: for the
            // lowest voice a row with at most a quarter of the energy beneath it counts triple,
            // for the highest one with at most a quarter above it. With a total of 100 and 20
            // beneath, the energy is tripled.
            if (edgeBoost && whole > 0.0f) {
                if (k == 0 && ch.energyBelow(j, r) / whole <= 0.25f)
                    F *= 3.0f;
                else if (k == ch.n - 1 && (whole - ch.energyBelow(j, r + 1)) / whole <= 0.25f)
                    F *= 3.0f;
            }
            // A path changes rows only where an area begins, and there the full energy counts;
            // staying in a row earns a quarter. If the best row has 10 and goes on with energy 8,
            // it reaches 12, while a new area of energy 3 elsewhere reaches 13 and wins.
            if (ch.begins(j, r)) {
                cur[size_t(i)] = j == 0 ? F : prev[size_t(bestRow)] + F;
                p = std::int16_t(j == 0 ? i : bestRow);
            } else {
                cur[size_t(i)] = (j == 0 ? 0.0f : prev[size_t(i)]) + 0.25f * F;
                p = std::int16_t(i);
            }
        }
        prev.swap(cur);
    }
    int row = 0;
    for (int i = 1; i < nr; ++i)
        if (prev[size_t(i)] > prev[size_t(row)])
            row = i;
    std::vector<int> path(static_cast<size_t>(S));
    // Walks back from the best final row: the row of segment j is stored first, then replaced by
    // its predecessor, which is the row in segment j - 1.
    for (int j = S - 1; j >= 0; --j) {
        path[size_t(j)] = r0 + row;
        row = pred[size_t(j) * size_t(nr) + size_t(row)];
    }
    if (ch.record >= 0) {
        std::vector<int>& stored = (*in.research)[size_t(ch.record)].paths[size_t(k)];
        stored.resize(size_t(S));
        for (int j = 0; j < S; ++j)
            stored[size_t(j)] = path[size_t(j)] + in.minPitch;
    }

    std::vector<int> loud(static_cast<size_t>(S));
    std::vector<char> begins(static_cast<size_t>(S)), goesOn(static_cast<size_t>(S));
    for (int j = 0; j < S; ++j) {
        const int r = path[size_t(j)];
        loud[size_t(j)] = loudness(in, ch, v, r, j);
        // A start needs ownership by this voice, whereas going on needs only the area's state.
        begins[size_t(j)] = ch.begins(j, r) && ch.ownerAt(j, r) == k;
        goesOn[size_t(j)] = ch.entry(j, r).state == 2;
    }
    const std::vector<std::int32_t>& ticks = in.areas->rowVector(in.level);
    int b = 0;
    while (b < S) {
        if (!begins[size_t(b)]) {
            ++b;
            continue;
        }
        // The stretch that may become one tone: the path stays in the row and the same area
        // carries on.
        int e0 = b;
        while (e0 + 1 < S && path[size_t(e0 + 1)] == path[size_t(b)] && goesOn[size_t(e0 + 1)])
            ++e0;
        // At least one loud segment is required, yet the tone begins at b, so a soft start before
        // the first loud segment is kept.
        int m = b;
        while (m <= e0 && loud[size_t(m)] != 1)
            ++m;
        if (m <= e0) {
            // After the first loud segment the tone lasts until a quiet one. Loudness 0, 1, 0, -1,
            // 1 gives a tone over the first three segments; the late loud one is lost, as the
            // search resumes after the whole stretch.
            int e = m;
            while (e + 1 <= e0 && loud[size_t(e + 1)] != -1)
                ++e;
            // These ticks are still in tone-area time, which recogChords relies on when it looks
            // for tones starting at a segment.
            const int beginTick = ticks[size_t(ch.positions[size_t(b)])];
            const int endTick = ticks[size_t(ch.positions[size_t(e + 1)])];
            // The start ticks are document time: the tone's middle there.
            if (in.startTicks < (beginTick + endTick) / 2 + in.centre) {
                const int r = path[size_t(b)];
                ToneSeg tone;
                tone.pitch = r + in.minPitch;
                tone.alter = in.areas->keyEntryAt(in.level, in.key, r, ch.positions[size_t(b)], in.stdPitch);
                tone.beginTick = beginTick;
                tone.endTick = endTick;
                out.push_back(tone);
            }
        }
        b = e0 + 1;
    }
}

void NeuroRecog::settleToneTimes(const Inputs& in, const Chain& ch, std::vector<ToneSeg>& tones) const
{
    if (tones.empty())
        return;
    const std::vector<std::int32_t>& ticks = in.areas->rowVector(in.level);
    const int S = ch.segCount;
    auto tickAt = [&](int j) { return int(ticks[size_t(ch.positions[size_t(j)])]); };
    const int samples = in.areas->numSamples();
    for (ToneSeg& t : tones) {
        // The tone's last segment: the last one that begins before its end.
        int lo = 0;
        // S is a valid border index, since there are S + 1 borders. With borders 0, 10, 20, 30 and
        // an end of 20 the search stops at segment 1, because a segment starting exactly at the
        // end does not count.
        int hi = S;
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            if (tickAt(mid) < t.endTick)
                lo = mid;
            else
                hi = mid;
        }
        const int last = std::max(int(t.beginTick), tickAt(lo));
        // Has to be found before the begin is moved, because the release search works in tone-area
        // ticks.
        const int end = releaseTick(in, t.pitch - in.minPitch, t.beginTick, last, t.endTick);
        // The begin is held to the last sample at the latest and the end at least one tick after
        // it, so no tone loses all its length at the recording's end.
        t.beginTick = std::min(t.beginTick + in.centre, std::max(0, samples - 1));
        t.endTick = std::max(t.beginTick + 1, std::min(end + in.centre, samples));
    }
}

int NeuroRecog::releaseTick(const Inputs& in, int row, int begin, int last, int end) const
{
    // The look-back starts one window before the last segment, but not before the tone. All
    // indices into the peaks below are relative to this tick.
    const int from = std::max(begin, last - in.window);
    if (end - from < 2)
        return end;
    // The row's carpet peak per tick from the look-back on, and the largest
    // peak from each tick to the end.
    std::vector<float> peak(size_t(end - from));
    for (int x = from; x < end; ++x)
        peak[size_t(x - from)] = in.areas->peakAmplAt(row, x, in.stdPitch);
    std::vector<float> tail(peak.size());
    float m = 0.0f;
    // Filled from the end, so each value is the largest peak from its tick onwards.
    for (size_t i = peak.size(); i-- > 0;) {
        m = std::max(m, peak[i]);
        tail[i] = m;
    }
    // Starts at least one tick after the begin, so that there is an earlier peak to compare with.
    for (int x = std::max(last, begin + 1); x < end; ++x) {
        float before = 0.0f;
        for (int y = std::max(begin, x - in.window); y < x; ++y)
            before = std::max(before, peak[size_t(y - from)]);
        // Testing the largest remaining peak, not the current one, ignores dips that recover.
        // Peaks 8, 9, 8, 3, 2 with a window of 2 give a release at the 3, below half of 9; if the
        // last were 5 instead of 2, the end would stay. Silence throughout also keeps the end.
        if (tail[size_t(x - from)] < 0.5f * before)
            return x;
    }
    return end;
}

void NeuroRecog::recogChords(const Inputs& in, Chain& ch) const
{
    const int S = ch.segCount;
    const std::vector<std::int32_t>& ticks = in.areas->rowVector(in.level);
    auto tickAt = [&](int j) { return int(ticks[size_t(ch.positions[size_t(j)])]); };
    // Area ticks in document time, as rhythm time.
    auto rhythmT = [&](int t) {
        return in.tempoMap->timeToRhythmT(m_toneRecog->tickL(t + in.centre - in.startTicks));
    };

    // Every tone as a chord of one tone; chords hold their tones by rising pitch.
    std::vector<std::vector<std::vector<ToneSeg>>> chords(size_t(ch.n));
    for (int k = 0; k < ch.n; ++k)
        for (const ToneSeg& t : (*in.result)[size_t(ch.c[size_t(k)])])
            chords[size_t(k)].push_back({t});
    // Per chain position, the first chord not yet passed. It only moves forward, which works
    // because recogVoice delivers its tones by rising start.
    std::vector<size_t> cursor(size_t(ch.n), 0);
    std::vector<char> starts(size_t(ch.n));
    std::vector<int> startPitches;
    struct Candidate
    {
        int row;
        double value;
    };
    std::vector<Candidate> candidates;

    for (int j = 0; j < S; ++j) {
        const int T = tickAt(j);
        // Pitches starting in this segment in any voice of the chain, also those without chords,
        // and in K the latest end among them.
        startPitches.clear();
        int K = 0;
        bool any = false;
        for (int k = 0; k < ch.n; ++k) {
            const auto& list = chords[size_t(k)];
            size_t& c = cursor[size_t(k)];
            while (c < list.size() && list[c].front().beginTick < T)
                ++c;
            starts[size_t(k)] = c < list.size() && list[c].front().beginTick == T;
            if (starts[size_t(k)]) {
                any = true;
                for (const ToneSeg& t : list[c]) {
                    startPitches.push_back(t.pitch);
                    K = std::max(K, int(t.endTick));
                }
            }
        }
        if (!any)
            continue;

        candidates.clear();
        // Candidates are areas beginning in this very segment whose pitch is not already started
        // by a voice.
        for (int r = ch.low; r <= ch.top; ++r) {
            if (!ch.begins(j, r))
                continue;
            if (std::find(startPitches.begin(), startPitches.end(), r + in.minPitch) != startPitches.end())
                continue;
            double value = 0.0;
            // The strongest mean energy per tick while the area goes on, using only segments that
            // end no later than the longest starting tone.
            for (int i = j; i < S; ++i) {
                const int end = tickAt(i + 1);
                if (end > K || (i > j && ch.entry(i, r).state != 2))
                    break;
                value = std::max(value, double(ch.rowEnergy(i, r)) / (end - tickAt(i)));
            }
            if (value > 0.0)
                candidates.push_back({r, value});
        }
        // Strong candidates choose first, as a chord may fill up; the stable sort leaves equal
        // ones in order of rising pitch.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.value > b.value; });

        for (const Candidate& cand : candidates) {
            const int p = cand.row + in.minPitch;
            int best = -1;
            int bestCost = 0;
            for (int k = 0; k < ch.n; ++k) {
                const int v = ch.c[size_t(k)];
                const EnsRecogValues& vv = in.voice(v);
                if (!starts[size_t(k)] || !vv.chords || p < in.groups->effMinPitch[size_t(v)] ||
                    p > in.groups->effMaxPitch[size_t(v)])
                    continue;
                const std::vector<ToneSeg>& chord = chords[size_t(k)][cursor[size_t(k)]];
                if (int(chord.size()) >= vv.chordsMaxTones)
                    continue;
                // Chords are kept by rising pitch, so the first and last tones are the extremes.
                const int lo = chord.front().pitch;
                const int hi = chord.back().pitch;
                const int span = std::max(hi, p) - std::min(lo, p);
                if (span > vv.chordsMaxInterval)
                    continue;
                if (vv.chordsOnlyLongDur &&
                    vv.chordsOnlyDurMin <
                        nearestNoteValue(rhythmT(chord.front().endTick) - rhythmT(chord.front().beginTick)))
                    continue;
                // The candidate must be loud by this voice's own threshold in at least one segment
                // within the chord's duration, while its area still goes on.
                for (int i = j; i < S; ++i) {
                    if (tickAt(i + 1) > chord.front().endTick || (i > j && ch.entry(i, cand.row).state != 2))
                        break;
                    if (loudness(in, ch, v, cand.row, i) == 1) {
                        // A pitch inside the chord costs nothing, one outside costs the widened
                        // span. For a chord 60 .. 64, pitch 62 costs 0 and 67 costs 7. Equal costs
                        // leave the tone with the lower voice.
                        const int cost = (lo <= p && p <= hi) ? 0 : span;
                        if (best < 0 || cost < bestCost) {
                            best = k;
                            bestCost = cost;
                        }
                        break;
                    }
                }
            }
            if (best < 0)
                continue;
            std::vector<ToneSeg>& chord = chords[size_t(best)][cursor[size_t(best)]];
            ToneSeg tone;
            tone.pitch = p;
            tone.alter = in.areas->keyEntryAt(in.level, in.key, cand.row, ch.positions[size_t(j)], in.stdPitch);
            // The added tone takes the chord's times, not those of its own area, so all tones of a
            // chord begin and end together.
            tone.beginTick = chord.front().beginTick;
            tone.endTick = chord.front().endTick;
            // Inserting before the first higher pitch keeps the order on which the interval test
            // for the next candidate depends.
            auto at = std::find_if(chord.begin(), chord.end(), [p](const ToneSeg& t) { return t.pitch > p; });
            chord.insert(at, tone);
        }
    }
    // Flattens the chords back into the voice's list, which is then ordered by start and, within a
    // chord, by pitch.
    for (int k = 0; k < ch.n; ++k) {
        std::vector<ToneSeg>& out = (*in.result)[size_t(ch.c[size_t(k)])];
        out.clear();
        for (const auto& chord : chords[size_t(k)])
            out.insert(out.end(), chord.begin(), chord.end());
    }
}
