// Taking the incoming tie off a chord inside an open change: the chord and
// the chord before it (when that one starts the tie) each get an undo
// snapshot, lose their flag of the tie and have their node in the kept tree
// refreshed.
#include "model/NChord.h"

#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditNoteObj.h"

namespace {

// Snapshot, flag change, registration and node refresh of one chord; ends or
// begins selects the flag that is cleared.
void nchordTieUndoClear(Score* score, NChord* chord, bool begins)
{
    VozOvudo* voice = chord->voice;
    if (score && voice)
        score->AddCommand(new CmdEditNoteObj(score, voice, chord, voice->INoteObj(chord)));
    chord->SetTies(begins ? chord->TieFlag(false) : false, begins ? false : chord->TieFlag(true));
    if (score)
        score->UpdateNoteObjNode(chord, nullptr);
}

} // namespace

void NChord::RemoveIncomingTie(Score* score)
{
    if (!TieFlag(false))
        return;
    nchordTieUndoClear(score, this, false);
    NChord* previous = PrevChord();
    if (previous && previous->TieFlag(true))
        nchordTieUndoClear(score, previous, true);
}
