// Where times lie horizontally in a system: the position table, times
// snapped to boundaries that all voices share, left edges of the objects at
// a time, the longest voice, and two small edits that belong with them.
#include "model/System.h"

#include "model/ModelLayoutAccess.h"
#include "model/Rest.h"
#include "scoreedit/TPos.h"

#include <QVarLengthArray>

#include <limits>

using ModelLayout::compareTimes;

namespace {

// One voice of a snap: its object index and whether it takes part.
struct TimeQueriesVoice
{
    const VozOvudo* voice = nullptr;
    // May equal NNoteObjs(); it then stands for the end of the voice.
    int k = 0;
    // Set only in the first pass of timeQueriesCollect; an ignored voice neither moves nor counts
    // in the bounds.
    bool ignored = false;
};

// The end of a voice counts as one more boundary after its last object, so the snap functions can
// treat it like an object start. k must not be negative; SnapBackward therefore steps back only
// from k > 0.
TTime timeQueriesStart(const VozOvudo* voice, int k)
{
    return k < voice->NNoteObjs() ? voice->GetNoteObj(k)->time : voice->endTime;
}

// Left edge of object k, or the right end of the voice at the count.
int timeQueriesEdge(const VozOvudo* voice, int k)
{
    const int c = voice->NNoteObjs();
    if (c == 0)
        return 0;
    if (k < c) {
        const NoteObj* o = voice->GetNoteObj(k);
        return o->x - o->DxLeft();
    }
    const NoteObj* last = voice->GetNoteObj(c - 1);
    return last->x + last->DxRightSpace();
}

// range holds first stave, first voice, last stave and last voice, both ends included; null takes
// in everything. {0, 1, 2, 0} covers stave 0 from voice 1 on, the whole of stave 1 and voice 0 of
// stave 2.
bool timeQueriesInRange(const int* range, int s, int v)
{
    if (!range)
        return true;
    const bool beforeFirst = s < range[0] || (s == range[0] && v < range[1]);
    const bool afterLast = s > range[2] || (s == range[2] && v > range[3]);
    return !beforeFirst && !afterLast;
}

// Start value for a search for the smallest time.
TTime timeQueriesInfinite()
{
    TTime t;
    t.SetInfinite();
    return t;
}

} // namespace

// Takes the first entry that is not below the object in time and also not in order; an entry of a
// later time but lower order is passed over. The result 0 can mean the first entry or no match.
int System::PositionIndexOf(const NoteObj* obj) const
{
    for (int i = 0; i < _systemPositions.size(); ++i) {
        const SystemPosition& p = _systemPositions.at(i);
        if (compareTimes(p.time, obj->time) >= 0 && p.order >= obj->Order())
            return i;
    }
    return 0;
}

// Searches from the back for the last entry not later than the end of the voice; 0 is also the
// result when there is none.
int System::PositionIndexAtEnd(const VozOvudo* voice) const
{
    for (int i = _systemPositions.size() - 1; i >= 0; --i) {
        if (compareTimes(_systemPositions.at(i).time, voice->endTime) <= 0)
            return i;
    }
    return 0;
}

// Moves i to the next entry of order 6 or higher and leaves it unchanged when there is none.
// Starting with i = -1 includes the first entry.
bool System::NextNotePosition(int& i) const
{
    for (int j = i + 1; j < _systemPositions.size(); ++j) {
        if (_systemPositions.at(j).order >= 6) {
            i = j;
            return true;
        }
    }
    return false;
}

bool System::PrevNotePosition(int& i) const
{
    // An i beyond the table is brought back to its size, so the search starts at the last entry.
    for (int j = qMin(i, _systemPositions.size()) - 1; j >= 0; --j) {
        if (_systemPositions.at(j).order >= 6) {
            i = j;
            return true;
        }
    }
    return false;
}

namespace {

// The voices of a range with their object index at time; fillers are
// ignored unless every voice would be.
void timeQueriesCollect(const System* system, const TTime& time, int order, const int* range,
                        QVarLengthArray<TimeQueriesVoice, 16>& out)
{
    for (int pass = 0; pass < 2; ++pass) {
        out.clear();
        bool anyUsed = false;
        for (int s = 0; s < system->NStaves(); ++s) {
            const Stave* stave = system->GetStave(s);
            for (int v = 0; v < stave->NVoices(); ++v) {
                if (!timeQueriesInRange(range, s, v))
                    continue;
                TimeQueriesVoice w;
                w.voice = stave->GetVoice(v);
                w.k = w.voice->INoteObjAt(time, order);
                // A voice at its end is not ignored, as it has no object there that could be a
                // filler. In the second pass no voice is ignored.
                w.ignored = pass == 0 && w.k < w.voice->NNoteObjs() && w.voice->GetNoteObj(w.k)->IsFiller();
                anyUsed = anyUsed || !w.ignored;
                out.append(w);
            }
        }
        if (anyUsed || out.isEmpty())
            return;
    }
}

// Widens lo and hi by the object starts of the voices that take part.
void timeQueriesBounds(const QVarLengthArray<TimeQueriesVoice, 16>& voices, TTime& lo, TTime& hi)
{
    // The bounds are only widened here, so a caller who wants them measured afresh must first set
    // lo to infinite and hi to null.
    for (const TimeQueriesVoice& w : voices) {
        if (w.ignored)
            continue;
        const TTime start = timeQueriesStart(w.voice, w.k);
        if (compareTimes(start, lo) < 0)
            lo = start;
        if (compareTimes(start, hi) > 0)
            hi = start;
    }
}

// The x of a snapped time: the smallest left edge among the voices with a
// boundary at time, or, when every voice has ended, the largest right end.
int timeQueriesSnapX(const QVarLengthArray<TimeQueriesVoice, 16>& voices, const TTime& time, int systemX)
{
    // Ignored voices count here too: right ends are used only when all collected voices have ended
    // by time.
    bool ended = true;
    for (const TimeQueriesVoice& w : voices)
        ended = ended && compareTimes(w.voice->endTime, time) <= 0;
    int result = ended ? 0 : std::numeric_limits<int>::max();
    bool any = false;
    for (const TimeQueriesVoice& w : voices) {
        if (w.ignored || timeQueriesStart(w.voice, w.k) != time)
            continue;
        const int e = timeQueriesEdge(w.voice, w.k);
        result = ended ? qMax(result, e) : qMin(result, e);
        any = true;
    }
    // Returned without systemX, because adding to the largest int could overflow. It tells the
    // caller that no boundary was found.
    if (!any && !ended)
        return std::numeric_limits<int>::max();
    return result + systemX;
}

} // namespace

// Moves time back to the latest boundary shared by the voices that take part and returns its x. An
// empty range leaves time as it is and gives the x of the system.
int System::SnapBackward(TTime& time, int& order, const int* range) const
{
    QVarLengthArray<TimeQueriesVoice, 16> voices;
    timeQueriesCollect(this, time, order, range, voices);
    if (voices.isEmpty())
        return x;
    // The index found may belong to an object that starts after time; such a voice goes back one
    // object.
    for (TimeQueriesVoice& w : voices) {
        if (!w.ignored && w.k > 0 && compareTimes(time, timeQueriesStart(w.voice, w.k)) < 0)
            --w.k;
    }
    TTime lo = timeQueriesInfinite();
    TTime hi;
    timeQueriesBounds(voices, lo, hi);
    // Each round steps the voices that start after lo back by one object until all starts agree.
    // With voice A at 1/4 and voice B at 0, A steps back to its object at 0 and both meet there. A
    // voice at index 0 cannot step, so the loop relies on the voices beginning together.
    while (lo != hi) {
        const TTime v = lo;
        // hi has to be measured anew, because the voices that held it may have moved back.
        hi.SetNull();
        for (TimeQueriesVoice& w : voices) {
            if (!w.ignored && w.k > 0 && compareTimes(v, timeQueriesStart(w.voice, w.k)) < 0)
                --w.k;
        }
        // lo is kept: it can only fall.
        timeQueriesBounds(voices, lo, hi);
    }
    time = hi;
    return timeQueriesSnapX(voices, time, x);
}

// Raises the voices that lie before the highest start, one object per round, and takes the highest
// start reached as the new time. An empty range is handled as in SnapBackward.
int System::SnapForward(TTime& time, int& order, const int* range) const
{
    QVarLengthArray<TimeQueriesVoice, 16> voices;
    timeQueriesCollect(this, time, order, range, voices);
    if (voices.isEmpty())
        return x;
    TTime lo = timeQueriesInfinite();
    TTime hi;
    timeQueriesBounds(voices, lo, hi);
    while (lo != hi) {
        const TTime target = hi;
        bool done = true;
        for (TimeQueriesVoice& w : voices) {
            const int c = w.voice->NNoteObjs();
            if (w.ignored || w.k >= c || compareTimes(timeQueriesStart(w.voice, w.k), target) >= 0)
                continue;
            ++w.k;
            // Another round is asked for only when a voice is still short of the target after its
            // step.
            if (w.k < c && compareTimes(timeQueriesStart(w.voice, w.k), target) < 0)
                done = false;
        }
        // The reverse of SnapBackward: hi can only rise and is kept, while lo has to be found
        // afresh.
        lo = timeQueriesInfinite();
        timeQueriesBounds(voices, lo, hi);
        if (done)
            break;
    }
    time = hi;
    return timeQueriesSnapX(voices, time, x);
}

// Gives the smallest left edge among the visible voices that have a boundary exactly at time, with
// the x of the system added. The largest int means that there is none, and callers must test for
// it.
int System::GetFirstX(const TTime& time, int order) const
{
    int result = std::numeric_limits<int>::max();
    for (int s = 0; s < staves.size(); ++s) {
        if (IsStaveSuppressed(s))
            continue;
        const Stave* stave = staves.at(s);
        for (int v = 0; v < stave->NVoices(); ++v) {
            if (stave->IsVoiceSuppressed(v))
                continue;
            const VozOvudo* voice = stave->GetVoice(v);
            const int k = voice->INoteObjAt(time, order);
            if (timeQueriesStart(voice, k) != time)
                continue;
            if (k < voice->NNoteObjs())
                result = qMin(result, timeQueriesEdge(voice, k));
            // For a low order the object linked to the one before k counts as well, if it reaches
            // further left. This holds even when k is the end of the voice.
            if (order <= 2 && k > 0) {
                if (const NoteObj* bar = voice->GetNoteObj(k - 1)->LinkedObj())
                    result = qMin(result, bar->x - bar->DxLeft());
            }
        }
    }
    return result == std::numeric_limits<int>::max() ? result : result + x;
}

bool System::IsTimeInVoices(const TTime& time) const
{
    for (const Stave* stave : staves) {
        for (const VozOvudo* voice : stave->voices) {
            const int k = voice->INoteObjAt(time, -1);
            // A voice passes with a boundary at time or with a filler at k. The count is compared
            // before GetNoteObj is called, which keeps k within the objects.
            if (timeQueriesStart(voice, k) != time
                && (k == voice->NNoteObjs() || !voice->GetNoteObj(k)->IsFiller()))
                return false;
        }
    }
    return true;
}

// Finds the voice with the latest endTime. On a tie the later candidate wins, so of two voices
// ending at 4/4 the second is returned; with tieByFill its filledTime must also be no smaller.
// Without a candidate the result is null while stave and voice are set to 0, so test the pointer
// first.
VozOvudo* System::FindLongestVoice(int* stave, int* voice, bool skipSuppressed, bool byBarlineMode,
                                   bool tieByFill) const
{
    VozOvudo* best = nullptr;
    int bestStave = 0;
    int bestVoice = 0;
    // By barline mode, staves without the lowest bit come first and those with it second, which
    // lets the latter win ties.
    const int passes = byBarlineMode ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (int s = 0; s < staves.size(); ++s) {
            const Stave* st = staves.at(s);
            if (byBarlineMode) {
                const bool internal = ModelLayout::barlineMode(st) & 1;
                if (internal != (pass == 1))
                    continue;
            }
            for (int v = 0; v < st->NVoices(); ++v) {
                if (skipSuppressed && st->IsVoiceSuppressed(v))
                    continue;
                VozOvudo* candidate = st->GetVoice(v);
                bool better = !best;
                if (best) {
                    const int c = compareTimes(candidate->endTime, best->endTime);
                    better = c > 0
                             || (c == 0 && (!tieByFill || compareTimes(candidate->filledTime, best->filledTime) >= 0));
                }
                if (better) {
                    best = candidate;
                    bestStave = s;
                    bestVoice = v;
                }
            }
        }
    }
    if (stave)
        *stave = bestStave;
    if (voice)
        *voice = bestVoice;
    return best;
}

VozOvudo* System::LongestVoice(int* stave, int* voice, bool byBarlineMode, bool tieByFill) const
{
    return FindLongestVoice(stave, voice, false, byBarlineMode, tieByFill);
}

VozOvudo* System::LongestVisibleVoice(int* stave, int* voice, bool byBarlineMode, bool tieByFill) const
{
    return FindLongestVoice(stave, voice, true, byBarlineMode, tieByFill);
}

// Acts only when both positions lie on the same stave: pos then goes to the next visible stave
// after it, or failing that to the nearest before it. pos is written only after all checks have
// passed, so it is unchanged when false is returned.
bool System::MoveToAdjacentStave(TPos& pos, const TPos& other) const
{
    if (pos.stave != other.stave)
        return true;
    if (staves.size() < 2 || pos.stave < 0 || pos.stave >= staves.size())
        return false;
    int target = -1;
    for (int s = pos.stave + 1; s < staves.size() && target < 0; ++s) {
        if (!IsStaveSuppressed(s))
            target = s;
    }
    for (int s = pos.stave - 1; s >= 0 && target < 0; --s) {
        if (!IsStaveSuppressed(s))
            target = s;
    }
    if (target < 0)
        return false;
    const Stave* own = staves.at(pos.stave);
    if (pos.voice < 0 || pos.voice >= own->NVoices() || staves.at(target)->NVoices() == 0)
        return false;
    const VozOvudo* voice = own->GetVoice(pos.voice);
    // A position behind the last object is looked up by the end time and order 7.
    TTime time = voice->endTime;
    int order = 7;
    if (pos.object < voice->NNoteObjs()) {
        const NoteObj* o = voice->GetNoteObj(pos.object);
        time = o->time;
        order = o->Order();
    }
    pos.stave = target;
    pos.voice = 0;
    pos.object = staves.at(target)->GetVoice(0)->INoteObjAt(time, order);
    return true;
}

// Joins two neighbouring bar rests in the visible voices other than except. With apply false it
// only tests whether all of them allow it. That test should come first, because with apply true
// the voices already handled stay joined when a later one returns false.
bool System::JoinBarRests(const VozOvudo* except, const TTime& from, const TTime& to, bool apply)
{
    for (int s = 0; s < staves.size(); ++s) {
        if (IsStaveSuppressed(s))
            continue;
        Stave* stave = staves.at(s);
        for (int v = 0; v < stave->NVoices(); ++v) {
            VozOvudo* voice = stave->GetVoice(v);
            if (voice == except || stave->IsVoiceSuppressed(v))
                continue;
            const int k = voice->INoteObjAt(from, 7);
            if (k + 1 >= voice->NNoteObjs())
                return false;
            NoteObj* first = voice->GetNoteObj(k);
            // A single rest that already covers the span from from to to needs no joining.
            if (first->Type() == NoteObj::TypeRest && compareTimes(first->time, from) <= 0
                && compareTimes(first->time + first->Duration(), to) >= 0)
                continue;
            NoteObj* second = voice->GetNoteObj(k + 1);
            if (first->Type() != NoteObj::TypeRest || second->Type() != NoteObj::TypeRest)
                return false;
            auto* r1 = static_cast<Rest*>(first);
            auto* r2 = static_cast<Rest*>(second);
            // Both rests must stand for whole bars, the first starting no later than from and the
            // second ending no later than to.
            if (r1->NBars() < 1 || r2->NBars() < 1 || compareTimes(r1->time, from) > 0
                || compareTimes(r2->time + r2->Duration(), to) > 0)
                return false;
            if (!apply)
                continue;
            // Added up before the removal, because r2 must not be used after it. Rests of 1 and 3
            // bars give 4.
            const int sum = r1->NBars() + r2->NBars();
            if (sum > 1) {
                r1->SetNumberPlacement(-1);
                r1->SetCommonDuration(false);
            }
            // The joined rest becomes a real one, so the snap functions no longer ignore it as a
            // filler.
            if (r1->IsFiller())
                r1->SetFiller(false);
            delete voice->RemoveNoteObjs(k + 1, 1);
            r1->SetNBars(sum);
        }
    }
    return true;
}
