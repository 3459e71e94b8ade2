// Whether a section fragment from the clipboard fits the score: by the names
// of its stave layouts, or else by the number of its staves.
#include "scoredoc/Score.h"

#include "base/LibraryContext.h"
#include "fileformat/XmlAttr.h"
#include "layout/CStaveLayout.h"
#include "model/ClefObj.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/ScoreClipboardFragment.h"
#include "scoreedit/CmdScoreX.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QCoreApplication>
#include <QMap>

#include <climits>
#include <cstring>

namespace {

// Children are named through the XML model, which ignores letter case.
bool scoreSectionPasteIs(const XmlNode& node, const char* name)
{
    return qstricmp(node.name(), name) == 0;
}

// Gives the first match among the direct children, or an empty node. Callers go on with the result
// untested, so they rely on an empty node having no children.
XmlNode scoreSectionPasteChild(const XmlNode& parent, const char* name)
{
    for (XmlNode c = parent.firstChild(); !c.isEmpty(); c = c.nextSibling()) {
        if (scoreSectionPasteIs(c, name))
            return c;
    }
    return XmlNode();
}

// Counts direct children only; for an empty parent the result is 0.
int scoreSectionPasteCount(const XmlNode& parent, const char* name)
{
    int n = 0;
    for (XmlNode c = parent.firstChild(); !c.isEmpty(); c = c.nextSibling()) {
        if (scoreSectionPasteIs(c, name))
            ++n;
    }
    return n;
}

// An element without a layout attribute counts as unknown, just like one whose name the score does
// not have.
bool scoreSectionPasteKnown(const CScoreLayout& layout, const XmlNode& element)
{
    const wchar_t* name = XmlAttr::getAttributeW(element, "layout");
    return name && layout.FindStaveLayout(std::wstring(name)) >= 0;
}

} // namespace

namespace {

// Signs, fillers and objects of zero duration do not count, so a voice holding nothing else is
// still open to the stem direction of a pasted fragment.
bool scoreSectionPasteHasContent(const VozOvudo* voice)
{
    for (const NoteObj* obj : voice->objects) {
        if (obj->IsDurational() && !obj->IsFiller() && obj->Duration().IsPositive())
            return true;
    }
    return false;
}

// Removes filler rests from index on over duration, the last one shortened.
void scoreSectionPasteConsumeFiller(VozOvudo* voice, int index, TTime duration)
{
    // The loop ends at the first object that is not a filler, so notes are not removed even if
    // duration is not used up. Example: 10 over fillers of 4 and 8 removes the first, then cuts
    // the second to the 2 that remain, starting 6 later.
    while (duration.IsPositive() && index < voice->NNoteObjs() && voice->GetNoteObj(index)->IsFiller()) {
        NoteObj* filler = voice->GetNoteObj(index);
        const TTime length = filler->Duration();
        // A filler longer than the rest of the duration is shortened. One that is not longer but
        // differs in being irregular ends the loop and stays whole.
        if (int(duration) < int(length) || duration.IsIrregular() != length.IsIrregular()) {
            if (int(duration) < int(length))
                voice->EditFillers(index, length - duration, filler->time + duration);
            break;
        }
        duration -= length;
        // The removed filler belongs to this function and is deleted. The index stays, because the
        // next object has moved into its place.
        delete voice->RemoveNoteObjs(index, 1);
    }
    voice->CalcTimes();
}

// The clef, key and meter standing in the voice in front of index (the stave's defaults before any).
ScoreSectionPasteSigns scoreSectionPasteSignsAt(const VozOvudo* voice, int index)
{
    ScoreSectionPasteSigns signs;
    const Stave* stave = voice->stave;
    signs.clef = stave && stave->Layout() ? stave->Layout()->defaultClef : Clef::createTreble();
    signs.key = stave ? stave->defaultKey : Key(7);
    signs.meter = stave ? stave->defaultTime : Meter();
    bool clef = false;
    bool key = false;
    bool meter = false;
    // Going backwards, the first sign met of each kind is the nearest one, and its flag keeps
    // earlier ones from replacing it. The object at index itself is not looked at, and an index
    // past the end starts at the last object.
    for (int k = qMin(index, voice->NNoteObjs()) - 1; k >= 0 && !(clef && key && meter); --k) {
        const NoteObj* obj = voice->GetNoteObj(k);
        if (!clef && obj->Type() == NoteObj::TypeClef) {
            signs.clef = static_cast<const ClefObj*>(obj)->clefValue;
            clef = true;
        } else if (!key && obj->Type() == NoteObj::TypeKey) {
            signs.key = static_cast<const KeyObj*>(obj)->keyValue;
            key = true;
        } else if (!meter && obj->Type() == NoteObj::TypeMeter) {
            signs.meter = static_cast<const MeterObj*>(obj)->meterValue;
            meter = true;
        }
    }
    return signs;
}

} // namespace

// Decides between two ways of pasting. The caller passes allKnown as true; if it is still true on
// return, staves are matched by layout name. If it comes back false with a result of true, staves
// are matched by position, and firstStave and lastStave may have been moved up to make room. A
// result of false means that the fragment has too many staves.
bool Score::CanPasteSectionFragment(XmlNode root, bool& allKnown, int& firstStave, int& lastStave) const
{
    const int g = layout.NStaveLayouts();
    int first = 0;
    int last = 0;
    for (XmlNode child = root.firstChild(); !child.isEmpty() && allKnown; child = child.nextSibling()) {
        const char* name = child.name();
        if (std::strcmp(name, "staveFragment1") == 0 || std::strcmp(name, "staveFragment2") == 0) {
            if (!scoreSectionPasteKnown(layout, child))
                allKnown = false;
            continue;
        }
        if (std::strcmp(name, "systems") != 0)
            continue;
        XmlNode lastStaves;
        for (XmlNode system = child.firstChild(); !system.isEmpty() && allKnown; system = system.nextSibling()) {
            if (!scoreSectionPasteIs(system, "system"))
                continue;
            // Kept outside the loop because an unknown name ends it: lastStaves then still holds
            // the staves of the system with that name, which the count below needs.
            lastStaves = scoreSectionPasteChild(system, "staves");
            for (XmlNode staff = lastStaves.firstChild(); !staff.isEmpty(); staff = staff.nextSibling()) {
                if (scoreSectionPasteIs(staff, "staff") && !scoreSectionPasteKnown(layout, staff)) {
                    allKnown = false;
                    break;
                }
            }
        }
        // An unknown name in a system with more staves than the score has layouts cannot be pasted.
        if (!allKnown && scoreSectionPasteCount(lastStaves, "staff") > g)
            return false;
        // The stave fragments of a last partial system after the systems are checked too.
    }
    // firstStave and lastStave stay as they came, since matching by name does not use them.
    if (allKnown)
        return true;

    // Pasted by stave position: everything must fit the score's stave count.
    for (XmlNode child = root.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
        if (std::strcmp(child.name(), "staveFragment1") == 0) {
            ++first;
        } else if (std::strcmp(child.name(), "staveFragment2") == 0) {
            ++last;
        } else if (std::strcmp(child.name(), "systems") == 0) {
            // The systems are gone through again in full, as the first pass stopped at the first
            // unknown name and may not have reached a larger system.
            for (XmlNode system = child.firstChild(); !system.isEmpty(); system = system.nextSibling()) {
                if (scoreSectionPasteIs(system, "system")
                    && scoreSectionPasteCount(scoreSectionPasteChild(system, "staves"), "staff") > g)
                    return false;
            }
        }
    }
    // This test also keeps the two subtractions below from going under zero.
    if (first > g || last > g)
        return false;
    // Moves the start up until the staves fit. Example: with 4 layouts, a cursor on stave 3 and 2
    // fragments, 3 + 2 is more than 4, so firstStave becomes 2.
    if (firstStave + first > g)
        firstStave = g - first;
    if (lastStave + last > g)
        lastStave = g - last;
    return true;
}

// Finds the stave that receives one fragment element, inserting it where the system lacks it. In
// layout mode the name decides and nextStave is left alone; otherwise nextStave decides and moves
// on by one with each call. The result is null when the name is unknown or no layout is left, so
// callers must test it.
Stave* Score::findStaveForFragment(bool layoutMode, ::System* system, XmlNode staveElement, int& nextStave,
                                   bool& created)
{
    created = false;
    Stave* stave = nullptr;
    if (layoutMode) {
        const wchar_t* name = XmlAttr::getAttributeW(staveElement, "layout");
        const int index = name ? layout.FindStaveLayout(std::wstring(name)) : -1;
        if (index < 0)
            return nullptr;
        // A system need not have a stave for each layout of the score, so a known layout can still
        // be absent here.
        stave = system->StaveByLayout(index);
        if (!stave) {
            stave = system->InsertNewStave(index, true, true, nullptr, true, true);
            created = stave != nullptr;
        }
    } else {
        if (nextStave < system->NStaves()) {
            stave = system->GetStave(qMax(0, nextStave));
        } else {
            // Behind the last stave the new one takes the layout following that stave's: a last
            // layoutIndex of 3 gives 4. A system without staves starts from -1 and so gets layout
            // 0.
            const int lastLayout = system->NStaves() > 0 ? system->GetStave(system->NStaves() - 1)->layoutIndex : -1;
            const int index = lastLayout + 1;
            if (index < layout.NStaveLayouts()) {
                stave = system->InsertNewStave(index, true, true, nullptr, true, true);
                created = stave != nullptr;
            }
        }
        ++nextStave;
    }
    // created is set only together with a stave that is not null, so stave needs no test of its
    // own here.
    if (created && stave->NVoices() > 0)
        stave->GetVoice(0)->CalcTimes();
    return stave;
}

// Finds the index at which objects pasted at time go in, behind any clef, key and meter standing
// there. A filler that spans the time is cut: its front part stays in the voice, and the length of
// its back part is handed out in remainder, for the caller to put back or count as used. Without a
// cut, remainder is zero.
int Score::iNoteObjForPaste(const TTime& time, int order, VozOvudo* voice, NoteObj** following, TTime* remainder)
{
    if (remainder)
        *remainder = TTime();
    const auto behindSigns = [voice](int i) {
        while (i < voice->NNoteObjs()) {
            const int type = voice->GetNoteObj(i)->Type();
            if (type != NoteObj::TypeClef && type != NoteObj::TypeKey && type != NoteObj::TypeMeter)
                break;
            ++i;
        }
        return i;
    };
    int i = behindSigns(voice->INoteObjAt(time, order));
    NoteObj* obj = voice->GetNoteObj(i);
    // Only a filler that begins before the time is cut. Example: a filler from 0 to 8 with time 3
    // leaves a remainder of 5 and is edited to length 3.
    if (obj && obj->IsFiller() && int(obj->time) < int(time)) {
        const TTime end = obj->time + obj->Duration();
        if (remainder)
            *remainder = end - time;
        voice->EditFillers(i, time - obj->time, obj->time);
        voice->CalcTimes();
        // The index was found in the unedited voice, so it is sought again once the times have
        // been recomputed.
        i = behindSigns(voice->INoteObjAt(time, order));
        // The filler's part before the time stays in front.
        while (i < voice->NNoteObjs() && voice->GetNoteObj(i)->IsFiller() && int(voice->GetNoteObj(i)->time) < int(time))
            ++i;
    }
    if (following)
        *following = voice->GetNoteObj(i);
    return i;
}

// Keeps the voices that got nothing in step with those that did, by inserting fillers of the
// pasted duration. It is called after each pasted stave but acts only on the last element of a run
// with the same name, when receivedMark is set on each voice that has been pasted into.
bool Score::padOtherVoices(::System* system, XmlNode root, XmlNode staveElement, const TTime& time,
                           const TTime& duration)
{
    Q_UNUSED(root);
    const char* name = staveElement.name();
    XmlNode next = staveElement.nextSibling();
    if (!next.isEmpty() && std::strcmp(next.name(), name) == 0)
        return false;
    bool padded = false;
    for (int s = 0; s < system->NStaves(); ++s) {
        Stave* stave = system->GetStave(s);
        for (int v = 0; v < stave->NVoices(); ++v) {
            VozOvudo* voice = stave->GetVoice(v);
            // A marked voice already has its music. Clearing the mark here readies it for the next
            // run of fragments.
            if (voice->receivedMark) {
                voice->receivedMark = 0;
                continue;
            }
            // Tested inside the loop and not before it, so that the marks are cleared even when
            // there is nothing to pad.
            if (!duration.IsPositive())
                continue;
            // The fillers go in directly before the next object with a duration, hence behind
            // signs standing at that time. With no such object they go to the end of the voice.
            int i = voice->INoteObjAt(time, 0);
            while (i < voice->NNoteObjs() && !voice->GetNoteObj(i)->IsDurational())
                ++i;
            const TTime at = i < voice->NNoteObjs() ? voice->GetNoteObj(i)->time : voice->endTime;
            if (voice->InsertFillers(i, duration, at, 0)) {
                voice->CalcTimes();
                padded = true;
            }
        }
    }
    return padded;
}

// Pastes one stave element, its voice fragments going to the stave's voices in order. Mode 0
// inserts at time, mode 1 appends at the end of the voice, and mode 2 inserts at the start behind
// the leading signs. record carries the signs in effect from a mode 1 call to the mode 2 call for
// the same layout. duration returns the length of the last voice fragment pasted, or zero if there
// was none.
void Score::pasteSectionStave(bool layoutMode, ::System* system, XmlNode root, XmlNode element, int& nextStave,
                              int mode, const TTime& time, ZipIndex& context, TTime& duration,
                              ScoreSectionPasteRecord& record)
{
    bool created = false;
    Stave* stave = findStaveForFragment(layoutMode, system, element, nextStave, created);
    duration = TTime();
    if (!stave)
        return;
    TTime insertTime = time;
    int j = 0;
    for (XmlNode fragment = element.firstChild("voiceFragment"); !fragment.isEmpty();
         fragment = fragment.nextSibling("voiceFragment"), ++j) {
        // In a stave made for this paste each voice counts as created. Such voices are placed by
        // time in every mode, and their fillers are used up by the pasted music.
        bool voiceCreated = created;
        // A fragment may have more voices than the stave; voices are added until voice j exists.
        while (j >= stave->NVoices()) {
            stave->InsertVoiceWithSigns(stave->NVoices(), true, true);
            voiceCreated = true;
        }
        VozOvudo* voice = stave->GetVoice(j);
        voice->CalcTimes();
        // A voice that already has music keeps its stem direction. In an empty one "up" and "down"
        // are taken over, and other values change nothing.
        if (!scoreSectionPasteHasContent(voice)) {
            if (XmlAttr::getAttributeW(fragment, "stemDir")) {
                const char* dir = fragment.getAttribute("stemDir");
                if (dir && std::strcmp(dir, "up") == 0)
                    voice->stemDir = 1;
                else if (dir && std::strcmp(dir, "down") == 0)
                    voice->stemDir = -1;
            }
        }
        int index = 0;
        TTime remainder;
        NoteObj* following = nullptr;
        // Only this branch can cut a filler and set remainder; in the two others it stays zero.
        if (mode == 0 || voiceCreated) {
            index = iNoteObjForPaste(time, 0, voice, &following, &remainder);
        } else if (mode == 1) {
            index = voice->NNoteObjs();
        } else {
            index = 0;
            while (index < voice->NNoteObjs()) {
                const int type = voice->GetNoteObj(index)->Type();
                if (type != NoteObj::TypeClef && type != NoteObj::TypeKey && type != NoteObj::TypeMeter)
                    break;
                ++index;
            }
        }
        // Read before anything goes in, as the pasted length is measured from it. The value of the
        // last fragment is also where the other voices are padded.
        insertTime = index < voice->NNoteObjs() ? voice->GetNoteObj(index)->time : voice->endTime;
        // The signs in effect before the paste, to be restored behind it. After a split the music
        // that followed the cursor stands in the next system, so mode 1 stores them by layout
        // index and mode 2 takes them from there in place of what its own system shows.
        ScoreSectionPasteSigns noted = scoreSectionPasteSignsAt(voice, index);
        if (mode == 2 && record.contains(stave->layoutIndex))
            noted = record.value(stave->layoutIndex);
        else if (mode == 1)
            record.insert(stave->layoutIndex, noted);
        // Must be settled before the insertion, after which objects stand at index in either case.
        // When nothing follows, there is no music for which signs would have to be restored.
        const bool inside = index < voice->NNoteObjs();
        // The element is read whole into a scratch voice; its leading clef and key are context and
        // go in only where they change what is in effect.
        VozOvudo scratch(stave, *voice);
        VozOvudo::ReadNoteObjects(&scratch, fragment, &context, -1, !useAutoPlacement);
        const ScoreSectionPasteSigns inEffect = scoreSectionPasteSignsAt(voice, index);
        int k = 0;
        // Looks at no more than two leading objects and stops at the first that would change
        // something. Example: with the same clef but another key, k ends at 1, so the clef is
        // dropped and the key goes in. A meter is not compared and is therefore pasted.
        for (; k < 2 && k < scratch.NNoteObjs(); ++k) {
            const NoteObj* obj = scratch.GetNoteObj(k);
            const bool same = (obj->Type() == NoteObj::TypeClef
                               && static_cast<const ClefObj*>(obj)->clefValue == (unsigned char)inEffect.clef)
                              || (obj->Type() == NoteObj::TypeKey
                                  && static_cast<const KeyObj*>(obj)->keyValue == inEffect.key);
            if (!same)
                break;
        }
        int end = index;
        for (int m = k; m < scratch.NNoteObjs(); ++m)
            voice->InsertElem(scratch.objects.at(m), end++);
        // The objects now stand in the voice as well as in scratch. Their pointers are cleared and
        // taken out of scratch before it goes out of scope, so that only the voice holds them. The
        // k skipped signs stay behind in scratch.
        for (int m = k; m < scratch.NNoteObjs(); ++m)
            scratch.objects[m] = nullptr;
        scratch.objects.removeAll(nullptr);
        // Behind the pasted objects the signatures that were in effect there hold again.
        if (inside) {
            // Searching back from end meets the pasted signs first. end moves over each sign
            // added, which gives the order clef, key, meter and leaves end on the object that
            // followed the paste.
            const ScoreSectionPasteSigns now = scoreSectionPasteSignsAt(voice, end);
            if ((unsigned char)now.clef != (unsigned char)noted.clef)
                voice->InsertElem(new ClefObj(noted.clef), end++);
            if (!(now.key == noted.key))
                voice->InsertElem(new KeyObj(noted.key), end++);
            if (now.meter != noted.meter)
                voice->InsertElem(new MeterObj(noted.meter), end++);
        }
        voice->CalcTimes();
        // The pasted length is how far the following object, or the end of the voice, has moved.
        // Example: an object formerly at 4 and now at 10 gives 6. This needs the times recomputed
        // just before.
        const TTime after = end < voice->NNoteObjs() ? voice->GetNoteObj(end)->time : voice->endTime;
        duration = after - insertTime;
        if (voiceCreated && end < voice->NNoteObjs()) {
            // The back part of a cut filler is already gone from the voice and counts as used.
            // Example: 8 pasted with a remainder of 5 takes only 3 more from the fillers behind.
            TTime consume = duration - remainder;
            scoreSectionPasteConsumeFiller(voice, end, consume);
        } else if (!voiceCreated && remainder.IsPositive() && end < voice->NNoteObjs()) {
            // The part of a cut filler behind the time stays behind the pasted objects.
            voice->InsertFillersFiller(end, remainder, after);
        }
        // The filler changes above shift times again, so they are recomputed before the voice is
        // prepared.
        voice->CalcTimes();
        voice->Prepare(false, false);
        // Tells padOtherVoices that this voice needs no fillers for the current run.
        voice->receivedMark = 1;
    }
    if (padOtherVoices(system, root, element, insertTime, duration))
        system->SynchVoices(false, false);
}

// Pastes a whole fragment as one undo step. After the fit check it brings the voices to a common
// time at the cursor, then takes the root's children in order: staveFragment1 goes in at the
// cursor, splitting the system if more parts follow, systems are inserted whole, and
// staveFragment2 goes to the start of the system behind them. An empty root returns true without a
// command being added.
bool Score::pasteSections(TSelection& sel, XmlNode root, ZipIndex& context)
{
    if (root.childCount() == 0)
        return true;
    const ZoreduvDoc* doc = zoreduvDoc;
    sel.Reset();
    bool layoutMode = true;
    int firstStave = qMax(0, sel.cursor.stave);
    int lastStave = firstStave;
    if (!CanPasteSectionFragment(root, layoutMode, firstStave, lastStave)) {
        lastError = QCoreApplication::translate("ZoreduvDoc", ClipboardFragment::TooManyText);
        if (LibraryContext* impl = LibraryContext::instance())
            impl->setLastError(lastError);
        return false;
    }
    ::System* system = System(sel.cursor.system);
    VozOvudo* cursorVoice = VoiceAt(sel.cursor);
    if (!system || !cursorVoice)
        return false;

    // The command is added before the first change to the score and starts with the cursor as it
    // is now.
    prepareDocChange(true, false);
    auto* cmd = new CmdScoreX(this);
    cmd->before = sel.cursor;
    AddCommand(cmd);
    ScoreSectionPasteRecord record;

    for (::System* s : qAsConst(systems)) {
        for (Stave* stave : s->staves) {
            for (VozOvudo* voice : stave->voices) {
                bool lyrics = false;
                for (const NoteObj* obj : voice->objects)
                    lyrics = lyrics || obj->hasLyrics();
                // This runs over the whole score, not just the target system. Voices with lyrics
                // on some object keep their placement; the others get 0 with automatic placement
                // and 1 without.
                if (!lyrics)
                    voice->placement = useAutoPlacement ? 0 : 1;
            }
        }
    }

    sel.cursor.object = qBound(0, sel.cursor.object, cursorVoice->NNoteObjs());
    // sel is captured by reference, so the second call, after the cursor has stepped back, sees
    // the new object index.
    const auto cursorTime = [&sel, cursorVoice] {
        return sel.cursor.object < cursorVoice->NNoteObjs() ? cursorVoice->GetNoteObj(sel.cursor.object)->time
                                                            : cursorVoice->endTime;
    };
    TTime t = cursorTime();
    bool filled = false;
    for (Stave* stave : system->staves) {
        for (VozOvudo* voice : stave->voices) {
            voice->CalcTimes();
            // A voice that ends before the cursor time is filled up to it, so that the paste finds
            // its time there too. Example: an end of 6 and a cursor time of 10 add 4.
            if (int(voice->endTime) < int(t)) {
                voice->InsertFillersFiller(voice->NNoteObjs(), t - voice->endTime, voice->endTime);
                voice->CalcTimes();
                filled = true;
            }
        }
    }
    if (filled)
        system->SynchVoices(false, false);
    // The pasted staves go in at one time in every voice: where some voice holds a note that
    // sounds across the cursor time, the cursor steps back to the last time all voices share.
    if (!system->IsTimeInVoices(t)) {
        CursorStep(sel.cursor, -1, 3);
        sel.Reset();
        // The command's starting cursor and t are both taken again, so that they match the place
        // where the paste really goes in.
        cmd->before = sel.cursor;
        t = cursorTime();
    }
    const int startSystem = sel.cursor.system;
    const bool atVoiceEnd = sel.cursor.object >= cursorVoice->NNoteObjs();
    // Held as a pointer, not an index, so that its position can be asked for after systems and
    // objects have moved. It must be taken after the cursor has stepped back.
    NoteObj* following = cursorVoice->GetNoteObj(cursorVoice->skipSigns(sel.cursor.object));
    // The system is split only if something has to come between the pasted first part and the
    // music behind the cursor.
    const bool hasLater = !root.firstChild("systems").isEmpty() || !root.firstChild("staveFragment2").isEmpty();
    bool split = false;
    int inserted = 0;
    bool lastPart = false;
    int sysIndex = startSystem;
    TTime duration;

    for (XmlNode child = root.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
        const char* name = child.name();
        if (std::strcmp(name, "staveFragment1") == 0) {
            int next = firstStave;
            if (hasLater && !split) {
                TPos at = sel.cursor;
                // SplitSystem works on a copy, so sel.cursor still names the place of the cut in
                // the front half.
                split = SplitSystem(at, false);
                system = System(sysIndex);
                // The split rebuilt both halves: what followed the cursor now starts the next system.
                following = nullptr;
                if (::System* next = split ? System(sysIndex + 1) : nullptr) {
                    const TPos& c = sel.cursor;
                    // The next system may lack the cursor's stave or voice. following then stays
                    // null, and the cursor is placed by system number at the end.
                    if (c.stave < next->NStaves() && c.voice < next->GetStave(c.stave)->NVoices()) {
                        VozOvudo* v = next->GetStave(c.stave)->GetVoice(c.voice);
                        int i = 0;
                        while (i < v->NNoteObjs() && !v->GetNoteObj(i)->IsDurational())
                            ++i;
                        following = v->GetNoteObj(i);
                    }
                }
                for (Stave* stave : system->staves) {
                    for (VozOvudo* voice : stave->voices)
                        voice->CalcTimes();
                }
            }
            // Takes the whole run of first fragments. After a split the cursor stands at the end
            // of the front half, so they are appended (mode 1); otherwise they go in at t (mode
            // 0).
            for (XmlNode element = child; !element.isEmpty() && std::strcmp(element.name(), "staveFragment1") == 0;
                 element = element.nextSibling()) {
                pasteSectionStave(layoutMode, system, root, element, next, split ? 1 : 0, t, context, duration,
                                  record);
                // Moves the outer loop to the last element handled, so that the run is not pasted
                // a second time.
                child = element;
            }
        } else if (std::strcmp(name, "systems") == 0) {
            // Where the first new system goes. With the cursor in system 2 this is 3 after a split
            // or at the end of the voice, and 2, in front of the cursor's system, otherwise.
            int insertAt = sysIndex;
            if (split) {
                insertAt = sysIndex + 1;
            } else if (atVoiceEnd) {
                insertAt = sysIndex + 1;
            }
            if (!split) {
                // The signatures at the start of the system that will follow the inserted ones.
                if (::System* after = System(insertAt)) {
                    for (Stave* stave : after->staves) {
                        if (stave->NVoices() == 0)
                            continue;
                        ScoreSectionPasteSigns signs;
                        stave->GetVoice(0)->GetClefKeyMeter(0, &signs.clef, &signs.key, &signs.meter);
                        // The same key as in pasteSectionStave, whose mode 2 reads these signs
                        // back when staveFragment2 is pasted.
                        record.insert(stave->layoutIndex, signs);
                    }
                }
            }
            for (XmlNode element = child.firstChild("system"); !element.isEmpty();
                 element = element.nextSibling("system")) {
                auto* fresh = new ::System(this, ::System::KindEmpty);
                // Counting the systems already inserted keeps them in the order of the fragment:
                // 3, 4, 5 for an insertAt of 3.
                const int at = insertAt + inserted;
                InsertSystem(at, fresh);
                // A true result from reading counts as failure, as does a system without staves.
                // The system already stands in the score at this point, so it is taken out and
                // deleted before the error is reported.
                if (fresh->ReadZRDX(element, &context, !useAutoPlacement) || fresh->NStaves() == 0) {
                    delete RemoveSystem(at);
                    lastError = QCoreApplication::translate("ZoreduvDoc", ClipboardFragment::SystemDamagedText);
                    if (LibraryContext* impl = LibraryContext::instance())
                        impl->setLastError(lastError);
                    return false;
                }
                fresh->score = this;
                fresh->CalcStavePositions();
                fresh->SynchVoices(false, false);
                ++inserted;
            }
            if (insertAt == sysIndex)
                sysIndex += inserted;   // the cursor's system moved behind the inserted ones
        } else if (std::strcmp(name, "staveFragment2") == 0) {
            // The system behind the inserted ones. Example: start system 2 with 3 inserted gives 6
            // after a split or at the voice end; otherwise sysIndex has already moved to 5, the
            // cursor's old system.
            const int target = split || atVoiceEnd ? startSystem + 1 + inserted : sysIndex;
            ::System* last = System(target);
            if (!last) {
                // Behind the last system: a new one in the format of the cursor's.
                TPos at = sel.cursor;
                // Splitting at the very end of the last system is what makes the new system, which
                // is then fetched under the same target number.
                at.system = NSystems() - 1;
                VozOvudo* v = VoiceAt(at);
                at.object = v ? v->NNoteObjs() : 0;
                SplitSystem(at, false);
                last = System(target);
            }
            int next = lastStave;
            for (XmlNode element = child; !element.isEmpty() && std::strcmp(element.name(), "staveFragment2") == 0;
                 element = element.nextSibling()) {
                // Mode 2 with time zero: existing voices get the music behind their leading signs,
                // newly made ones at their start. Without a target system the run is still passed
                // over, but nothing is pasted.
                if (last)
                    pasteSectionStave(layoutMode, last, root, element, next, 2, TTime(), context, duration,
                                      record);
                child = element;
            }
            lastPart = true;
        }
    }

    // The systems are brought in step before the cursor is placed, because that reads object
    // positions, system numbers and times.
    Synchronize(0);
    for (::System* s : qAsConst(systems))
        s->SynchVoices(false, false);
    ArrangeSystems(true);

    // The cursor goes to the object that followed the insertion point, or stays behind the pasted objects.
    bool placed = false;
    if ((split || inserted > 0 || lastPart) && following) {
        TPos pos;
        following->GetPos(pos);
        // A negative system means that the object has no position in the score; the branch below
        // then places the cursor.
        if (pos.system >= 0) {
            sel.cursor = pos;
            placed = true;
        }
    }
    if (!placed && (split || inserted > 0 || lastPart)) {
        // No following object: the end of the cursor's voice in the system behind the pasted ones.
        const int target = qMin(NSystems() - 1, startSystem + inserted + (split ? 1 : 0));
        // Example: start system 2, 3 inserted and a split give 6, held to the last system of the
        // score.
        sel.cursor.system = qMax(0, target);
        MakeValid(sel.cursor);
        if (VozOvudo* v = VoiceAt(sel.cursor))
            sel.cursor.object = v->NNoteObjs();
        placed = true;
    }
    if (!placed) {
        if (VozOvudo* v = VoiceAt(sel.cursor)) {
            // Only a paste within one system gets here. The cursor goes to the first object at or
            // after the end of the pasted time: with t 4 and duration 6, the first one at 10 or
            // later, else the end of the voice.
            const TTime behind = t + duration;
            int i = 0;
            while (i < v->NNoteObjs() && int(v->GetNoteObj(i)->time) < int(behind))
                ++i;
            sel.cursor.object = i;
        }
    }
    MakeValid(sel.cursor);
    // The selection spans the pasted content over all staves: from where the paste went in
    // (the start of the first inserted system when systems went in front) to the cursor.
    sel.anchor.system = qBound(0, startSystem, NSystems() - 1);
    if (!split && inserted > 0 && !atVoiceEnd)
        sel.anchor.object = 0;
    MakeValid(sel.anchor);
    sel.allStaves = true;
    // Taken only now, when the cursor has its final, valid position. Closing the command below
    // ends the undo step.
    cmd->after = sel.cursor;
    UpdateSystemsNode(0, NSystems() - 1);
    sel.MakeValid(doc);
    CloseUndoCmd(QCoreApplication::translate("Score", "Systemabschnitte aus Zwischenablage einfügen"), 0, INT_MAX, 0);
    return true;
}
