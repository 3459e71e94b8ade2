/*
 * Holds what is selected in a document, one kind at a time: beats, tones or harmonies, stored as
 * indices, plus an anchor voice and a position. The range methods gather the items lying wholly
 * between two corners; the extend and step methods find the edge opposite the anchor, then select
 * again from there to the new edge. Toggling edits a sorted list and moves the anchor to the edge
 * that changed. The indices refer to the document's present lists, so removeInvalid has to run
 * after those lists shrink. A list counts only while kind names it.
 */
#include "edit/RecogSel.h"

#include "document/RecogDoc.h"
#include "serializer/CSerializer.h"

#include <algorithm>

namespace {

// Stands for "no position". It lies below the 0/1 that removeInvalid uses as the lowest position,
// so callers can tell it from a real one.
CFraction recogSelNoFraction()
{
    return CFraction(-1, 1);
}

// Distance between two positions, as a fraction (never negative).
CFraction recogSelDist(CFraction a, CFraction b)
{
    return (a - b).abs();
}

// Whichever of lo and hi lies nearer to x; lo on a tie.
CFraction recogSelNearer(CFraction lo, CFraction hi, CFraction x)
{
    return recogSelDist(hi, x) < recogSelDist(lo, x) ? hi : lo;
}

bool recogSelHarmonyValid(const RecogDoc& doc, int index)
{
    return index >= 0 && index < doc.harmonies().harmonies.size();
}

// Calls f(tone) for every selected tone that names an existing tone.
template <typename F>
void recogSelForTones(const RecogSel& sel, const RecogDoc& doc, F f)
{
    for (const RecogSelTone& t : sel.selTones) {
        if (t.isValid(doc))
            f(t.tone(doc));
    }
}

// Does the same on tone lists handed in by the caller, which need not be the document's. The
// bounds are checked against those lists, so a selected tone they lack is skipped.
template <typename F>
void recogSelForToneLists(const RecogSel& sel, const QVector<QVector<RecogTone>>& tones, F f)
{
    for (const RecogSelTone& t : sel.selTones) {
        if (t.voice >= 0 && t.voice < tones.size() && t.index >= 0 && t.index < tones[t.voice].size())
            f(tones[t.voice][t.index]);
    }
}

// Minimum (wantMin) or maximum of value over the selected tones, from start.
template <typename T, typename V>
T recogSelToneExtreme(const RecogSel& sel, const RecogDoc& doc, T start, bool wantMin, V value)
{
    // With no valid tone the start value itself comes back. It is also a limit: a minimum cannot
    // come out above it, nor a maximum below it.
    T result = start;
    recogSelForTones(sel, doc, [&](const RecogTone& tone) {
        const T v = value(tone);
        if (wantMin ? v < result : result < v)
            result = v;
    });
    return result;
}

// Like recogSelToneExtreme for rhythm positions that start at the first
// valid tone's value (-1/1 without one).
template <typename V>
CFraction recogSelFirstExtreme(const RecogSel& sel, const QVector<QVector<RecogTone>>& tones, bool wantMin, V value)
{
    bool any = false;
    CFraction result = recogSelNoFraction();
    recogSelForToneLists(sel, tones, [&](const RecogTone& tone) {
        const CFraction v = value(tone);
        // The first tone is taken without comparing. Otherwise the -1/1 placeholder would win
        // every minimum over positions from 0 up.
        if (!any || (wantMin ? v < result : result < v))
            result = v;
        any = true;
    });
    return result;
}

} // namespace

void RecogSel::setBeats(const QVector<int>& list)
{
    if (list.isEmpty()) {
        // Only kind is reset; the old list stays in its field, so code must look at kind before it
        // reads beats, harmonies or selTones.
        kind = KindNone;
        return;
    }
    kind = KindBeats;
    beats = list;
}

void RecogSel::setHarmonies(const QVector<int>& list)
{
    if (list.isEmpty()) {
        kind = KindNone;
        return;
    }
    kind = KindHarmonies;
    harmonies = list;
}

void RecogSel::setTones(const QVector<RecogSelTone>& list)
{
    if (list.isEmpty()) {
        kind = KindNone;
        return;
    }
    kind = KindTones;
    // The list is stored as given, without sorting. It has to be in ascending order already,
    // because indexOfSelTone searches it by halving.
    selTones = list;
}

// The tone is selected and the anchor voice set even when the index names no existing tone; only
// the position then keeps its earlier value, as there is no begin to read.
void RecogSel::setTone(const RecogDoc& doc, int voice, int index)
{
    kind = KindTones;
    selTones = {RecogSelTone(voice, index)};
    anchorVoice = voice;
    const RecogSelTone ref(voice, index);
    if (ref.isValid(doc))
        position = ref.tone(doc).quantBegin;
}

void RecogSel::setHarmony(const RecogDoc& doc, int index)
{
    kind = KindHarmonies;
    harmonies = {index};
    if (recogSelHarmonyValid(doc, index))
        position = doc.harmonies().harmonies[index].begin;
}

// Compares only the list that kind names, because the other lists may hold leftovers from an
// earlier selection. Anchor, position and userData count for each kind.
bool RecogSel::operator==(const RecogSel& other) const
{
    if (kind != other.kind)
        return false;
    if (kind == KindBeats && beats != other.beats)
        return false;
    if (kind == KindTones && selTones != other.selTones)
        return false;
    if (kind == KindHarmonies && harmonies != other.harmonies)
        return false;
    return anchorVoice == other.anchorVoice && position == other.position && userData == other.userData;
}

// Writes kind, the list belonging to it, the anchor voice and the position, and reads them back in
// that same order. userData is not stored, so after reading it has its default value.
void RecogSel::serialize(CSerializer& ser)
{
    if (ser.isStoring()) {
        int version = 2;
        ser.serVersion(version);
        int k = kind;
        ser.serInt32(k);
        if (kind == KindBeats || kind == KindHarmonies) {
            // Works on a copy: the serializer's calls take a variable they can also fill when
            // reading, and storing should leave the selection untouched.
            QVector<int> list = kind == KindBeats ? beats : harmonies;
            int count = list.size();
            ser.serInt32(count);
            for (int& v : list)
                ser.serInt32(v);
        } else if (kind == KindTones) {
            int count = selTones.size();
            ser.serInt32(count);
            for (RecogSelTone t : selTones) {
                unsigned char toneVersion = 1;
                ser.serVersion8(toneVersion);
                ser.serInt32(t.voice);
                ser.serInt32(t.index);
            }
        }
        int anchor = anchorVoice;
        ser.serInt32(anchor);
        CFraction pos = position;
        pos.serialize(ser);
        return;
    }

    *this = RecogSel();
    // Reading fills a separate object that is copied over only at the very end. Each early return
    // thus leaves the freshly reset selection, not a half-read one.
    RecogSel read;
    int version = 2;
    ser.serVersion(version);
    ser.serInt32(read.kind);
    if (read.kind == KindBeats || read.kind == KindHarmonies) {
        int count = 0;
        ser.serInt32(count);
        // Checks the count against 4 bytes per index before resizing, so that a damaged count does
        // not lead to a huge or negative size.
        if (!ser.canReadCount(count, 4))
            return;
        QVector<int>& list = read.kind == KindBeats ? read.beats : read.harmonies;
        list.resize(count);
        for (int& v : list)
            ser.serInt32(v);
    } else if (read.kind == KindTones) {
        int count = 0;
        ser.serInt32(count);
        // Each tone takes 9 bytes: one for its version and four each for voice and index.
        if (!ser.canReadCount(count, 9))
            return;
        read.selTones.resize(count);
        for (RecogSelTone& t : read.selTones) {
            unsigned char toneVersion = 1;
            ser.serVersion8(toneVersion);
            ser.serInt32(t.voice);
            ser.serInt32(t.index);
        }
    } else if (read.kind != KindNone) {
        // An unknown kind gives no clue how long its list is, so what follows could not be read in
        // step; the stream is marked corrupt instead.
        ser.setReadCorrupt();
        return;
    }
    ser.serInt32(read.anchorVoice);
    read.position.serialize(ser);
    if (!ser.isStreamOk())
        return;
    // A denominator of zero or less would upset the comparisons and differences made with position
    // later, so such data is rejected as a whole.
    if (read.position.den() <= 0) {
        ser.setReadCorrupt();
        return;
    }
    *this = read;
}

// Needs a list sorted by RecogSelTone's own order; in an unsorted one an entry that is present may
// be missed. Returns -1 when the tone is not in the list.
int indexOfSelTone(const QVector<RecogSelTone>& tones, const RecogSelTone& tone)
{
    const auto it = std::lower_bound(tones.begin(), tones.end(), tone);
    return it != tones.end() && *it == tone ? int(it - tones.begin()) : -1;
}

int indexOfSorted(const QVector<int>& list, int value)
{
    const auto it = std::lower_bound(list.begin(), list.end(), value);
    return it != list.end() && *it == value ? int(it - list.begin()) : -1;
}

// Returns the index where the value went in. lowerBound decides the place among equal values:
// putting 4 into 2, 4, 4, 7 gives index 1 with it and index 3 without. Duplicates are not filtered
// out, so callers that want none must search first, as toggleHarmony does.
int insertSorted(QVector<int>& list, int value, bool lowerBound)
{
    const auto it = lowerBound ? std::lower_bound(list.begin(), list.end(), value)
                               : std::upper_bound(list.begin(), list.end(), value);
    const int index = int(it - list.begin());
    list.insert(index, value);
    return index;
}

// Looks only in the selection, not in the document: an entry whose tone no longer exists still
// counts as contained until removeInvalid drops it.
bool RecogSel::containsSelTone(const RecogDoc& doc, const RecogSelTone& tone) const
{
    Q_UNUSED(doc);
    return kind == KindTones && indexOfSelTone(selTones, tone) >= 0;
}

bool RecogSel::containsTone(const RecogDoc& doc, int voice, int index) const
{
    return containsSelTone(doc, RecogSelTone(voice, index));
}

bool RecogSel::containsHarmony(const RecogDoc& doc, int index) const
{
    Q_UNUSED(doc);
    return kind == KindHarmonies && indexOfSorted(harmonies, index) >= 0;
}

// Starts from the last voice and works down. With tones selected but none valid, it returns that
// last voice while maxToneVoice returns 0, so the minimum can lie above the maximum.
int RecogSel::minToneVoice(const RecogDoc& doc) const
{
    if (kind != KindTones)
        return -1;
    int result = doc.voiceTable().voiceCount() - 1;
    for (const RecogSelTone& t : selTones) {
        if (t.isValid(doc))
            result = std::min(result, t.voice);
    }
    return result;
}

int RecogSel::maxToneVoice(const RecogDoc& doc) const
{
    if (kind != KindTones)
        return -1;
    int result = 0;
    for (const RecogSelTone& t : selTones) {
        if (t.isValid(doc))
            result = std::max(result, t.voice);
    }
    return result;
}

// The search starts at the document's highest pitch, which is also the answer when no selected
// tone exists. -1 means that the selection is not one of tones.
int RecogSel::minTonePitch(const RecogDoc& doc) const
{
    if (kind != KindTones)
        return -1;
    return recogSelToneExtreme(*this, doc, doc.maxPitch(), true, [](const RecogTone& t) { return t.pitch; });
}

int RecogSel::maxTonePitch(const RecogDoc& doc) const
{
    if (kind != KindTones)
        return -1;
    return recogSelToneExtreme(*this, doc, doc.minPitch(), false, [](const RecogTone& t) { return t.pitch; });
}

int RecogSel::minToneVelocity(const RecogDoc& doc) const
{
    if (kind != KindTones)
        return -1;
    return recogSelToneExtreme(*this, doc, 127, true, [](const RecogTone& t) { return t.velocity; });
}

// Starts at 1, so a selection in which every tone has velocity 0 still reports 1.
int RecogSel::maxToneVelocity(const RecogDoc& doc) const
{
    if (kind != KindTones)
        return -1;
    return recogSelToneExtreme(*this, doc, 1, false, [](const RecogTone& t) { return t.velocity; });
}

int RecogSel::minToneBegin(const RecogDoc& doc) const
{
    if (kind != KindTones)
        return -1;
    return recogSelToneExtreme(*this, doc, doc.sampleCount(), true, [](const RecogTone& t) { return t.beginSample; });
}

int RecogSel::maxToneBegin(const RecogDoc& doc) const
{
    if (kind != KindTones)
        return -1;
    return recogSelToneExtreme(*this, doc, 0, false, [](const RecogTone& t) { return t.beginSample; });
}

int RecogSel::minToneEnd(const RecogDoc& doc) const
{
    if (kind != KindTones)
        return -1;
    return recogSelToneExtreme(*this, doc, doc.sampleCount(), true, [](const RecogTone& t) { return t.endSample; });
}

int RecogSel::maxToneEnd(const RecogDoc& doc) const
{
    if (kind != KindTones)
        return -1;
    return recogSelToneExtreme(*this, doc, 0, false, [](const RecogTone& t) { return t.endSample; });
}

// Measures each tone by itself, not the span from the first begin to the last end. Without a valid
// tone the result is the document's sample count.
int RecogSel::minToneSampleLength(const RecogDoc& doc) const
{
    if (kind != KindTones)
        return -1;
    return recogSelToneExtreme(*this, doc, doc.sampleCount(), true,
                               [](const RecogTone& t) { return t.endSample - t.beginSample; });
}

int RecogSel::maxToneSampleLength(const RecogDoc& doc) const
{
    if (kind != KindTones)
        return -1;
    return recogSelToneExtreme(*this, doc, 0, false, [](const RecogTone& t) { return t.endSample - t.beginSample; });
}

CFraction RecogSel::minToneBeginR(const RecogDoc& doc) const
{
    return minToneBeginR(doc.result().tones);
}

CFraction RecogSel::maxToneBeginR(const RecogDoc& doc) const
{
    if (kind != KindTones)
        return recogSelNoFraction();
    return recogSelFirstExtreme(*this, doc.result().tones, false, [](const RecogTone& t) { return t.rhythmBegin; });
}

CFraction RecogSel::minToneEndR(const RecogDoc& doc) const
{
    if (kind != KindTones)
        return recogSelNoFraction();
    return recogSelFirstExtreme(*this, doc.result().tones, true, [](const RecogTone& t) { return t.rhythmEnd; });
}

CFraction RecogSel::maxToneEndR(const RecogDoc& doc) const
{
    return maxToneEndR(doc.result().tones);
}

CFraction RecogSel::minToneLength(const RecogDoc& doc) const
{
    if (kind != KindTones)
        return recogSelNoFraction();
    return recogSelFirstExtreme(*this, doc.result().tones, true,
                                [](const RecogTone& t) { return t.rhythmEnd - t.rhythmBegin; });
}

CFraction RecogSel::maxToneLength(const RecogDoc& doc) const
{
    if (kind != KindTones)
        return recogSelNoFraction();
    return recogSelFirstExtreme(*this, doc.result().tones, false,
                                [](const RecogTone& t) { return t.rhythmEnd - t.rhythmBegin; });
}

// Measures the selection on the lists passed in; the overload taking a document hands over that
// document's tones. Without a matching tone the result is -1/1.
CFraction RecogSel::minToneBeginR(const QVector<QVector<RecogTone>>& tones) const
{
    if (kind != KindTones)
        return recogSelNoFraction();
    return recogSelFirstExtreme(*this, tones, true, [](const RecogTone& t) { return t.rhythmBegin; });
}

CFraction RecogSel::maxToneEndR(const QVector<QVector<RecogTone>>& tones) const
{
    if (kind != KindTones)
        return recogSelNoFraction();
    return recogSelFirstExtreme(*this, tones, false, [](const RecogTone& t) { return t.rhythmEnd; });
}

// Uses the quantised positions and starts from the score end. With no valid tone it returns the
// score end and maxToneEndQ returns 0/1, unlike the rhythm versions, which return -1/1.
CFraction RecogSel::minToneBeginQ(const RecogDoc& doc) const
{
    if (kind != KindTones)
        return recogSelNoFraction();
    return recogSelToneExtreme(*this, doc, doc.voiceChords().scoreEnd, true,
                               [](const RecogTone& t) { return t.quantBegin; });
}

CFraction RecogSel::maxToneEndQ(const RecogDoc& doc) const
{
    if (kind != KindTones)
        return recogSelNoFraction();
    return recogSelToneExtreme(*this, doc, CFraction(0, 1), false, [](const RecogTone& t) { return t.quantEnd; });
}

// Gives -2 when no selected tone needs an accidental, the shared value when all that do agree, and
// 0 when they differ. Once 0 it stays 0: alters 1, -1, -1 give 1, then 0, then 0 again.
int RecogSel::commonAlter(const RecogDoc& doc) const
{
    if (kind != KindTones)
        return -2;
    int result = -2;
    recogSelForTones(*this, doc, [&](const RecogTone& t) {
        if (!doc.result().needsAccidental(t.pitch))
            return;
        if (result == -2)
            result = t.alter;
        else if (result != t.alter)
            result = 0;
    });
    return result;
}

// Groups the selected tone indices of one voice by pitch, with the pitches in ascending order as
// QMap keeps them. Selected tones that no longer exist are left out.
QMap<int, QSet<int>> RecogSel::tonesByPitch(const RecogDoc& doc, int voice) const
{
    QMap<int, QSet<int>> map;
    if (kind != KindTones)
        return map;
    for (const RecogSelTone& t : selTones) {
        if (t.voice == voice && t.isValid(doc))
            map[t.tone(doc).pitch].insert(t.index);
    }
    return map;
}

QSet<int> RecogSel::toneVoices(const RecogDoc& doc) const
{
    QSet<int> voices;
    if (kind != KindTones)
        return voices;
    for (const RecogSelTone& t : selTones) {
        if (t.isValid(doc))
            voices.insert(t.voice);
    }
    return voices;
}

CFraction RecogSel::minHarmonyBegin(const RecogDoc& doc) const
{
    if (kind != KindHarmonies)
        return recogSelNoFraction();
    bool any = false;
    CFraction result = recogSelNoFraction();
    for (int i : harmonies) {
        if (!recogSelHarmonyValid(doc, i))
            continue;
        const CFraction b = doc.harmonies().harmonies[i].begin;
        // The flag is needed because -1/1 would otherwise stay the smallest value and hide every
        // real begin.
        if (!any || b < result)
            result = b;
        any = true;
    }
    return result;
}

CFraction RecogSel::maxHarmonyEnd(const RecogDoc& doc) const
{
    if (kind != KindHarmonies)
        return recogSelNoFraction();
    // Starts at 0/1, so with harmonies selected but none valid this returns 0/1, while
    // minHarmonyBegin returns -1/1.
    CFraction result(0, 1);
    for (int i : harmonies) {
        if (recogSelHarmonyValid(doc, i))
            result = std::max(result, doc.harmonies().harmonies[i].end);
    }
    return result;
}

// The two corners may come in any order, and voices outside the document are cut off. A tone must
// lie wholly inside: for the range 1 to 2, one from 3/2 to 5/2 is left out.
void RecogSel::selectTonesInRange(const RecogDoc& doc, int voiceA, int voiceB, CFraction p, CFraction q)
{
    const QVector<QVector<RecogTone>>& tones = doc.result().tones;
    const int firstVoice = std::max(0, std::min(voiceA, voiceB));
    const int lastVoice = std::min(std::max(voiceA, voiceB), int(tones.size()) - 1);
    const CFraction from = std::min(p, q);
    const CFraction to = std::max(p, q);
    QVector<RecogSelTone> list;
    // Nothing sorts the list afterwards, so this order, by voice and then by index, has to agree
    // with the order the binary search in indexOfSelTone expects.
    for (int v = firstVoice; v <= lastVoice && v < doc.voiceTable().voiceCount(); ++v) {
        for (int i = 0; i < tones[v].size(); ++i) {
            const RecogTone& t = tones[v][i];
            if (t.quantBegin >= from && t.quantEnd <= to)
                list.append(RecogSelTone(v, i));
        }
    }
    setTones(list);
    snapAnchor(doc);
}

void RecogSel::selectHarmoniesInRange(const RecogDoc& doc, CFraction p, CFraction q)
{
    const CFraction from = std::min(p, q);
    const CFraction to = std::max(p, q);
    const QVector<RecogHarmony>& all = doc.harmonies().harmonies;
    QVector<int> list;
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].begin >= from && all[i].end <= to)
            list.append(i);
    }
    if (list.isEmpty()) {
        // With nothing in range the position stays where it was, so a later extension can still
        // start from it.
        kind = KindNone;
        return;
    }
    setHarmonies(list);
    // Moves the position onto an edge of what was really selected. If the range 1 to 5 catches
    // harmonies covering 2 to 4, a position of 5 becomes 4.
    position = recogSelNearer(minHarmonyBegin(doc), maxHarmonyEnd(doc), position);
}

// Returns the voice edge farther from the anchor, the one that stays put when the selection is
// extended. For voices 1 to 4 with the anchor at 4 that is 1. A tie gives the higher voice,
// whereas snapAnchor takes the lower, so the two pick opposite edges.
int RecogSel::fixedVoice(const RecogDoc& doc) const
{
    if (kind != KindTones)
        return anchorVoice;
    const int lo = minToneVoice(doc);
    const int hi = maxToneVoice(doc);
    return std::abs(lo - anchorVoice) > std::abs(hi - anchorVoice) ? lo : hi;
}

// Does in time what fixedVoice does for voices. With neither tones nor harmonies selected there is
// no opposite edge, and the position itself is the fixed point.
CFraction RecogSel::fixedPosition(const RecogDoc& doc) const
{
    CFraction lo = position;
    CFraction hi = position;
    if (kind == KindTones) {
        lo = minToneBeginQ(doc);
        hi = maxToneEndQ(doc);
    } else if (kind == KindHarmonies) {
        lo = minHarmonyBegin(doc);
        hi = maxHarmonyEnd(doc);
    } else {
        return position;
    }
    return recogSelDist(lo, position) > recogSelDist(hi, position) ? lo : hi;
}

void RecogSel::extendTonesTo(const RecogDoc& doc, int voice, CFraction pos)
{
    // Both fixed values must be read first, since selecting the range replaces the very tones and
    // anchor they are worked out from.
    const int fv = fixedVoice(doc);
    const CFraction fp = kind == KindTones ? fixedPosition(doc) : position;
    selectTonesInRange(doc, fv, voice, fp, pos);
    // Set after the selection, overriding the snap made there. The anchor thus stays at the
    // requested point even when no tone ends exactly there.
    anchorVoice = voice;
    position = pos;
}

void RecogSel::extendTonesToTone(const RecogDoc& doc, int voice, int index)
{
    const RecogSelTone ref(voice, index);
    if (!ref.isValid(doc))
        return;
    const CFraction b = ref.tone(doc).quantBegin;
    const CFraction e = ref.tone(doc).quantEnd;
    const bool tones = kind == KindTones;
    const CFraction first = tones ? minToneBeginQ(doc) : position;
    const CFraction last = tones ? maxToneEndQ(doc) : position;
    // Picks the end of the tone that becomes the moving edge: its begin if it starts before the
    // selection, otherwise its end if it reaches past it, otherwise whichever is nearer to the
    // position. With 2 to 6 selected, position 6 and a tone from 4 to 5, the end is nearer, so the
    // edge moves to 5, the fixed edge is 2, and the selection shrinks to 2 to 5.
    const bool beginMoves = b < first || (!(e > last) && recogSelDist(b, position) <= recogSelDist(e, position));
    const CFraction fixedPos = tones ? (beginMoves ? last : first) : position;
    // Has to come before anchorVoice is overwritten, because fixedVoice measures its distances
    // from the old anchor.
    const int fv = fixedVoice(doc);
    const CFraction moving = beginMoves ? b : e;
    // Unlike in extendTonesTo, anchor and position are set before selecting, so that the snap at
    // the end of the range selection starts from the chosen tone.
    anchorVoice = voice;
    position = moving;
    selectTonesInRange(doc, fv, voice, fixedPos, moving);
}

void RecogSel::extendHarmoniesTo(const RecogDoc& doc, int index)
{
    if (!recogSelHarmonyValid(doc, index))
        return;
    const CFraction b = doc.harmonies().harmonies[index].begin;
    const CFraction e = doc.harmonies().harmonies[index].end;
    const bool harms = kind == KindHarmonies;
    const CFraction first = harms ? minHarmonyBegin(doc) : position;
    const CFraction last = harms ? maxHarmonyEnd(doc) : position;
    // Follows the rule of extendTonesToTone, along time only. The position is then set before the
    // selection, which snaps it to the nearer edge of the harmonies found.
    const bool beginMoves = b < first || (!(e > last) && recogSelDist(b, position) <= recogSelDist(e, position));
    const CFraction fixedEnd = harms ? (beginMoves ? last : first) : position;
    const CFraction moving = beginMoves ? b : e;
    position = moving;
    selectHarmoniesInRange(doc, fixedEnd, moving);
}

// Moves one edge of the harmony selection to the next chord border in the given direction, which
// grows or shrinks the selection. m is the moving edge, the one nearer to the position, and f the
// fixed one.
void RecogSel::stepHarmonies(const RecogDoc& doc, int direction)
{
    CFraction m = position;
    CFraction f = position;
    if (kind == KindHarmonies) {
        const CFraction lo = minHarmonyBegin(doc);
        const CFraction hi = maxHarmonyEnd(doc);
        const bool loNearer = !(recogSelDist(hi, position) < recogSelDist(lo, position));
        m = loNearer ? lo : hi;
        f = loNearer ? hi : lo;
        // A single harmony can only grow, so the moving edge is turned to face the direction. For
        // one from 2 to 3 with the position at 2, a step forwards swaps to m = 3 and f = 2.
        if (harmonies.size() == 1 && (m > f) != (direction > 0))
            std::swap(m, f);
    }
    // A left edge travels along harmony begins and a right edge along ends, so that whole
    // harmonies fall in the range. When both edges coincide, the direction decides.
    const bool useBegins = m < f || (m == f && direction < 0);
    const CFraction scoreEnd = doc.voiceChords().scoreEnd;
    const CFraction zero(0, 1);
    bool found = false;
    // Stays at m when no border lies further on inside the score; the selection is then made again
    // with the same edges.
    CFraction point = m;
    for (const RecogHarmony& h : doc.harmonies().harmonies) {
        const CFraction x = useBegins ? h.begin : h.end;
        if (direction < 0) {
            // Keeps the border closest to m. The whole list is searched, so the result does not
            // depend on the order of the harmonies.
            if (x < m && x >= zero && (!found || x > point)) {
                point = x;
                found = true;
            }
        } else if (x > m && x <= scoreEnd && (!found || x < point)) {
            point = x;
            found = true;
        }
    }
    selectHarmoniesInRange(doc, f, point);
    // The range selection snapped from the old position and may have picked the wrong edge.
    // Stepping from 2 to 3 out to 2 to 4 with the old position 2 would leave it at 2; here it
    // becomes 4.
    position = point;
}

void RecogSel::toggleTone(const RecogDoc& doc, int voice, int index)
{
    const bool hadTones = kind == KindTones;
    // If something other than tones was selected, the toggle starts a new list and ignores
    // leftover entries in selTones.
    QVector<RecogSelTone> list = hadTones ? selTones : QVector<RecogSelTone>();
    const RecogSelTone ref(voice, index);
    const int at = indexOfSelTone(list, ref);
    if (at >= 0)
        list.remove(at);
    else
        insertSortedTone(list, ref, true);
    if (list.isEmpty()) {
        kind = KindNone;
        return;
    }
    // The old edges have to be measured before setTones replaces the list. They are used only if
    // tones were selected before.
    const int oldMinVoice = minToneVoice(doc);
    const int oldMaxVoice = maxToneVoice(doc);
    const CFraction oldBegin = minToneBeginQ(doc);
    const CFraction oldEnd = maxToneEndQ(doc);
    setTones(list);
    // The anchor follows the edge that the toggle moved, the lower one being tested first. With
    // voices 1 to 3 selected, adding a tone in voice 4 leaves the minimum alone and changes the
    // maximum, so the anchor goes to 4.
    if (hadTones) {
        if (minToneVoice(doc) != oldMinVoice)
            anchorVoice = minToneVoice(doc);
        else if (maxToneVoice(doc) != oldMaxVoice)
            anchorVoice = maxToneVoice(doc);
        if (minToneBeginQ(doc) != oldBegin)
            position = minToneBeginQ(doc);
        else if (maxToneEndQ(doc) != oldEnd)
            position = maxToneEndQ(doc);
    }
    snapAnchor(doc);
}

// Works like toggleTone with plain indices and no voice: the position jumps to an edge that moved,
// then snaps to the nearer edge. Removing the last harmony clears the selection and leaves the
// position as it was.
void RecogSel::toggleHarmony(const RecogDoc& doc, int index)
{
    const bool hadHarmonies = kind == KindHarmonies;
    QVector<int> list = hadHarmonies ? harmonies : QVector<int>();
    const int at = indexOfSorted(list, index);
    if (at >= 0)
        list.remove(at);
    else
        insertSorted(list, index, true);
    if (list.isEmpty()) {
        kind = KindNone;
        return;
    }
    const CFraction oldBegin = minHarmonyBegin(doc);
    const CFraction oldEnd = maxHarmonyEnd(doc);
    setHarmonies(list);
    if (hadHarmonies) {
        if (minHarmonyBegin(doc) != oldBegin)
            position = minHarmonyBegin(doc);
        else if (maxHarmonyEnd(doc) != oldEnd)
            position = maxHarmonyEnd(doc);
    }
    position = recogSelNearer(minHarmonyBegin(doc), maxHarmonyEnd(doc), position);
}

// Puts the anchor on the nearest corner of the selected tones, voice and time being judged
// separately. Ties go to the lower voice and the earlier position.
void RecogSel::snapAnchor(const RecogDoc& doc)
{
    if (kind != KindTones)
        return;
    const int lo = minToneVoice(doc);
    const int hi = maxToneVoice(doc);
    anchorVoice = std::abs(hi - anchorVoice) < std::abs(lo - anchorVoice) ? hi : lo;
    position = recogSelNearer(minToneBeginQ(doc), maxToneEndQ(doc), position);
}

// Has to run once the document holds its new state, as in RecogOpVoiceTab::apply, because it
// checks against the present lists and score end. Removing entries keeps the order of the rest, so
// the lists stay sorted. For beats and harmonies only the range is tested: an index still in range
// is kept even if it now names another item.
void RecogSel::removeInvalid(const RecogDoc& doc)
{
    if (kind == KindBeats) {
        const int count = doc.beatTable().markers.size();
        beats.erase(std::remove_if(beats.begin(), beats.end(), [count](int i) { return i < 0 || i >= count; }),
                    beats.end());
        if (beats.isEmpty())
            kind = KindNone;
    } else if (kind == KindTones) {
        selTones.erase(std::remove_if(selTones.begin(), selTones.end(),
                                      [&doc](const RecogSelTone& t) { return !t.isValid(doc); }),
                       selTones.end());
        if (selTones.isEmpty())
            kind = KindNone;
    } else if (kind == KindHarmonies) {
        harmonies.erase(std::remove_if(harmonies.begin(), harmonies.end(),
                                       [&doc](int i) { return !recogSelHarmonyValid(doc, i); }),
                        harmonies.end());
        if (harmonies.isEmpty())
            kind = KindNone;
    }
    // The outer maximum covers a document without voices: the count 0 gives a limit of -1, which
    // is then raised to 0. Anchor and position are limited for every kind, also when nothing is
    // selected.
    anchorVoice = std::max(0, std::min(anchorVoice, doc.voiceTable().voiceCount() - 1));
    position = std::max(CFraction(0, 1), std::min(position, doc.voiceChords().scoreEnd));
}

void RecogSel::removeActiveVoiceTones(const RecogDoc& doc)
{
    if (kind != KindTones)
        return;
    const QVector<VoiceValues>& values = doc.voiceTable().voiceValues();
    const int voiceCount = doc.voiceTable().voiceCount();
    selTones.erase(std::remove_if(selTones.begin(), selTones.end(),
                                  [&](const RecogSelTone& t) {
                                      // The range tests must stand before the lookup, since they
                                      // keep values from being read out of bounds. Tones of a
                                      // voice without an entry there are dropped as well.
                                      return t.voice < 0 || t.voice >= voiceCount || t.voice >= values.size()
                                             || values[t.voice].active;
                                  }),
                   selTones.end());
    if (selTones.isEmpty())
        kind = KindNone;
}

// One flag covers all harmonies, so the selection goes as a whole and not entry by entry. Only
// kind changes; the index list stays behind unused.
void RecogSel::removeHarmoniesIfActive(const RecogDoc& doc)
{
    if (kind == KindHarmonies && doc.harmonies().params.active)
        kind = KindNone;
}
