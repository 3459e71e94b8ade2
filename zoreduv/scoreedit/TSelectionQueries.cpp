// The selection's queries over the score: its notes iterator, the summary of
// the selected objects, time and layout queries and the selected graphic objects.
#include "scoreedit/TSelection.h"

#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "model/DurationalObj.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/TSelNotesIteratorMulti.h"
#include "model/TSelNotesIteratorN.h"
#include "model/TSelNotesIteratorSec.h"
#include "model/TSelNotesIteratorSecs.h"
#include "model/TSelNotesIteratorStv.h"
#include "model/TSelNotesIteratorSys.h"
#include "model/TSelNotesIteratorSys2.h"
#include "model/TSelNotesIteratorVc.h"
#include "model/TStavesIterator.h"
#include "model/TSystemsIterator.h"
#include "model/TVoicesIterator.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelQualification.h"
#include "scoreedit/ZoreduvDoc.h"

#include <memory>

namespace {

// A copy of the selection with the earlier end as anchor.
TSelection selQueriesForward(const TSelection& sel, const ZoreduvDoc* doc)
{
    // Working on a copy lets the const queries put the ends in order while the user's anchor and
    // cursor stay as they are.
    TSelection forward = sel;
    if (forward.IsReverse(doc))
        forward.Reverse();
    return forward;
}

int selQueriesTicks(const TTime& t)
{
    // The conversion to int cuts off a fraction of a tick.
    return int(t.ToDouble(TTime::TICKS_PER_WHOLE));
}

bool selQueriesInPageLayer(const NoteObj* obj)
{
    // Each link up to the system may be null; a broken chain counts as not in the page layer.
    const Stave* stave = obj->voice ? obj->voice->stave : nullptr;
    const ::System* sys = stave ? stave->system : nullptr;
    return sys && sys->IsPageObjSystem();
}

} // namespace

// The caller owns the returned iterator and must expect null, which stands for no score or nothing
// selected. Anchor and cursor are passed on unsorted, so the queries below that can meet a
// reversed selection take a forward copy first.
TSelNotesIterator* TSelection::CreateNotesIterator(const ZoreduvDoc* doc) const
{
    Score* score = ZoreduvDoc::score(doc);
    if (!score)
        return nullptr;
    switch (Type(doc)) {
    case TypeNone:
        return nullptr;
    // Voices of one stave, from the anchor's to the cursor's. A missing system or stave index out
    // of range hands the iterator a null stave.
    case 3: {
        ::System* sys = score->System(anchor.system);
        Stave* stave = sys && anchor.stave >= 0 && anchor.stave < sys->NStaves() ? sys->GetStave(anchor.stave)
                                                                                  : nullptr;
        return new TSelNotesIteratorVc(stave, anchor.voice, cursor.voice);
    }
    case 4:
        return new TSelNotesIteratorStv(score->System(anchor.system), anchor.stave, cursor.stave);
    // Shares its iterator class with TypeLayoutStaves; the -1 here takes the place of the layout
    // index passed there.
    case 5:
        return new TSelNotesIteratorSys(score, anchor, cursor, -1);
    case TypeSystem:
        return new TSelNotesIteratorSec(score, anchor, cursor);
    case TypeLayoutStaves:
        return new TSelNotesIteratorSys(score, anchor, cursor, ILayout(doc));
    case TypeBlock:
        return new TSelNotesIteratorSys2(score, anchor, cursor);
    case TypeSystems:
        return new TSelNotesIteratorSecs(score, anchor, cursor);
    case TypeNotesMulti:
        return new TSelNotesIteratorMulti(score, notes);
    default:
        // A single head, a range in one voice: the anchor's voice from the anchor's object to the cursor's.
        return new TSelNotesIteratorN(score->VoiceAt(anchor), anchor.object, cursor.object);
    }
}

// Sums up the selected objects in out: some fields are plain flags or counts, others gather one
// value per object through Feed(). It works on a forward copy, which it also widens for a single
// head.
void TSelection::GetQualification(const ZoreduvDoc* doc, TSelQualification& out) const
{
    // Clearing comes before the early return, so background and graphic object selections yield
    // the default summary and no leftovers from the caller.
    out = TSelQualification();
    Score* score = ZoreduvDoc::score(doc);
    if (!score || IsBackgr() || IsDrawObj())
        return;
    TSelection sel = selQueriesForward(*this, doc);
    const VozOvudo* cursorVoice = score->VoiceAt(sel.cursor);
    // Equal ends mean a bare cursor or a single head; the object looked at is the one at the
    // cursor's index.
    if (sel.anchor == sel.cursor && cursorVoice) {
        const NoteObj* obj = cursorVoice->GetNoteObj(sel.cursor.object);
        out.cursorOnDurational = obj && obj->IsDurational();
    }

    TSystemsIterator systems;
    systems.Init(score, sel);
    for (; !systems.IsDone(); systems.Advance()) {
        if (const ::System* sys = systems.ItemSystem())
            TSelQualification::Feed(out.justified, sys->IsJustified());
        else
            break;
    }

    // A bare cursor takes its beam mode from the object before it: at index 4, object 3 is read.
    // At index 0 there is none, so the field keeps its default.
    if (sel.IsNormalCursor() && sel.cursor.object > 0 && cursorVoice) {
        const NoteObj* before = cursorVoice->GetNoteObj(sel.cursor.object - 1);
        if (before && before->IsDurational())
            out.beamMode = static_cast<const DurationalObj*>(before)->Beam();
    }

    const bool headSelected = sel.head >= 0;
    // The end index lies behind the last object, so a head on object 4 needs the range 4 to 5 to
    // include its chord. This must happen before Type() and CreateNotesIterator() are called on
    // the copy, and after the bare cursor tests above.
    if (headSelected)
        ++sel.cursor.object;

    // Other shapes keep this value, since the check below is made for two types alone.
    out.wholeStaves = true;
    const int type = sel.Type(doc);
    if (type == TypeVoiceRange || type == TypeBlock) {
        // Each stave must be opened by voice 0 and closed by its last voice. In a stave of 3
        // voices, 0, 1, 2 passes; 1, 2 fails at once because nothing is open, and 0, 1 fails
        // because the stave is still open at the end.
        std::unique_ptr<TVoicesIterator> voices(TVoicesIterator::Create(score, sel));
        bool open = false;
        int openSystem = -1;
        int openStave = -1;
        bool complete = true;
        for (; complete && !voices->IsDone(); voices->Advance()) {
            const TPos& p = voices->pos;
            const ::System* sys = score->System(p.system);
            // A stave that is not found counts 0 voices; no voice can then be the last one, so the
            // result is not whole.
            const int count = sys && p.stave < sys->NStaves() ? sys->GetStave(p.stave)->NVoices() : 0;
            const bool first = p.voice == 0;
            const bool last = p.voice == count - 1;
            if (first) {
                // A new voice 0 while a stave is still open means that the earlier stave lacked
                // its last voice.
                if (open) {
                    complete = false;
                    break;
                }
                open = true;
                openSystem = p.system;
                openStave = p.stave;
            }
            if (last) {
                // A single voice is both first and last, so it opens and closes its stave in one
                // pass.
                if (open && openSystem == p.system && openStave == p.stave)
                    open = false;
                else
                    complete = false;
            } else if (!first && !open) {
                complete = false;
            }
        }
        if (!complete || open)
            out.wholeStaves = false;
    }

    // The iterator is null for TypeNone, which the loop condition covers; the unique_ptr frees it.
    std::unique_ptr<TSelNotesIterator> it(sel.CreateNotesIterator(doc));
    for (; it && !it->IsDone(); it->Advance()) {
        const NoteObj* obj = it->Item();
        if (!obj)
            continue;
        out.hasObjects = true;
        // Graphic objects hang on the whole object, so a single selected head does not report
        // them.
        if (!headSelected && obj->NDrawObjs() > 0)
            out.hasDrawObjs = true;
        if (obj->IsDurational()) {
            const auto* dur = static_cast<const DurationalObj*>(obj);
            out.hasDurationals = true;
            TSelQualification::Feed(out.invisible, dur->IsInvisible());
            TSelQualification::Feed(out.small, dur->IsSmall());
            TSelQualification::Feed(out.noDuration, dur->HasNoDuration());
            TSelQualification::Feed(out.triplet, dur->GetTuplet().IsTriplet());
            // The last object of a range does not count for the beam mode.
            if (!headSelected && it->HasNext()) {
                // Here -2 means no value so far and -1 means mixed. Values 1, 1, 2 followed by one
                // more object give 1, 1 and then -1, and the last object is left out.
                if (out.beamMode == -2)
                    out.beamMode = dur->Beam();
                else if (out.beamMode != dur->Beam())
                    out.beamMode = -1;
            }
        }
        if (obj->Type() == NoteObj::TypeChord) {
            const auto* chord = static_cast<const NChord*>(obj);
            out.hasChordsOrHead = true;
            out.hasChords = true;
            ++out.nChords;
            // Value 1 is staccato, 2 is tenuto and 3 is both, so 3 counts as true in the two
            // fields.
            const int articulation = chord->Articulation();
            TSelQualification::Feed(out.staccato, articulation == 1 || articulation == 3);
            TSelQualification::Feed(out.tenuto, articulation == 2 || articulation == 3);
            const int firstHead = headSelected ? sel.head : 0;
            // The upper bound is clamped to the chord: head 2 of 4 visits index 2 alone, while
            // head 5 on a chord of 3 gives an empty loop.
            const int endHead = headSelected ? qMin(int(sel.head) + 1, chord->NHeads()) : chord->NHeads();
            for (int h = firstHead; h < endHead; ++h) {
                const NoteHead& head = chord->heads[h];
                TSelQualification::Feed(out.accidentalMode1, head.AlterDisplay() == 1);
                TSelQualification::Feed(out.accidentalMode2, head.AlterDisplay() == 2);
                TSelQualification::Feed(out.silentHeads, head.IsSilent());
            }
        } else if (obj->Type() == NoteObj::TypeHarmony) {
            ++out.nHarmonies;
        }
    }
    // Set for a head selection even when the walk above met no chord.
    if (headSelected)
        out.hasChordsOrHead = true;
}

// Finds the earliest start and the latest end, in ticks, by walking every selected object. Returns
// false with systems -1 and times 0 when there are none.
bool TSelection::GetTimeArea(const ZoreduvDoc* doc, int& firstSystem, int& lastSystem, int& startTime,
                             int& endTime) const
{
    firstSystem = lastSystem = -1;
    startTime = endTime = 0;
    const Score* score = ZoreduvDoc::score(doc);
    if (!score)
        return false;
    const TSelection sel = selQueriesForward(*this, doc);
    std::unique_ptr<TSelNotesIterator> it(sel.CreateNotesIterator(doc));
    bool any = false;
    for (; it && !it->IsDone(); it->Advance()) {
        const NoteObj* obj = it->Item();
        if (!obj)
            continue;
        TPos p;
        obj->GetPos(p);
        const int start = selQueriesTicks(obj->time);
        // The duration is added before the conversion, so the fraction is cut once, from the sum.
        const int end = selQueriesTicks(obj->time + obj->Duration());
        // The system is compared before the time. Objects at 300 to 400 in system 0 and 0 to 100
        // in system 1 give start 300 and end 100, so endTime can be smaller than startTime.
        if (!any || p.system < firstSystem || (p.system == firstSystem && start < startTime)) {
            firstSystem = p.system;
            startTime = start;
        }
        if (!any || p.system > lastSystem || (p.system == lastSystem && end > endTime)) {
            lastSystem = p.system;
            endTime = end;
        }
        any = true;
    }
    return any;
}

int TSelection::ILayout(const ZoreduvDoc* doc) const
{
    // The layout is read from the cursor's stave; the other shapes give -1.
    return Type(doc) == TypeLayoutStaves ? cursor.GetILayout(doc) : -1;
}

QVector<int> TSelection::ILayouts(const ZoreduvDoc* doc) const
{
    QVector<int> result;
    Score* score = ZoreduvDoc::score(doc);
    if (!score || IsBackgr())
        return result;
    const int nLayouts = score->layout.NStaveLayouts();
    // One flag per layout makes the result ascending and free of duplicates: staves with layouts
    // 3, 1, 3 give 1, 3.
    QVector<bool> seen(nLayouts, false);
    TStavesIterator staves;
    staves.Init(score, selQueriesForward(*this, doc));
    for (; !staves.IsDone(); staves.Advance()) {
        const Stave* stave = staves.ItemStave();
        if (!stave)
            break;
        if (stave->layoutIndex < nLayouts)
            seen[stave->layoutIndex] = true;
    }
    for (int i = 0; i < nLayouts; ++i) {
        if (seen.at(i))
            result.append(i);
    }
    return result;
}

QVector<TPos> TSelection::Voices(const ZoreduvDoc* doc) const
{
    QVector<TPos> result;
    Score* score = ZoreduvDoc::score(doc);
    if (!score || IsBackgr())
        return result;
    std::unique_ptr<TVoicesIterator> voices(TVoicesIterator::Create(score, selQueriesForward(*this, doc)));
    for (; !voices->IsDone(); voices->Advance()) {
        // The position is copied because the iterator still needs its own to advance.
        TPos p = voices->pos;
        p.object = 0;
        result.append(p);
    }
    return result;
}

// Follows the order of the entries but leaves out those that no longer lead to a graphic object.
// The result can therefore be shorter than drawObjs, and indexes in the two lists need not match.
QVector<ZoreduvDrawObj*> TSelection::DrawObjs(const ZoreduvDoc* doc) const
{
    QVector<ZoreduvDrawObj*> result;
    const Score* score = ZoreduvDoc::score(doc);
    if (!score)
        return result;
    for (const SelDrawObjEntry& e : drawObjs) {
        const VozOvudo* voice = score->VoiceAt(e.pos);
        const NoteObj* obj = voice ? voice->GetNoteObj(e.pos.object) : nullptr;
        const DrawObj* drawObj = obj ? obj->GetDrawObj(e.index) : nullptr;
        if (drawObj)
            result.append(drawObj->Wrapper());
    }
    return result;
}

bool TSelection::ContainsAllDrawObjectsOnSameAnchor() const
{
    if (drawObjs.isEmpty())
        return false;
    // Comparing neighbours is enough here, since a chain of equal pairs makes all positions equal.
    // One entry gives true, an empty list false.
    for (int i = 1; i < drawObjs.size(); ++i) {
        if (drawObjs.at(i).pos != drawObjs.at(i - 1).pos)
            return false;
    }
    return true;
}

// Finds equal positions just when they are neighbours: A, A, B gives true, but A, B, A gives
// false. Code that fills drawObjs has to keep entries of one position together.
bool TSelection::ContainsMultipleDrawObjectsOnSameAnchor() const
{
    for (int i = 1; i < drawObjs.size(); ++i) {
        if (drawObjs.at(i).pos == drawObjs.at(i - 1).pos)
            return true;
    }
    return false;
}

// A run is a stretch of neighbouring entries with the same position: A, A, B gives 3 entries and 2
// runs, an empty list 0 and 0.
void TSelection::MultipleDrawObjectsOnSameAnchorCount(int& entries, int& runs) const
{
    entries = drawObjs.size();
    runs = entries > 0 ? 1 : 0;
    for (int i = 1; i < drawObjs.size(); ++i) {
        if (drawObjs.at(i).pos != drawObjs.at(i - 1).pos)
            ++runs;
    }
}

// Looks for a selected clef, key or meter in the leading group of its voice; one further along
// does not count, nor does one in the page layer.
bool TSelection::ContainsSignatureObjs(const ZoreduvDoc* doc) const
{
    if (!doc)
        return false;
    const TSelection sel = selQueriesForward(*this, doc);
    std::unique_ptr<TSelNotesIterator> it(sel.CreateNotesIterator(doc));
    for (; it && !it->IsDone(); it->Advance()) {
        const NoteObj* obj = it->Item();
        if (!obj || !obj->voice || selQueriesInPageLayer(obj))
            continue;
        const int type = obj->Type();
        if (type != NoteObj::TypeClef && type != NoteObj::TypeKey && type != NoteObj::TypeMeter)
            continue;
        // A signature object lies among the leading ones when every object before it is one too.
        const VozOvudo* voice = obj->voice;
        const int index = voice->INoteObj(obj);
        bool leading = index >= 0;
        // In clef, key, chord, clef, the key at index 1 passes because a clef alone precedes it,
        // while the clef at index 3 fails on the chord.
        for (int i = 0; leading && i < index; ++i) {
            const int t = voice->GetNoteObj(i)->Type();
            leading = t == NoteObj::TypeClef || t == NoteObj::TypeKey || t == NoteObj::TypeMeter;
        }
        if (leading)
            return true;
    }
    return false;
}
