// The operations that build selections: select all, select a system, step
// through graphic objects, go to the start of a page, switch lyrics mode.
#include "scoreedit/TSelection.h"

#include "model/ModelLayoutAccess.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"

namespace {

// The three fields change together, so that no verse or text position outlives the mode.
void selBuildLyricsOff(TSelection& sel)
{
    sel.lyricsMode = false;
    sel.verse = -1;
    sel.textPos = -1;
}

// The first stave at or after n that is shown; -1 when none.
int selBuildShownStave(const System& sys, int n)
{
    // The start is raised to 0 and the result checked at both ends, so callers need to test for -1
    // alone.
    const int i = sys.StaveNotSuppressedNext(qMax(0, n));
    return i >= 0 && i < sys.NStaves() ? i : -1;
}

// The first (last) shown voice of a stave; 0 when none is shown.
int selBuildFirstVoice(const Stave& stave)
{
    // The fallback 0 is also returned for a stave without voices, so a caller must check NVoices()
    // before using it as an index.
    const int v = stave.VoiceNotSuppressedNext(0);
    return v >= 0 && v < stave.NVoices() ? v : 0;
}

int selBuildLastVoice(const Stave& stave)
{
    const int v = stave.VoiceNotSuppressedPrev(stave.NVoices() - 1);
    return v >= 0 && v < stave.NVoices() ? v : 0;
}

// The count is one past the last index: in a voice of 5 objects the cursor goes to 5, behind
// object 4.
int selBuildVoiceEnd(const Score* score, const TPos& p)
{
    const VozOvudo* v = score->VoiceAt(p);
    return v ? v->NNoteObjs() : 0;
}

// Moves p to the shown voice of its system that ends last (the last of equal ones), behind its last object.
void selBuildToLongestVoice(const Score* score, TPos& p)
{
    // If the search finds nothing, p falls back to stave 0, voice 0 and does not keep its former
    // stave.
    const System* sys = score->System(p.system);
    int stave = 0;
    int voice = 0;
    if (sys && sys->FindLongestVoice(&stave, &voice, true, false, false)) {
        p.stave = stave;
        p.voice = voice;
    }
    p.column = 0;
    p.object = selBuildVoiceEnd(score, p);
}

} // namespace

// A negative staveLayout selects the whole score, with the two ends on different stave layouts
// where that is possible. Other values select the staves of one layout, and both ends then lie on
// staves of that layout.
void TSelection::SelectAll(const ZoreduvDoc* doc, int staveLayout)
{
    selBuildLyricsOff(*this);
    const Score* score = ZoreduvDoc::score(doc);
    if (!score || score->NSystems() == 0)
        return;
    if (staveLayout < 0) {
        SetNull();
        allStaves = true;
        const System* first = score->System(0);
        const int firstStave = qMax(0, selBuildShownStave(*first, 0));
        anchor.SetPos(0, firstStave, 0, 0, 0, 0, 0);
        if (firstStave < first->NStaves())
            anchor.voice = selBuildFirstVoice(*first->GetStave(firstStave));
        const int lastIndex = score->NSystems() - 1;
        const System* last = score->System(lastIndex);
        cursor.SetPos(lastIndex, 0, 0, 0, 0, 0, 0);
        selBuildToLongestVoice(score, cursor);
        if (first->NStaves() == 0 || last->NStaves() == 0 || anchor.GetILayout(doc) != cursor.GetILayout(doc))
            return;
        // Both ends on one stave layout: move them apart.
        const int next = selBuildShownStave(*first, anchor.stave + 1);
        // The anchor moves first. If both ends are on stave 0 and stave 1 of the first system is
        // shown, the anchor goes to stave 1 and the cursor stays.
        if (next >= 0) {
            anchor.stave = next;
            anchor.voice = selBuildLastVoice(*first->GetStave(next));
            return;
        }
        // The first system has no further shown stave below the anchor, so the cursor moves up in
        // the last system instead, for example from stave 2 to stave 1.
        const int prev = last->StaveNotSuppressedPrev(cursor.stave - 1);
        if (prev >= 0) {
            cursor.stave = prev;
            cursor.voice = selBuildLastVoice(*last->GetStave(prev));
            // Voices differ in their number of objects, so the end has to be taken again after the
            // change of voice.
            cursor.object = selBuildVoiceEnd(score, cursor);
        }
        return;
    }

    if (IsBackgr())
        return;
    allStaves = true;
    int firstSystem = -1;
    int lastSystem = -1;
    // A system may lack a stave of this layout. If it occurs in systems 1 and 2 of four, the range
    // runs from 1 to 2.
    for (int i = 0; i < score->NSystems(); ++i) {
        if (score->System(i)->StaveByLayout(staveLayout)) {
            if (firstSystem < 0)
                firstSystem = i;
            lastSystem = i;
        }
    }
    if (firstSystem < 0)
        return;
    const System* first = score->System(firstSystem);
    const System* last = score->System(lastSystem);
    const Stave* firstStave = first->StaveByLayout(staveLayout);
    const Stave* lastStave = last->StaveByLayout(staveLayout);
    // The const_cast serves the lookup in a list of non-const pointers; the stave is not changed.
    anchor.SetPos(firstSystem, first->staves.indexOf(const_cast<Stave*>(firstStave)), 0, 0, 0, 0, 0);
    // The voice of the last stave that ends last, the last of equal ones.
    int chosen = 0;
    // The >= lets a later voice win a tie: end times 4, 6, 6 choose voice 2.
    for (int v = 1; v < lastStave->NVoices(); ++v) {
        if (ModelLayout::compareTimes(lastStave->GetVoice(v)->endTime, lastStave->GetVoice(chosen)->endTime) >= 0)
            chosen = v;
    }
    cursor.SetPos(lastSystem, last->staves.indexOf(const_cast<Stave*>(lastStave)), chosen, 0, 0, 0, 0);
    cursor.object = selBuildVoiceEnd(score, cursor);
    // The anchor is in voice 0, so a cursor in the last of several voices already spans the stave
    // from top to bottom.
    if (chosen == lastStave->NVoices() - 1 && lastStave->NVoices() > 1)
        return;
    // Otherwise the ends can swap sides, provided voice 0 ends as late as the chosen one. End
    // times 8, 8, 6 choose voice 1; the cursor then goes to voice 0 and the anchor to the last
    // voice of the first stave.
    if (firstStave->NVoices() >= 2
        && lastStave->GetVoice(0)->endTime == lastStave->GetVoice(chosen)->endTime) {
        cursor.voice = 0;
        cursor.object = selBuildVoiceEnd(score, cursor);
        anchor.voice = firstStave->NVoices() - 1;
    }
}

void TSelection::SelectSystem(const ZoreduvDoc* doc, bool voiceOnly)
{
    const Score* score = ZoreduvDoc::score(doc);
    if (!score || IsBackgr())
        return;
    selBuildLyricsOff(*this);
    if (voiceOnly) {
        // The cursor's voice decides what is selected; Reset() comes first because the object
        // indexes set after it form the range.
        Reset();
        anchor.object = 0;
        cursor.object = selBuildVoiceEnd(score, cursor);
        return;
    }
    // The cursor must be placed before Reset(), since the code below reads the anchor as standing
    // in the cursor's system and stave.
    selBuildToLongestVoice(score, cursor);
    Reset();
    allStaves = true;
    anchor.object = 0;
    const System* sys = score->System(anchor.system);
    if (!sys || sys->NStavesVisible() == 0)
        return;
    // The anchor takes the next shown stave below and wraps to the first shown one. From stave 0
    // it goes to 1; from the last stave it goes back to the top.
    int stave = selBuildShownStave(*sys, anchor.stave + 1);
    if (stave < 0)
        stave = qMax(0, selBuildShownStave(*sys, 0));
    anchor.stave = stave;
    anchor.voice = selBuildFirstVoice(*sys->GetStave(stave));
}

void TSelection::SelectNextDrawObj(const ZoreduvDoc* doc, bool backwards)
{
    const Score* score = ZoreduvDoc::score(doc);
    VozOvudo* voice = score && !cursor.IsBackgr() ? score->VoiceAt(cursor) : nullptr;
    if (!voice)
        return;
    // This can be null, for instance with the cursor behind the last object, so the steps below
    // test it.
    NoteObj* current = voice->GetNoteObj(cursor.object);
    // The next carrier of graphic objects in the voice, or the current object when there is none.
    const auto nextCarrier = [&]() -> NoteObj* {
        NoteObj* next = voice->NextObjWithDrawObjs(current, backwards);
        return next ? next : current;
    };
    NoteObj* carrier = nullptr;
    int index = -1;
    // The first entry alone counts, and its index is looked up on the object under the cursor.
    const bool fromSelected = IsDrawObj() && current && current->GetDrawObj(drawObjs.first().index);
    if (fromSelected) {
        // With 3 graphic objects and index 1, forward gives 2 and backwards 0. From index 2,
        // forward gives 3, which is out of range and leads to the next carrier.
        const int step = drawObjs.first().index + (backwards ? -1 : 1);
        if (step >= 0 && step < current->NDrawObjs()) {
            carrier = current;
            index = step;
        } else {
            carrier = nextCarrier();
        }
    } else if (!current || current->NDrawObjs() == 0 || backwards) {
        // Going backwards with nothing selected skips the current object's own graphic objects;
        // going forward starts with them.
        carrier = nextCarrier();
    } else {
        carrier = current;
    }
    if (!carrier || carrier->NDrawObjs() == 0)
        return;
    // A new carrier is entered at the near end: its first graphic object going forward, its last
    // going backwards.
    if (index < 0)
        index = backwards ? carrier->NDrawObjs() - 1 : 0;
    // The entry below copies the cursor, so the cursor must already stand on the carrier.
    cursor.object = voice->INoteObj(carrier);
    cursor.column = 0;
    Reset();
    selBuildLyricsOff(*this);
    SelDrawObjEntry entry;
    entry.pos = cursor;
    entry.index = index;
    drawObjs.append(entry);
}

// Pages count from 0. An invalid page or one without systems leaves the null selection set here.
void TSelection::SetPageStart(const ZoreduvDoc* doc, int page)
{
    SetNull();
    const Score* score = ZoreduvDoc::score(doc);
    if (!score || score->NSystems() == 0 || page < 0 || page >= score->pageCount)
        return;
    int first = 0;
    int last = -1;
    score->GetPageSystems(page, first, last);
    const System* sys = last >= first ? score->System(first) : nullptr;
    if (!sys)
        return;
    cursor.system = first;
    const int stave = selBuildShownStave(*sys, 0);
    if (stave >= 0) {
        const Stave* st = sys->GetStave(stave);
        cursor.stave = stave;
        cursor.voice = qMin(selBuildFirstVoice(*st), qMax(0, st->NVoices() - 1));
        const VozOvudo* voice = st->NVoices() > 0 ? st->GetVoice(cursor.voice) : nullptr;
        int i = 0;
        // Skips the objects in front of the first durational one. If that is the fourth object,
        // the cursor gets 3; with none, it ends behind the last object.
        while (voice && i < voice->NNoteObjs() && !voice->GetNoteObj(i)->IsDurational())
            ++i;
        cursor.object = i;
    }
    anchor = cursor;
}

// Returns true when the mode has changed; asking for the mode already set returns false.
bool TSelection::SwitchLyricsMode(const ZoreduvDoc* doc, bool on, bool withLyrics)
{
    const Score* score = ZoreduvDoc::score(doc);
    if (!score || on == lyricsMode || IsBackgr())
        return false;
    if (!on) {
        Reset();
        selBuildLyricsOff(*this);
        return true;
    }
    // The search works on a copy, so a failure leaves the cursor where it was.
    TPos found = cursor;
    if (!score->FindLyricsPos(found, withLyrics))
        return false;
    // The flag has to survive Reset(), whereas verse and textPos are set after it and so do not
    // depend on what it does to them.
    lyricsMode = true;
    cursor = found;
    Reset();
    verse = 0;
    textPos = 0;
    return true;
}
