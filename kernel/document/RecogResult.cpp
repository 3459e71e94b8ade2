/*
 * Derives the musical positions of recognised tones in two stages and keeps the lookups over them.
 * calcRhythm reads the samples in orderByBegin order and writes quantised rhythm positions;
 * calcScorePositions reads those in orderByRhythm order and writes the score positions and
 * difference flags. Neither stage refreshes the lookups, so updateIndices has to run by sample
 * before the first and by rhythm between the two. createAccompaniments replaces whole tone lists
 * and likewise leaves the lookups to its caller. The segment positions used by calcRhythm are
 * computed on demand and cached.
 */
#include "document/RecogResult.h"

#include "analysis/PitchHelpers.h"
#include "document/VoiceTable.h"
#include "export/AccompanimentCreator.h"
#include "export/AccompanimentForMelCreator.h"
#include "music/RhythmQuant.h"
#include "recog/BeatTable.h"
#include "recog/OnsetValues2.h"
#include "serializer/SerializeWhole.h"

#include <algorithm>
#include <numeric>

namespace {

// The sample times (seconds) of [begin, end) relative to the first beat.
void recogResultSampleTimes(const BeatTable& beats, int begin, int end, double& beginTime, double& endTime)
{
    // Samples before the first beat are pulled up to it. With startTick 100, a tone from 90 to 130
    // becomes 0 to 30 ticks, and one from 90 to 95 becomes 0 to 1 tick, so it keeps a positive
    // length.
    beginTime = std::max(0, begin - int(beats.startTick)) * beats.tickLength;
    endTime = std::max(1, end - int(beats.startTick)) * beats.tickLength;
}

template <typename Key>
void recogResultAddToIndex(IntervalIndex<Key>& index, Key begin, Key end, int tone)
{
    // begin goes in first: a breakpoint added behind it does not move its position, while adding
    // begin after end could leave last one too low. The tone is entered up to, but not including,
    // the bucket that starts at its end.
    const int first = index.insertBreakpoint(begin);
    const int last = index.insertBreakpoint(end);
    for (int i = first; i < last; ++i)
        index.buckets[size_t(i)].push_back(tone);
}

// The quantisation of the score grid: 1/32, rests 1/32, triplets, no minimum
// chord time.
CQuantSettings recogResultScoreGrid()
{
    CQuantSettings grid;
    grid.raster = 32;
    grid.rest0 = 32;
    grid.triplet = 1;
    grid.minChordTimeMs = 0;
    return grid;
}

} // namespace

RecogResult::RecogResult()
{
    reset(1);
}

void RecogResult::voiceRange(int voice, int& first, int& last) const
{
    if (voice < 0) {
        first = 0;
        last = tones.size();
    } else {
        first = voice;
        last = voice + 1;
    }
}

void RecogResult::reset(int voiceCount)
{
    params = RecogParams();
    key = CMusicKey();
    quant = CQuantSettings();
    quant.minChordTimeMs = 0;
    // A negative count gives a result without voices.
    tones = QVector<QVector<RecogTone>>(std::max(0, voiceCount));
    updateIndices(-1, true, true);
    scoreDiffers = QVector<bool>(tones.size(), false);
    segmentRhythmValid = false;
    segmentRhythm.clear();
}

void RecogResult::updateIndices(int voice, bool bySample, bool byRhythm)
{
    // Lookups are resized just here. After the number of voices has changed, a run with -1 must
    // therefore come before a single-voice run, which indexes these lists by voice.
    if (voice < 0) {
        orderByBegin.resize(tones.size());
        orderByRhythm.resize(tones.size());
        sampleIndex.resize(tones.size());
        rhythmIndex.resize(tones.size());
    }
    int first = 0;
    int last = 0;
    voiceRange(voice, first, last);
    for (int v = first; v < last; ++v) {
        const QVector<RecogTone>& list = tones.at(v);
        if (bySample) {
            QVector<int>& order = orderByBegin[v];
            order.resize(list.size());
            std::iota(order.begin(), order.end(), 0);
            // Tones that begin together keep their storage order, so the result is the same on
            // every rebuild.
            std::stable_sort(order.begin(), order.end(),
                             [&list](int a, int b) { return list.at(a).beginSample < list.at(b).beginSample; });
        }
        if (byRhythm) {
            QVector<int>& order = orderByRhythm[v];
            order.resize(list.size());
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(),
                             [&list](int a, int b) { return list.at(a).rhythmBegin < list.at(b).rhythmBegin; });
        }
        if (bySample) {
            IntervalIndex<int>& index = sampleIndex[v];
            index.clear();
            // Filled in sorted order, so the tones within a bucket are ascending by begin.
            for (int t : orderByBegin.at(v))
                recogResultAddToIndex(index, list.at(t).beginSample, list.at(t).endSample, t);
        }
        if (byRhythm) {
            IntervalIndex<double>& index = rhythmIndex[v];
            index.clear();
            for (int t : orderByRhythm.at(v))
                recogResultAddToIndex(index, list.at(t).rhythmBegin.toDouble(), list.at(t).rhythmEnd.toDouble(), t);
        }
    }
}

void RecogResult::calcRhythm(int voice, OnsetValues2* onsets, const BeatTable& beats, const VoiceTable& voices,
                             int method, bool popPool)
{
    int first = 0;
    int last = 0;
    voiceRange(voice, first, last);
    for (int v = first; v < last && v < voices.voiceValues().size(); ++v) {
        const VoiceValues& values = voices.voiceValues().at(v);
        // Voices of other types keep the rhythm positions they have.
        if (values.type != VoiceValues::Ensemble && values.type != VoiceValues::Singing)
            continue;
        QVector<RecogTone>& list = tones[v];
        const QVector<int>& order = orderByBegin.at(v);
        const size_t n = size_t(order.size());
        // From here on entry k belongs to the k-th tone by begin, not to tone k of the list; the
        // write-back at the end goes through the same order.
        std::vector<double> begins(n), ends(n), rBegins, rEnds;
        for (size_t k = 0; k < n; ++k) {
            const RecogTone& tone = list.at(order.at(int(k)));
            recogResultSampleTimes(beats, tone.beginSample, tone.endSample, begins[k], ends[k]);
        }
        convertToneTimesToRhythmT(begins, ends, beats.tempoMap, rBegins, rEnds);

        // Entries stay at -1 for tones that begin on no segment.
        std::vector<CFraction> fixed(n, CFraction(-1, 1));
        const CQuantSettings undefinedQuant(CQuantSettings::undefined);
        // A voice counts as having no quantisation of its own when its raster equals that of the
        // undefined settings; the other fields are not looked at.
        if (method >= 4 && !popPool && onsets && values.type == VoiceValues::Ensemble &&
            values.ensQuant.raster == undefinedQuant.raster) {
            calcSegmentRhythm(*onsets, beats);
            const std::vector<std::int32_t>& starts = onsets->segData.segmentStarts();
            // The cached positions can be fewer than the segment starts, since the last start may
            // have no segment after it, so the smallest of the three sizes limits the search.
            const int segments = std::min({ onsets->segData.segmentCount(), int(starts.size()),
                                            int(segmentRhythm.size()) });
            // Tones and segment starts are both ascending, so one forward walk matches them. With
            // starts 0, 40, 90 and tones at 40, 60, 90, the first and last tone match and 60 does
            // not. s stays on a matching start, so further tones of a chord beginning there match
            // as well.
            int s = 0;
            for (size_t k = 0; k < n; ++k) {
                const int begin = list.at(order.at(int(k))).beginSample;
                while (s < segments && starts[size_t(s)] < begin)
                    ++s;
                if (s < segments && starts[size_t(s)] == begin)
                    fixed[k] = segmentRhythm.at(s);
            }
        }

        std::vector<CFraction> outBegins, outEnds;
        quantizeToneRhythmTimes(begins, ends, rBegins, rEnds, nullptr, &fixed, beats.musicTime, beats.upbeat,
                                voices.quantSettings(v, quant), outBegins, outEnds);
        for (size_t k = 0; k < n; ++k) {
            RecogTone& tone = list[order.at(int(k))];
            // This can change the order by rhythm position, which leaves orderByRhythm and
            // rhythmIndex out of date for this voice.
            tone.rhythmBegin = outBegins[k];
            tone.rhythmEnd = outEnds[k];
        }
    }
}

void RecogResult::calcScorePositions(int voice, const BeatTable& beats)
{
    // One flag per voice: a single voice's run after the voice count grew
    // adds the missing flags before it writes its own.
    if (voice < 0 || scoreDiffers.size() < tones.size())
        scoreDiffers.resize(tones.size());
    int first = 0;
    int last = 0;
    voiceRange(voice, first, last);
    for (int v = first; v < last; ++v) {
        // Read through a const view: a list shared with an undo step is only
        // copied when one of its score positions really changes.
        const QVector<RecogTone>* list = &qAsConst(tones)[v];
        const QVector<int>& order = orderByRhythm.at(v);
        const size_t n = size_t(order.size());
        std::vector<double> begins(n), ends(n);
        for (size_t k = 0; k < n; ++k) {
            const RecogTone& tone = list->at(order.at(int(k)));
            begins[k] = tone.rhythmBegin.toDouble();
            ends[k] = tone.rhythmEnd.toDouble();
        }
        std::vector<CFraction> outBegins, outEnds;
        // The rhythm positions also take the place of the times in seconds, so this stage uses
        // neither samples nor the tempo map; from the beat table it takes just the bars and the
        // upbeat.
        quantizeToneRhythmTimes(begins, ends, begins, ends, nullptr, nullptr, beats.musicTime, beats.upbeat,
                                recogResultScoreGrid(), outBegins, outEnds);
        for (size_t k = 0; k < n; ++k) {
            const int t = order.at(int(k));
            if (list->at(t).quantBegin == outBegins[k] && list->at(t).quantEnd == outEnds[k])
                continue;
            // Writing unshares the lists (the outer one too, when shared).
            QVector<RecogTone>& own = tones[v];
            // If the lists were shared, the old pointer still shows the copy without the new
            // positions, and both the remaining steps and the comparison below need the written
            // ones.
            list = &own;
            RecogTone& tone = own[t];
            tone.quantBegin = outBegins[k];
            tone.quantEnd = outEnds[k];
        }
        bool differs = false;
        // Compares the whole voice, not just the tones rewritten above, so the flag also returns
        // to false once all positions agree.
        for (const RecogTone& tone : *list) {
            if (tone.quantBegin != tone.rhythmBegin || tone.quantEnd != tone.rhythmEnd) {
                differs = true;
                break;
            }
        }
        scoreDiffers[v] = differs;
    }
}

void RecogResult::calcSegmentRhythm(const OnsetValues2& onsets, const BeatTable& beats)
{
    // The flag alone decides whether the cache is used; the arguments are not compared with those
    // of the earlier call. After a change of the onsets, the beat table or quant,
    // invalidateSegmentRhythm has to be called first.
    if (segmentRhythmValid)
        return;
    const std::vector<std::int32_t>& bounds = onsets.segData.segmentStarts();
    // Each segment needs the next start as its end: starts 0, 40, 90 give the two segments 0 to 40
    // and 40 to 90. An empty list gives -1, and the loop does not run.
    const int count = std::min(onsets.segData.segmentCount(), int(bounds.size()) - 1);
    std::vector<double> begins, ends, rBegins, rEnds;
    for (int i = 0; i < count; ++i) {
        double b = 0.0;
        double e = 0.0;
        recogResultSampleTimes(beats, bounds[size_t(i)], bounds[size_t(i + 1)], b, e);
        begins.push_back(b);
        ends.push_back(e);
    }
    convertToneTimesToRhythmT(begins, ends, beats.tempoMap, rBegins, rEnds);
    // A copy, so that switching triplets off here leaves the global settings alone.
    CQuantSettings settings = quant;
    settings.triplet = 0;
    std::vector<CFraction> outBegins, outEnds;
    quantizeToneRhythmTimes(begins, ends, rBegins, rEnds, nullptr, nullptr, beats.musicTime, beats.upbeat, settings,
                            outBegins, outEnds);
    // Only the beginnings are kept; entry i belongs to segment i, which is how calcRhythm looks
    // them up.
    segmentRhythm = QVector<CFraction>(outBegins.begin(), outBegins.end());
    segmentRhythmValid = true;
}

QVector<RecogSelTone> RecogResult::tonesDifferingFromScore() const
{
    QVector<RecogSelTone> list;
    // Voices without a flag yet are passed over, so calcScorePositions has to have run for a voice
    // before its differences show up here.
    for (int v = 0; v < tones.size() && v < scoreDiffers.size(); ++v) {
        if (!scoreDiffers.at(v))
            continue;
        const QVector<RecogTone>& voiceTones = tones.at(v);
        for (int i = 0; i < voiceTones.size(); ++i) {
            const RecogTone& tone = voiceTones.at(i);
            if (tone.quantBegin != tone.rhythmBegin || tone.quantEnd != tone.rhythmEnd)
                list.append(RecogSelTone(v, i));
        }
    }
    return list;
}

bool RecogResult::differsFromScore() const
{
    return scoreDiffers.contains(true);
}

bool RecogResult::hasTones() const
{
    return std::any_of(tones.begin(), tones.end(), [](const QVector<RecogTone>& list) { return !list.isEmpty(); });
}

int RecogResult::toneSamplesInRange(int voice, int lowPitch, int highPitch) const
{
    int sum = 0;
    // Overlapping tones count in full: 0 to 100 and 50 to 150 add up to 200. The voice must be a
    // real index, as -1 is not expanded here.
    for (const RecogTone& tone : tones.at(voice)) {
        if (tone.pitch >= lowPitch && tone.pitch <= highPitch)
            sum += tone.endSample - tone.beginSample;
    }
    return sum;
}

bool RecogResult::needsAccidental(int pitch) const
{
    // Seven semitones per fifth move the key's tonic to C, where the steps outside the scale are
    // the black keys. In G major (fifths 1), F sharp 66 becomes 59, a white key, and needs no
    // accidental; F 65 becomes 58, a black key, and needs one.
    return isBlackKey(pitch - 7 * key.fifths);
}

const std::vector<int>* RecogResult::tonesAtSample(int voice, int sample) const
{
    // Needs one real voice, not -1, and shows the tones as they were at the last updateIndices by
    // sample.
    return sampleIndex.at(voice).bucketAt(sample);
}

const std::vector<int>* RecogResult::tonesAtRhythm(int voice, double position) const
{
    return rhythmIndex.at(voice).bucketAt(position);
}

void RecogResult::serialize(CSerializer& ser)
{
    if (!serializeWhole(ser, *this, RecogResult(), [](RecogResult& r, CSerializer& s) { r.serializeFields(s); }) ||
        ser.isStoring())
        return;
    // The record carries its own flag count; this brings the flags to one per voice whatever that
    // count was, before the lookups are rebuilt.
    scoreDiffers.resize(tones.size());
    updateIndices(-1, true, true);
    segmentRhythmValid = false;
    segmentRhythm.clear();
}

void RecogResult::serializeFields(CSerializer& ser)
{
    int version = 1;
    ser.serVersion(version);
    params.serialize(ser);
    key.serialize(ser);
    quant.serialize(ser);
    int voiceCount = tones.size();
    ser.serInt32(voiceCount);
    // A voice takes at least its tone count; a tone 45 bytes.
    if (!ser.isStoring()) {
        // Checked before the allocation, so a damaged count cannot ask for a huge vector.
        if (!ser.canReadCount(voiceCount, 4))
            return;
        tones = QVector<QVector<RecogTone>>(voiceCount);
    }
    for (QVector<RecogTone>& list : tones) {
        int toneCount = list.size();
        ser.serInt32(toneCount);
        if (!ser.isStoring()) {
            if (!ser.canReadCount(toneCount, 45))
                return;
            list = QVector<RecogTone>(toneCount);
        }
        for (RecogTone& tone : list) {
            tone.serialize(ser);
            if (!ser.isStreamOk())
                return;
        }
    }
    int flagCount = scoreDiffers.size();
    ser.serInt32(flagCount);
    if (!ser.isStoring()) {
        if (!ser.canReadCount(flagCount, 1))
            return;
        scoreDiffers = QVector<bool>(flagCount, false);
    }
    for (int i = 0; i < scoreDiffers.size(); ++i) {
        unsigned char flag = scoreDiffers.at(i) ? 1 : 0;
        ser.serBYTE(flag);
        scoreDiffers[i] = flag != 0;
    }
}

void RecogResult::createAccompaniments(int voice, const BeatTable& beats, const VoiceTable& voices,
                                       const RecogHarmonies& harmonies)
{
    int first = 0;
    int last = 0;
    voiceRange(voice, first, last);
    const QVector<VoiceValues>& values = voices.voiceValues();
    for (int v = first; v < last && v < tones.size() && v < values.size(); ++v) {
        const VoiceValues& vv = values[v];
        if (vv.type == VoiceValues::Acc) {
            AccompanimentCreator creator;
            creator.create(vv.minPitch, vv.maxPitch, &vv.acc, &beats, &harmonies, key.fifths, &tones[v]);
        } else if (vv.type == VoiceValues::AccForMel) {
            // Cleared before the staff is checked, so a voice whose staff is no melody with
            // accompaniment ends up empty instead of keeping old tones.
            tones[v].clear();
            int staff = 0;
            int n = 0;
            voices.staffOfVoice(v, staff, n);
            if (staff < voices.staffCount() && voices.isMelodyWithAccStaff(staff)) {
                // The creator is given this result and the index of the staff's first voice, so
                // the new tones are gathered apart and put in place once it has finished. The
                // tones of that first voice have to be there beforehand.
                QVector<RecogTone> out;
                AccompanimentForMelCreator creator;
                creator.create(vv.minPitch, vv.maxPitch, vv.accForMel, &beats, &harmonies, this,
                               voices.voiceIndex(staff, 0), &out);
                tones[v] = out;
            }
        }
    }
}
