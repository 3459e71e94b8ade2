// Clefs, keys, meters and fixed barlines inserted at one moment of a system,
// across the voices of a stave or of every stave. Filler rests that straddle
// the moment are split; voices in which a note straddles it are left alone.
#include "scoreedit/ZoreduvDoc.h"

#include "base/Clef.h"
#include "base/Key.h"
#include "base/Meter.h"
#include "drawobj/DrawObj.h"
#include "layout/CStaveLayout.h"
#include "model/ExplicitBarline.h"
#include "model/ModelLayoutAccess.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditSystem.h"
#include "scoreedit/TSelQualification.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/props/ScorePropsFixedBarline.h"

#include <climits>

namespace {

// The moment of an insertion at pos: the start of the object there (the voice end behind the last object);
// inside a filler rest the time of the system column the position names. order gets the ordering code of
// that object or column (5 at the voice end); pos.column follows the object unless it stands in a filler.
TTime zdSignaturesMoment(const VozOvudo* voice, TPos& pos, int& order)
{
    const NoteObj* obj = voice->GetNoteObj(pos.object);
    if (!obj) {
        order = 5;
        pos.column = voice->GetPosColumn(pos.object);
        return voice->endTime;
    }
    order = obj->Order();
    if (obj->IsFiller() && voice->stave && voice->stave->system) {
        const QVector<SystemPosition>& columns = voice->stave->system->_systemPositions;
        if (pos.column >= 0 && pos.column < columns.size()) {
            const SystemPosition& column = columns.at(pos.column);
            // A column outside the filler (a stale position) counts as the filler's start.
            if (ModelLayout::compareTimes(column.time, obj->time) >= 0
                && ModelLayout::compareTimes(column.time, obj->time + obj->Duration()) < 0) {
                order = column.order;
                return column.time;
            }
        }
        return obj->time;
    }
    pos.column = voice->GetPosColumn(pos.object);
    return obj->time;
}

// Whether the voice can take an object at t: an object starts there (or the voice ends there), or a
// filler rest covers t.
bool zdSignaturesVoiceOpenAt(const VozOvudo* voice, const TTime& t)
{
    if (ModelLayout::compareTimes(voice->endTime, t) < 0)
        return false;
    const NoteObj* obj = voice->GetNoteObj(voice->INoteObjAt(t, 0));
    if (!obj)
        return ModelLayout::compareTimes(voice->endTime, t) == 0;
    if (ModelLayout::compareTimes(obj->time, t) == 0)
        return true;
    return obj->IsFiller() && ModelLayout::compareTimes(obj->time + obj->Duration(), t) > 0;
}

bool zdSignaturesStaveOpenAt(const Stave* stave, const TTime& t)
{
    for (const VozOvudo* voice : stave->voices) {
        if (!zdSignaturesVoiceOpenAt(voice, t))
            return false;
    }
    return true;
}

int zdSignaturesTransposition(const Stave* stave)
{
    const CStaveLayout* layout = stave ? stave->Layout() : nullptr;
    return layout ? layout->transpose : 0;
}

// Splits a filler rest at h that starts before t: the filler keeps the part up to t and the remainder
// follows as filler rests starting at t. Returns the index of the remainder's first rest.
int zdSignaturesSplitFiller(Score* score, const TPos& at, const TTime& t)
{
    VozOvudo* voice = score->VoiceAt(at);
    const NoteObj* filler = voice->GetNoteObj(at.object);
    const TTime end = filler->time + filler->Duration();
    TPos p = at;
    score->EditFillers(p, t - filler->time);
    const int remainder = p.object;
    TTime start = t;
    score->InsertRestsForDuration(p, end - t, &start);
    voice->CalcTimes();
    return remainder;
}

// A voice of the system whose end reaches t, to fill a shorter voice along: first among the other voices
// of the stave, then in the other staves in order. stave is null when there is none.
void zdSignaturesReferenceVoice(const System* system, int staveIndex, int voiceIndex, const TTime& t, Stave*& stave,
                                int& voice)
{
    stave = nullptr;
    voice = 0;
    const auto reaches = [&t](const VozOvudo* v) { return ModelLayout::compareTimes(v->endTime, t) >= 0; };
    Stave* own = system->GetStave(staveIndex);
    for (int w = 0; w < own->NVoices(); ++w) {
        if (w != voiceIndex && reaches(own->GetVoice(w))) {
            stave = own;
            voice = w;
            return;
        }
    }
    for (int s = 0; s < system->NStaves(); ++s) {
        Stave* other = system->GetStave(s);
        if (other == own)
            continue;
        for (int w = 0; w < other->NVoices(); ++w) {
            if (reaches(other->GetVoice(w))) {
                stave = other;
                voice = w;
                return;
            }
        }
    }
}

} // namespace

bool ZoreduvDoc::canInsertSignature(const TSelection& sel, bool& allStavesPossible) const
{
    allStavesPossible = false;
    if (!sel.IsNormalCursor()) {
        if (sel.IsBackgr() || sel.lyricsMode || sel.allStaves || sel.head != -1 || sel.IsDrawObj())
            return false;
        TSelQualification qualification;
        sel.GetQualification(this, qualification);
        if (qualification.hasObjects)
            return false;
    }
    VozOvudo* voice = m_score ? m_score->VoiceAt(sel.cursor) : nullptr;
    if (!voice)
        return false;
    const TTime t = voice->TimeAt(sel.cursor.object);
    const Stave* stave = voice->stave;
    if (zdSignaturesStaveOpenAt(stave, t)) {
        allStavesPossible = true;
        for (const Stave* other : stave->system->staves)
            allStavesPossible = allStavesPossible && zdSignaturesStaveOpenAt(other, t);
        return true;
    }
    for (const VozOvudo* other : stave->voices) {
        if (other == voice || ModelLayout::compareTimes(other->endTime, t) <= 0)
            continue;
        const NoteObj* obj = other->GetNoteObj(other->INoteObjAt(t, 0));
        if (obj && ModelLayout::compareTimes(obj->time, t) != 0 && !obj->IsFiller())
            return false;
    }
    return true;
}

bool ZoreduvDoc::canInsertFixedBarline(const TSelection& sel, bool& allStavesPossible) const
{
    return canInsertSignature(sel, allStavesPossible);
}

void ZoreduvDoc::insertSignature(TSelection& sel, const Clef& clef, const Key& key, const Meter& meter, int invisible,
                                 int space, bool allStaves)
{
    bool possible = false;
    if (!canInsertSignature(sel, possible))
        return;
    Score* score = m_score;
    score->prepareDocChange(true, false);

    // Wide keys keep their side of the circle of fifths when they are transposed for one stave.
    bool preferSharps = true;
    Key::PREFERENCE preference = Key::PREFER_KEEP;
    if (!allStaves && !key.IsUnchanged() && (key.Code() > 11 || key.Code() <= 2)) {
        preferSharps = key.Code() > 11;
        preference = Key::PREFER_SIMPLE;
    }
    // The key as given is read in the cursor stave's notation; it is kept at sounding pitch.
    Key sounding = key;
    const VozOvudo* cursorVoice = score->VoiceAt(sel.cursor);
    const int cursorTransposition = cursorVoice ? zdSignaturesTransposition(cursorVoice->stave) : 0;
    if (!key.IsUnchanged() && cursorTransposition != 0)
        sounding.Transpose(cursorTransposition, true, Key::PREFER_KEEP);

    int newCursor = sel.cursor.object;
    VozOvudo* anchorVoice = score->VoiceAt(sel.anchor);
    if (!anchorVoice) {
        score->CloseUndoCmd(tr("Schlüssel/Tonart/Takt"), 0, INT_MAX, 0);
        return;
    }
    int order = 7;
    const TTime t = zdSignaturesMoment(anchorVoice, sel.anchor, order);
    const int systemIndex = sel.anchor.system;
    System* system = score->System(systemIndex);
    const int firstStave = allStaves ? 0 : sel.anchor.stave;
    const int lastStave = allStaves ? system->NStaves() - 1 : sel.anchor.stave;

    for (int s = firstStave; s <= lastStave; ++s) {
        Stave* stave = system->GetStave(s);
        Key staveKey = sounding;
        const int own = zdSignaturesTransposition(stave);
        if (own != 0 && !staveKey.IsUnchanged())
            staveKey.Transpose(-own, preferSharps, preference);
        for (int w = 0; w < stave->NVoices(); ++w) {
            VozOvudo* voice = stave->GetVoice(w);
            voice->CalcTimes();
            int h = voice->INoteObjAt(t, 6);
            const NoteObj* obj = voice->GetNoteObj(h);
            const bool startsAtT = obj ? ModelLayout::compareTimes(obj->time, t) == 0
                                       : ModelLayout::compareTimes(voice->endTime, t) == 0;
            if (!startsAtT && !(obj && obj->IsFiller()))
                continue;   // a note straddles the moment
            if (!startsAtT)
                h = zdSignaturesSplitFiller(score, TPos(systemIndex, s, w, h, 0, 0, 0), t);
            TPos at(systemIndex, s, w, h, sel.anchor.column, 0, 0);
            bool changed = false;
            const bool done = score->InsertSignature(at, clef, staveKey, meter, invisible, space, &changed);
            if (s == sel.cursor.stave && w == sel.cursor.voice)
                newCursor = h + (done && !changed ? 1 : 0);
        }
    }

    score->CloseUndoCmd(tr("Schlüssel/Tonart/Takt"), 0, INT_MAX, 0);
    sel.cursor.object = newCursor;
    sel.Reset();
    sel.MakeValid(this);
}

void ZoreduvDoc::insertFixedBarline(TSelection& sel, const ScorePropsFixedBarline& barline, bool allStaves)
{
    bool possible = false;
    if (!canInsertSignature(sel, possible))
        return;
    Score* score = m_score;
    score->prepareDocChange(true, false);

    int newCursor = sel.cursor.object + 1;
    VozOvudo* anchorVoice = score->VoiceAt(sel.anchor);
    if (!anchorVoice) {
        score->CloseUndoCmd(tr("Festen Taktstrich einsetzen"), 0, INT_MAX, 0);
        return;
    }
    int order = 7;
    const TTime t = zdSignaturesMoment(anchorVoice, sel.anchor, order);
    const int column = sel.anchor.column;
    const int systemIndex = sel.cursor.system;
    System* system = score->System(systemIndex);
    const int firstStave = allStaves ? 0 : sel.cursor.stave;
    const int lastStave = allStaves ? system->NStaves() - 1 : sel.cursor.stave;
    const TSelection before = sel;

    for (int s = firstStave; s <= lastStave; ++s) {
        Stave* stave = system->GetStave(s);
        for (int w = 0; w < stave->NVoices(); ++w) {
            VozOvudo* voice = stave->GetVoice(w);
            voice->CalcTimes();
            int h = voice->INoteObjAt(t, order);
            if (h >= voice->NNoteObjs() && ModelLayout::compareTimes(voice->endTime, t) < 0) {
                // A voice that ends early is filled up to the moment, in a command of its own.
                Stave* refStave = nullptr;
                int refVoice = 0;
                zdSignaturesReferenceVoice(system, s, w, t, refStave, refVoice);
                auto* cmd = new CmdEditSystem(score, systemIndex, before);
                if (refStave)
                    voice->FillRests(refStave, refVoice, 0, false, false, false, t);
                else
                    voice->InsertFillers(voice->NNoteObjs(), t - voice->endTime, voice->endTime, 0);
                voice->CalcTimes();
                score->AddCommand(cmd);
                score->UpdateSystemsNode(systemIndex, systemIndex);
                h = voice->NNoteObjs();
            }
            const NoteObj* obj = voice->GetNoteObj(h);
            const bool startsAtT = obj ? ModelLayout::compareTimes(obj->time, t) == 0
                                       : ModelLayout::compareTimes(voice->endTime, t) == 0;
            if (!startsAtT && !(obj && obj->IsFiller()))
                continue;   // a note straddles the moment

            QVector<DrawObj*> kept;
            if (!startsAtT) {
                h = zdSignaturesSplitFiller(score, TPos(systemIndex, s, w, h, 0, 0, 0), t);
            } else {
                int replaced = -1;
                const NoteObj* previous = voice->GetNoteObj(h - 1);
                if (previous && previous->Type() == NoteObj::TypeExplicitBarline)
                    replaced = h - 1;
                else if (obj && obj->Type() == NoteObj::TypeExplicitBarline)
                    replaced = h;
                if (replaced >= 0) {
                    const NoteObj* old = voice->GetNoteObj(replaced);
                    for (int i = 0; i < old->NDrawObjs(); ++i)
                        kept.append(old->GetDrawObj(i)->Clone());
                    TPos gone(systemIndex, s, w, replaced, 0, 0, 0);
                    score->DoDelete(gone, true);
                    voice->CalcTimes();
                    h = replaced;
                }
            }
            auto* bar = new ExplicitBarline(barline.barType, barline.barMode);
            TPos at(systemIndex, s, w, h, column, 0, 0);
            score->DoInsert(at, bar, true);
            for (int i = kept.size() - 1; i >= 0; --i) {
                const int front = 0;
                bar->InsertDrawObj(kept.at(i), &front);
            }
            score->UpdateNoteObjNode(bar, nullptr);
            if (TPos(systemIndex, s, w, h, sel.cursor.column, sel.cursor.extra, sel.cursor.page) == sel.cursor)
                newCursor = h;
        }
    }

    score->CloseUndoCmd(tr("Festen Taktstrich einsetzen"), 0, INT_MAX, 0);
    sel.cursor.object = newCursor;
    sel.Reset();
    sel.MakeValid(this);
}
