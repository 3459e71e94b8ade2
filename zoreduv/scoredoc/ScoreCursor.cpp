// The editing cursor: where it stands on the page, vertical moves by voices,
// staves and systems, and horizontal steps inside a voice.
#include "scoredoc/Score.h"

#include "model/ModelLayoutAccess.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"

#include <QDebug>

namespace {

// A filler rest of one plain note value (not a tuplet, not a sum of values):
// the cursor stops at the note columns of the other voices inside it.
bool scoreCursorRegularFiller(const VozOvudo* voice, int i)
{
    const NoteObj* obj = voice->GetNoteObj(i);
    if (!obj || !obj->IsFiller())
        return false;
    // Both tests are needed. An irregular or zero length has no plain note value, and a length
    // that TTimeToStepDot can only approximate comes back with exact unset and is refused too.
    TTime d = obj->Duration();
    if (d.IsIrregular() || !d.IsPositive())
        return false;
    int step = 0;
    int dots = 0;
    bool exact = false;
    return d.TTimeToStepDot(step, dots, nullptr, &exact) && exact;
}

// Looks up the voice and doubles as the range check for system, stave and voice: an index outside
// its range gives nullptr. The object and column of pos are not looked at, so callers have to
// bound those themselves.
VozOvudo* scoreCursorVoice(const Score& score, const TPos& pos)
{
    if (pos.system < 0 || pos.system >= score.NSystems())
        return nullptr;
    const ::System* system = score.systems.at(pos.system);
    if (pos.stave < 0 || pos.stave >= system->NStaves())
        return nullptr;
    const Stave* stave = system->GetStave(pos.stave);
    if (pos.voice < 0 || pos.voice >= stave->NVoices())
        return nullptr;
    return stave->GetVoice(pos.voice);
}

// The last shown voice of a stave (0 when none is shown).
int scoreCursorLastVoice(const Stave* stave)
{
    return qMax(0, stave->VoiceNotSuppressedPrev(stave->NVoices() - 1));
}

// The first shown voice of a stave (its last voice when none is shown).
int scoreCursorFirstVoice(const Stave* stave)
{
    const int v = stave->VoiceNotSuppressedNext(0);
    return v < stave->NVoices() ? v : qMax(0, stave->NVoices() - 1);
}

int scoreCursorFirstStave(const ::System* system)
{
    // The search yields a number at or beyond NStaves() when no stave from 0 on is shown; stave 0
    // then stands in.
    const int s = system->StaveNotSuppressedNext(0);
    return s < system->NStaves() ? s : 0;
}

int scoreCursorLastStave(const ::System* system)
{
    return qMax(0, system->StaveNotSuppressedPrev(system->NStaves() - 1));
}

// The stave a move by staves lands on when target lies inside the system: a
// hidden target gives way to the next shown stave in the direction of the
// move, or to the nearest shown one behind it when none follows.
int scoreCursorShownStave(const ::System* system, int target, int delta)
{
    // A delta of 0 counts as a forward move here.
    if (delta >= 0) {
        const int s = system->StaveNotSuppressedNext(target);
        return s < system->NStaves() ? s : qMax(0, system->StaveNotSuppressedPrev(target));
    }
    const int s = system->StaveNotSuppressedPrev(target);
    if (s >= 0)
        return s;
    const int t = system->StaveNotSuppressedNext(target);
    return t < system->NStaves() ? t : 0;
}

// Lowers a voice number that the stave does not have: voice 2 in a stave with one voice becomes 0.
// The system and stave of pos must be valid already, and a negative voice is left as it is.
void scoreCursorClampVoice(const Score& score, TPos& pos)
{
    const Stave* stave = score.systems.at(pos.system)->GetStave(pos.stave);
    if (pos.voice >= stave->NVoices())
        pos.voice = qMax(0, stave->NVoices() - 1);
}

} // namespace

// Gives page coordinates. Kind 2 asks for the place in the system as a whole, with the system's
// own y; the other kinds use the y of the stave. Kind -1 gives the left edge of the object, kind 1
// the place behind it, and other values its own x. A position without a voice gives (0, 0).
QPoint Score::CursorPoint(const TPos& pos, int kind) const
{
    if (systems.isEmpty() || pos.system < 0 || pos.system >= systems.size())
        return QPoint(0, 0);
    const ::System* system = systems.at(pos.system);
    const VozOvudo* voice = scoreCursorVoice(*this, pos);
    if (!voice)
        return QPoint(0, 0);
    const int sx = system->x;
    const int sy = system->y;
    const Stave* stave = system->GetStave(pos.stave);
    const int n = voice->NNoteObjs();
    // With no object to measure, the cursor stands at the left edge of the system, whatever kind
    // was asked for.
    if (n == 0)
        return QPoint(sx, sy + stave->y);
    // Position n, behind the last object, is valid. The index is bounded so that o is the last
    // object there, and atEnd remembers the difference.
    const bool atEnd = pos.object >= n;
    const int i = qBound(0, pos.object, n - 1);
    const NoteObj* o = voice->GetNoteObj(i);
    const QVector<SystemPosition>& positions = system->_systemPositions;
    // A position on a note object is found by its time. On a filler the column decides, because
    // the cursor can stand inside it. If that column is out of range, x stays at the left edge of
    // the system.
    if (kind == 2) {
        int x = sx;
        if (atEnd)
            x = sx + system->naturalWidth;
        else if (!o->IsFiller())
            x = system->GetFirstX(o->time, 7); // page coordinates already
        else if (pos.column >= 0 && pos.column < positions.size())
            x = sx + positions.at(pos.column).x;
        return QPoint(x, sy);
    }
    const int y = sy + stave->y;
    // Comes before the end rule below, so behind a last object that is a regular filler the point
    // is still taken from pos.column. CursorStep with kind 2 sets that column to the last one.
    if (scoreCursorRegularFiller(voice, i)) {
        int column = pos.column;
        // A column that does not fit this system is replaced by the filler's own position. If that
        // index lies past the end as well, the x of the filler is used.
        if (column < 0 || column >= positions.size()) {
            qWarning("Score::CursorPoint(): spos >= pSystem->_systemPositions.size()");
            column = system->PositionIndexOf(o);
        }
        return QPoint(column < positions.size() ? sx + positions.at(column).x : sx + o->XPos(), y);
    }
    // For sx 100, XPos 40, DxLeft 5 and DxRightSpace 10, kind 0 gives 140, kind 1 or the end gives
    // 155, and kind -1 gives 135.
    int x = sx + o->XPos();
    if (atEnd || kind == 1)
        x += o->DxRightSpace() + o->DxLeft();
    else if (kind == -1)
        x -= o->DxLeft();
    return QPoint(x, y);
}

// Moves by staves (kind 1), systems (kind 2) or voices (other kinds), and then looks in the new
// voice for the object nearest in x to the old place. The result is delta, cut down for kind 2 to
// the systems really crossed, or 0 when there is no valid start.
int Score::CursorMove(TPos& pos, int delta, int kind, bool toPageObjects)
{
    if (systems.isEmpty())
        return 0;
    // A negative system means that the cursor stands outside the systems. From there only a step
    // of exactly 1 leads to the start of the page; other deltas leave pos alone, yet are returned
    // as given.
    if (pos.system < 0) {
        if (delta == 1) {
            TSelection sel;
            sel.SetPageStart(zoreduvDoc, pos.page);
            if (sel.cursor.system >= 0 && sel.cursor.system < systems.size())
                pos = sel.cursor;
        }
        return delta;
    }
    if (pos.system >= systems.size() || !scoreCursorVoice(*this, pos))
        return 0;
    pos.page = 0;
    // Has to be taken before pos changes. It is relative to the left edge of the system, so it can
    // be compared in another system that starts at a different x.
    const int rx = CursorPoint(pos, 0).x() - systems.at(pos.system)->x;
    const int lastSystem = systems.size() - 1;
    if (kind == 1) {
        const ::System* system = systems.at(pos.system);
        // Crossing the edge of a system goes to the neighbouring system only, however large delta
        // is: -3 from stave 0 lands on the last shown stave of the system above. In the first or
        // last system the early return keeps stave, voice and object.
        const int n = pos.stave + delta;
        if (n < 0) {
            if (pos.system == 0)
                return delta;
            --pos.system;
            pos.stave = scoreCursorLastStave(systems.at(pos.system));
        } else if (n < system->NStaves()) {
            pos.stave = scoreCursorShownStave(system, n, delta);
        } else {
            if (pos.system == lastSystem)
                return delta;
            ++pos.system;
            pos.stave = scoreCursorFirstStave(systems.at(pos.system));
        }
        scoreCursorClampVoice(*this, pos);
    } else if (kind == 2) {
        // With systems 0 to 4, a delta of 3 from system 3 is cut to target 4, and 1 is returned. A
        // target below 0 either leaves the systems for the page objects or stops at system 0.
        int target = qMin(pos.system + delta, lastSystem);
        if (target < 0) {
            if (toPageObjects) {
                pos.SetPos(-1, 0, 0, 0, 0, pos.extra, 0);
                return delta;
            }
            target = 0;
        }
        delta = target - pos.system;
        // Read before pos.system changes. Systems need not hold the same staves, so the same stave
        // is looked up by its layout; if the target system lacks it, the old stave number is used,
        // bounded to that system.
        const int layoutIndex = systems.at(pos.system)->GetStave(pos.stave)->layoutIndex;
        pos.system = target;
        const ::System* system = systems.at(target);
        const Stave* same = system->StaveByLayout(layoutIndex);
        pos.stave = same ? same->FindIndex() : qBound(0, pos.stave, qMax(0, system->NStaves() - 1));
        scoreCursorClampVoice(*this, pos);
    } else {
        // Kept because pos.voice may be altered just below, before it is known whether there is a
        // place to go; the branches that find none put it back.
        const int oldVoice = pos.voice;
        const ::System* system = systems.at(pos.system);
        const Stave* stave = system->GetStave(pos.stave);
        int n = pos.voice + delta;
        if (n >= 0 && n < stave->NVoices()) {
            // The target lies in the stave, but no voice from there on is shown. Moving pos.voice
            // to the edge makes n fall outside, so the branches below leave the stave. With three
            // voices of which only voice 0 is shown, delta 1 sets voice 2 and n becomes 3.
            if (delta > 0 && stave->VoiceNotSuppressedNext(n) >= stave->NVoices())
                pos.voice = stave->NVoices() - 1;
            else if (delta < 0 && stave->VoiceNotSuppressedPrev(n) < 0)
                pos.voice = 0;
            n = pos.voice + delta;
        }
        if (n < 0) {
            // Going up looks for a shown stave above in this system, then in the system before it.
            // The cursor enters from below, hence on the last shown voice.
            const int s = pos.stave > 0 ? system->StaveNotSuppressedPrev(pos.stave - 1) : -1;
            if (s >= 0) {
                pos.stave = s;
                pos.voice = scoreCursorLastVoice(system->GetStave(s));
            } else if (pos.system > 0) {
                --pos.system;
                const ::System* prev = systems.at(pos.system);
                pos.stave = scoreCursorLastStave(prev);
                pos.voice = scoreCursorLastVoice(prev->GetStave(pos.stave));
            } else {
                pos.voice = oldVoice;
            }
        } else if (n >= stave->NVoices()) {
            // The mirror case: the next shown stave below, else the next system, entered on its
            // first shown voice.
            const int s = system->StaveNotSuppressedNext(pos.stave + 1);
            if (s < system->NStaves()) {
                pos.stave = s;
                pos.voice = scoreCursorFirstVoice(system->GetStave(s));
            } else if (pos.system < lastSystem) {
                ++pos.system;
                const ::System* next = systems.at(pos.system);
                pos.stave = scoreCursorFirstStave(next);
                pos.voice = scoreCursorFirstVoice(next->GetStave(pos.stave));
            } else {
                pos.voice = oldVoice;
            }
        } else {
            // A hidden target is passed over in the direction of the move. The test above has made
            // sure that a shown voice follows on that side.
            pos.voice = delta > 0 ? stave->VoiceNotSuppressedNext(n) : stave->VoiceNotSuppressedPrev(n);
        }
        scoreCursorClampVoice(*this, pos);
    }
    const VozOvudo* voice = scoreCursorVoice(*this, pos);
    if (voice) {
        // CursorIndexAtX gets the column by address and may change it. On a filler the column it
        // leaves is kept, since the cursor can stand inside; for other objects the column is set
        // to that of the object.
        pos.column = voice->GetPosColumn(0);
        pos.object = voice->CursorIndexAtX(rx, &pos.column);
        if (pos.object < voice->NNoteObjs() && !voice->IsFiller(pos.object))
            pos.column = voice->GetPosColumn(pos.object);
    }
    return delta;
}

namespace {

// The wrap of a horizontal step to the neighbouring system: to its start when
// stepping forward, to its end when stepping back.
void scoreCursorWrap(Score& score, TPos& pos, int direction)
{
    score.CursorMove(pos, direction, 2, false);
    // The sign is turned round because kind 2 goes to an end of the voice: after a step forward,
    // -1 leads to the start of the new system, and after a step back, 1 leads to its end. Callers
    // check first that the neighbouring system exists.
    score.CursorStep(pos, -direction, 2);
}

} // namespace

// Steps by objects (0), bars (1), to the ends of the voice (2) or by columns of the whole system
// (3). The result is the number of objects passed, negative to the left. It is 0 after a wrap, so
// callers must compare pos to notice that move; inside a filler the column can change while the
// object stays.
int Score::CursorStep(TPos& pos, int delta, int kind)
{
    if (pos.system < 0)
        return 0;
    VozOvudo* voice = scoreCursorVoice(*this, pos);
    if (!voice)
        return 0;
    const ::System* system = systems.at(pos.system);
    const QVector<SystemPosition>& positions = system->_systemPositions;
    const int n = voice->NNoteObjs();
    const int lastSystem = systems.size() - 1;
    pos.object = qBound(0, pos.object, n);
    // Only the sign of delta counts here; 0 goes to the end like a positive value. The wrap relies
    // on this branch, which never leaves the system.
    if (kind == 2) {
        const int old = pos.object;
        if (delta < 0) {
            pos.object = 0;
            pos.column = 0;
            return -old;
        }
        pos.object = n;
        pos.column = qMax(0, positions.size() - 1);
        return n - old;
    }
    const int direction = delta > 0 ? 1 : -1;
    if (kind == 0 && delta != 0) {
        // Wraps only from the very edge of the voice. A step of 3 from one object before the end
        // stops at the end first, through the bound on the last lines. In the first or last system
        // it falls through and returns 0.
        if ((pos.object >= n && delta > 0 && pos.system < lastSystem) || (pos.object == 0 && delta < 0 && pos.system > 0)) {
            scoreCursorWrap(*this, pos, direction);
            return 0;
        }
    } else if (kind == 1 && delta != 0) {
        // A boundary equal to the present place means that there is none further on in this voice,
        // so the step wraps if it can. Otherwise delta becomes the distance to the boundary and
        // the common rules carry it out.
        const int target = voice->nextBarBoundary(pos.object, delta > 0);
        if (target == pos.object) {
            if ((delta < 0 && pos.system > 0) || (delta > 0 && pos.system < lastSystem)) {
                scoreCursorWrap(*this, pos, direction);
                return 0;
            }
        }
        delta = target - pos.object;
    } else if (kind == 3 && delta != 0) {
        const bool onFiller = pos.object < n && voice->IsFiller(pos.object);
        const int last = positions.size() - 1;
        // On a filler pos.column tells where inside it the cursor stands; elsewhere the object
        // itself fixes the column.
        int at = onFiller ? pos.column : voice->GetPosColumn(pos.object);
        if (delta < 0) {
            if (pos.object == 0 && at <= 0 && pos.system > 0) {
                scoreCursorWrap(*this, pos, -1);
                return 0;
            }
            if (at > 0 && last >= 0) {
                // Goes back to the nearest earlier column whose time occurs in the voices, or to
                // column 0. The object then follows to the one that holds this column: with
                // objects at columns 0, 3 and 6, a step from 6 to 5 ends on the object at 3 and
                // returns -1.
                at = qMin(at, last) - 1;
                while (at > 0 && !system->IsTimeInVoices(positions.at(at).time))
                    --at;
                const int old = pos.object;
                while (pos.object > 0 && voice->GetPosColumn(pos.object) > at)
                    --pos.object;
                pos.column = at;
                return pos.object - old;
            }
        } else if (pos.object < n) {
            if (last >= 0) {
                int j = at + 1;
                while (j < last && !system->IsTimeInVoices(positions.at(j).time))
                    ++j;
                at = qMin(j, last);
                // Columns of equal time are passed in one step, up to the one with order 7. With
                // orders 2, 5 and 7 at one time, landing on 2 moves on to 7.
                while (at < last && positions.at(at).order < 7
                       && ModelLayout::compareTimes(positions.at(at + 1).time, positions.at(at).time) == 0)
                    ++at;
            }
            const int old = pos.object;
            // The object moves on only when the next one starts at or before the new column, so a
            // long object is kept while the column walks through it and the result is 0.
            while (pos.object < n && voice->GetPosColumn(pos.object + 1) <= at)
                ++pos.object;
            pos.column = at;
            return pos.object - old;
        } else if (pos.system < lastSystem) {
            scoreCursorWrap(*this, pos, 1);
            return 0;
        }
    }

    // The common rules of kinds 0, 1 and 3.
    const int e = voice->GetPosColumn(pos.object);
    // Columns e and f enclose the current object: its own and that of the next one. A column
    // outside them, or one on an object that is no filler, is stale and goes back to e.
    const int f = pos.object < n ? voice->GetPosColumn(pos.object + 1) : e;
    const bool onFiller = pos.object < n && voice->IsFiller(pos.object);
    if (pos.column < e || pos.column > f || !onFiller)
        pos.column = e;
    if (delta > 0 && pos.object < n) {
        // In a regular filler the step goes to the next note column of the system. For a filler
        // over columns 4 to 8 with a note at 6, the first step sets column 6 and keeps the object;
        // the next reaches 8, which is f, and moves to the following object. Both return 1.
        if (kind == 0 && scoreCursorRegularFiller(voice, pos.object)) {
            int c = pos.column;
            if (system->NextNotePosition(c)) {
                pos.column = c;
                if (c >= f)
                    ++pos.object;
                return 1;
            }
        } else {
            pos.column = f;
        }
    } else if (delta < 0 && pos.object + delta >= 0) {
        const int target = pos.object + delta;
        // Coming back from behind the voice, the cursor enters a regular filler at its rear: with
        // the end at column 9 it stands on 8, not at the start of the filler.
        if (pos.object >= n) {
            pos.column = voice->GetPosColumn(target);
            if (scoreCursorRegularFiller(voice, n - 1))
                pos.column = qMax(0, voice->GetPosColumn(n) - 1);
        } else {
            int c = pos.column;
            // The previous note column may lie before this object, inside a regular filler, which
            // is then entered at that column (at its start when moving by bars). If it still lies
            // in the present filler, only the column moves.
            if (system->PrevNotePosition(c)) {
                if (c < e && scoreCursorRegularFiller(voice, target)) {
                    pos.object = target;
                    pos.column = kind == 1 ? voice->GetPosColumn(target) : c;
                    return -1;
                }
                if (c >= e && kind == 0 && onFiller && scoreCursorRegularFiller(voice, pos.object)) {
                    pos.column = c;
                    return -1;
                }
            }
            pos.column = voice->GetPosColumn(target);
        }
    }
    const int old = pos.object;
    // Stops at both ends of the voice: with 5 objects, a delta of 3 from object 4 ends at 5 and
    // returns 1.
    pos.object = qBound(0, pos.object + delta, n);
    return pos.object - old;
}
