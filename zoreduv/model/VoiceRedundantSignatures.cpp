// Removal of clef, key and time signatures that change nothing: the earlier of
// two adjacent signatures of one kind, and a signature equal to the one in
// effect. With a score every removal is an undoable delete command.
#include "model/VozOvudo.h"

#include "document/Score.h"
#include "edit/CmdDelete.h"
#include "edit/TPos.h"
#include "model/ClefObj.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/Stave.h"
#include "model/System.h"

namespace {

bool redundantSignatureKind(int type)
{
    return type == NoteObj::TypeClef || type == NoteObj::TypeKey || type == NoteObj::TypeMeter;
}

void redundantSignatureRemove(VozOvudo* voice, Score* score, const TPos& pos, int k)
{
    if (score) {
        TPos at = pos;
        at.object = k;
        score->DoCommand(new CmdDelete(voice, at));
        return;
    }
    delete voice->RemoveNoteObjs(k, 1);
}

} // namespace

void VozOvudo::RemoveRedundantSignatures(VozOvudo* voice, Score* score, const TPos& pos, bool* changed)
{
    bool removed = false;
    const auto removeAt = [&](int k) {
        const int before = voice->NNoteObjs();
        redundantSignatureRemove(voice, score, pos, k);
        // A command that could not run would leave the object: stop rather than loop.
        if (voice->NNoteObjs() == before)
            return false;
        removed = true;
        return true;
    };

    // 1. Of two adjacent signatures of one kind the later one stays.
    for (int i = voice->NNoteObjs() - 1; i >= 1; --i) {
        const int type = voice->GetNoteObj(i)->Type();
        if (redundantSignatureKind(type) && voice->GetNoteObj(i - 1)->Type() == type) {
            if (!removeAt(i - 1))
                break;
        }
    }

    // 2. Signatures equal to the running state. The first clef is always kept: no clef object uses
    //    form 5 with line 3 and octave 1.
    Clef clef(Clef::FORM(5), Clef::LINE(3), Clef::OCT(1));
    Key key(Key::NEUTRAL, Key::MAJOR);
    Meter meter = voice->stave ? voice->stave->defaultTime : Meter();
    bool atStart = true;
    for (int e = 0; e < voice->NNoteObjs();) {
        NoteObj* obj = voice->GetNoteObj(e);
        bool redundant = false;
        switch (obj->Type()) {
        case NoteObj::TypeClef: {
            const Clef c = static_cast<const ClefObj*>(obj)->clefValue;
            if (c == clef)
                redundant = true;
            else
                clef = c;
            break;
        }
        case NoteObj::TypeKey: {
            const Key k = static_cast<const KeyObj*>(obj)->keyValue;
            if (k != key)
                key = k;
            else
                redundant = !(obj->clef.Form() == Clef::FORM_PERCUSSION && key.Code() == Key::NEUTRAL);
            break;
        }
        case NoteObj::TypeMeter: {
            const Meter m = static_cast<const MeterObj*>(obj)->meterValue;
            if (!(m == meter) || atStart)
                meter = m;
            else
                redundant = true;
            break;
        }
        default:
            atStart = false;
            break;
        }
        if (redundant && removeAt(e))
            continue;   // the next object has moved into e
        ++e;
    }

    if (removed && voice->stave && voice->stave->system)
        voice->stave->system->SynchVoices(false, false);
    if (changed)
        *changed = removed;
}
