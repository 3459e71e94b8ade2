// The system list of a score: inserting, removing and exchanging systems, the
// change range of an edit, laying out systems from a start system until the
// change has run out, the full synchronisation, and the removal of empty
// voices and staves.
#include "model/ModelGeneration.h"
#include "scoredoc/Score.h"

#include "model/ClefObj.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoreedit/TPos.h"

#include <QDebug>

namespace {

// A voice that holds durational objects, all of them filler rests.
bool systemListOnlyFillers(const VozOvudo* voice)
{
    // Stays false for a voice without any durational object, so such a voice is not filler-only
    // and RemoveEmptyVoices treats it as used.
    bool any = false;
    for (const NoteObj* obj : voice->objects) {
        if (!obj->IsDurational())
            continue;
        if (!obj->IsFiller())
            return false;
        any = true;
    }
    return any;
}

// Looks for a clef, key or meter placed after time zero. When voices are kept, RemoveEmptyVoices
// does not strip a voice that has one; signatures at time zero do not count.
bool systemListHasLateSignature(const VozOvudo* voice)
{
    for (const NoteObj* obj : voice->objects) {
        const int t = obj->Type();
        if ((t == NoteObj::TypeClef || t == NoteObj::TypeKey || t == NoteObj::TypeMeter) && obj->time > TTime())
            return true;
    }
    return false;
}

// Deletes filler rests and explicit barlines from the end backwards.
void systemListStrip(VozOvudo* voice)
{
    // Going backwards, a removal shifts only objects already visited, so the indexes still to come
    // stay valid.
    for (int i = voice->objects.size() - 1; i >= 0; --i) {
        NoteObj* obj = voice->objects.at(i);
        if (obj->IsFiller() || obj->Type() == NoteObj::TypeExplicitBarline) {
            voice->objects.remove(i);
            delete obj;
        }
    }
}

} // namespace

// Puts a system in front of the one at index; an index equal to the list size appends. With 3
// systems, 0 to 3 are accepted. A refused call leaves both the list and the system's score pointer
// as they were.
bool Score::InsertSystem(int index, ::System* system)
{
    if (!system || index < 0 || index > systems.size())
        return false;
    system->score = this;
    systems.insert(index, system);
    return true;
}

::System* Score::RemoveSystem(int index)
{
    // The generation is raised before the index is tested, so a call that removes nothing raises
    // it too.
    raiseModelGeneration();
    if (index < 0 || index >= systems.size())
        return nullptr;
    // The system is only taken off the list, not deleted, and its score pointer keeps its value.
    // The caller has to deal with the returned object.
    return systems.takeAt(index);
}

::System* Score::ReplaceSystem(int index, ::System* system)
{
    if (index < 0 || index >= systems.size() || !system)
        return nullptr;
    ::System* old = systems.at(index);
    // The replaced system is returned undeleted. The new one gets its score pointer and its place
    // in the list before its staves are positioned and its voices synchronised.
    system->score = this;
    systems[index] = system;
    system->CalcStavePositions();
    system->SynchVoices(false, false);
    return old;
}

// Widens the pending change range that UpdateSystemsFrom later reads and clears; nothing is laid
// out here. A negative bound means that the range is empty. Marking systems 4, 2 and 3 in turn
// leaves minimum 2, maximum 4 and last 3.
void Score::MarkSystemChanged(int system, int stave)
{
    changeLastSystem = system;
    if (changeMinSystem < 0 || changeMinSystem > system)
        changeMinSystem = system;
    if (changeMaxSystem < 0 || changeMaxSystem < system)
        changeMaxSystem = system;
    changeFlags = stave;
    changeExtra = 0;
    changeState = 0;
}

// Synchronises systems from start on and returns the index of the last one handled. A start
// outside the list returns 0 and keeps the pending change range.
int Score::UpdateSystemsFrom(int start, bool mode)
{
    if (start < 0 || start >= systems.size())
        return 0;
    int i = start;
    HoldBarNumbers();
    while (i < systems.size()) {
        synchPosition = i;
        const bool changed = systems.at(i)->SynchVoices(mode, true);
        ++i;
        // By now i is one past the system just handled. With changeMaxSystem at 3, an unchanged
        // system 2 gives i = 3 and the loop goes on, while an unchanged system 3 gives i = 4 and
        // ends it. A system that reports a change always carries the loop to the next one.
        if (!changed && i > changeMaxSystem)
            break;
    }
    synchPosition = -1;
    ReleaseBarNumbers();
    changeLastSystem = start;
    // Back to the empty range, so the next MarkSystemChanged starts a new one.
    changeMinSystem = changeMaxSystem = -1;
    changeState = changeFlags = changeExtra = 0;
    return i - 1;
}

void Score::RelayoutSystem(int index)
{
    if (::System* system = System(index))
        system->SynchVoices(false, false);
}

// Unlike UpdateSystemsFrom, this runs to the last system whatever SynchVoices returns, and it
// leaves the change range alone.
void Score::Synchronize(int start)
{
    qDebug() << "Score::Synchronize - begin";
    HoldBarNumbers();
    for (int i = start; i < systems.size(); ++i) {
        synchPosition = i;
        if (::System* system = System(i))
            system->SynchVoices(false, true);
    }
    synchPosition = -1;
    ReleaseBarNumbers();
    qDebug() << "Score::Synchronize - end";
}

// With keepVoices, filler-only voices stay and only lose their fillers and explicit barlines.
// Without it they are deleted down to one voice per stave, and a stave without a used voice goes
// as well, as long as the system keeps one stave.
void Score::RemoveEmptyVoices(bool keepVoices)
{
    for (::System* system : qAsConst(systems)) {
        for (int s = system->NStaves() - 1; s >= 0; --s) {
            Stave* stave = system->GetStave(s);
            bool used = false;
            // Backwards, because RemoveVoice shifts the voices above. If only voice 1 of three
            // holds notes, voice 2 is deleted, voice 1 marks the stave as used, and voice 0 is
            // deleted; the survivor becomes voice 0 and its stemDir is reset.
            for (int v = stave->NVoices() - 1; v >= 0; --v) {
                VozOvudo* voice = stave->GetVoice(v);
                if (!systemListOnlyFillers(voice)) {
                    used = true;
                    continue;
                }
                if (stave->NVoices() > 1 || keepVoices) {
                    if (keepVoices) {
                        if (!systemListHasLateSignature(voice))
                            systemListStrip(voice);
                    } else {
                        delete stave->RemoveVoice(v);
                        if (stave->NVoices() == 1)
                            stave->GetVoice(0)->stemDir = 0;
                    }
                }
            }
            if (!used && !keepVoices && system->NStaves() > 1)
                delete system->RemoveStave(s);
        }
    }
}

void Score::RemoveView(ZoreduvView* view)
{
    const int i = views.indexOf(view);
    if (i >= 0)
        views.remove(i);
}

void Score::ResetEditOptions()
{
    useAutoPlacement = false;
    resolveStaveCollisions = false;
}

int Score::NumBars() const
{
    int n = 0;
    for (const ::System* system : systems) {
        if (!system)
            break;
        n += system->NBars();
    }
    return n;
}

// Returns null when the system, stave or voice does not exist. The object index in pos is not
// checked, so callers must do that themselves.
VozOvudo* Score::VoiceAt(const TPos& pos) const
{
    const ::System* system = System(pos.system < 0 ? -1 : pos.system);
    if (!system || pos.stave < 0 || pos.stave >= system->NStaves())
        return nullptr;
    const Stave* stave = system->GetStave(pos.stave);
    return pos.voice >= 0 && pos.voice < stave->NVoices() ? stave->GetVoice(pos.voice) : nullptr;
}
