// Removal of clef, key and time signatures that change nothing: the earlier of
// two adjacent signatures of one kind, and a signature equal to the one in
// effect. With a score every removal is an undoable delete of the open step.
#include "model/VozOvudo.h"

#include "model/ClefObj.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdDelete.h"
#include "scoreedit/TPos.h"

namespace {

bool vozOvudoRedundantIsSign(int type)
{
    return type == NoteObj::TypeClef || type == NoteObj::TypeKey || type == NoteObj::TypeMeter;
}

// Removes object k: through an undoable delete with a score, else directly.
// False when the object could not be removed.
bool vozOvudoRedundantRemove(VozOvudo* voice, Score* score, const TPos& pos, int k)
{
    if (score) {
        TPos at = pos;
        at.object = k;
        const int before = voice->NNoteObjs();
        return score->DoCommand(new CmdDelete(voice, at)) && voice->NNoteObjs() < before;
    }
    delete voice->RemoveNoteObjs(k, 1);
    return true;
}

} // namespace

void VozOvudo::RemoveRedundantSignatures(VozOvudo* voice, Score* score, const TPos& pos, bool* changed)
{
    if (changed)
        *changed = false;
    if (!voice)
        return;
    bool removed = false;

    // Of two adjacent signatures of one kind the later one stays.
    for (int i = voice->objects.size() - 1; i >= 1; --i) {
        if (i >= voice->objects.size())
            continue;
        const int type = voice->objects.at(i)->Type();
        if (vozOvudoRedundantIsSign(type) && voice->objects.at(i - 1)->Type() == type) {
            if (vozOvudoRedundantRemove(voice, score, pos, i - 1))
                removed = true;
        }
    }

    // A form that no clef object of a score uses, so that the first clef always stays.
    Clef currentClef(Clef::FORM(5), Clef::LINE(3), Clef::OCT(1));
    Key currentKey(Key::NEUTRAL, Key::MAJOR);
    Meter currentMeter = voice->stave ? voice->stave->defaultTime : Meter();
    bool atStart = true;
    int e = 0;
    while (e < voice->objects.size()) {
        const NoteObj* o = voice->objects.at(e);
        bool redundant = false;
        switch (o->Type()) {
        case NoteObj::TypeClef: {
            const Clef c = static_cast<const ClefObj*>(o)->clefValue;
            if ((unsigned char)c == (unsigned char)currentClef)
                redundant = true;
            else
                currentClef = c;
            break;
        }
        case NoteObj::TypeKey: {
            const Key k = static_cast<const KeyObj*>(o)->keyValue;
            if (k != currentKey)
                currentKey = k;
            else
                // C major stays under a percussion clef: there it is the only key the stave shows.
                redundant = !(o->clef.Form() == Clef::FORM_PERCUSSION && currentKey.Code() == Key::NEUTRAL);
            break;
        }
        case NoteObj::TypeMeter: {
            // Meter equality ignores the display flag, so the common-time symbol equals 4/4.
            const Meter m = static_cast<const MeterObj*>(o)->meterValue;
            if (m != currentMeter || atStart)
                currentMeter = m;
            else
                redundant = true;
            break;
        }
        default:
            atStart = false;
            break;
        }
        // After a removal the following object has moved into this index.
        if (redundant && vozOvudoRedundantRemove(voice, score, pos, e))
            removed = true;
        else
            ++e;
    }

    if (removed && voice->stave && voice->stave->system)
        voice->stave->system->SynchVoices(false, false);
    if (changed)
        *changed = removed;
}
