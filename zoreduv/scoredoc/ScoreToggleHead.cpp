// Adding one note head to a chord or taking it out, as its own undo step;
// a tied chain of chords changes along.
#include "scoredoc/Score.h"

#include "base/LibraryContext.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/ZoreduvInputState.h"

#include <QCoreApplication>

// Returns the chromatic pitch of an added head, -2 if the document allows only single-head chords,
// and -1 for a missing voice or chord, a refused pitch or a removed head.
int Score::ToggleHead(TSelection sel, VozOvudo* voice, NChord* chord, int pitch, int page, bool noStepClose)
{
    if (editConstraints & ZoreduvDoc::SingleHeadChords)
        return -2;
    if (!voice || !chord)
        return -1;
    // Built before the chord changes. If the toggle is refused, the command has not been added yet
    // and is deleted here.
    auto* cmd = new CmdEditNoteObj(this, voice, chord, sel.cursor.object);
    const int at = chord->ToggleHead(pitch);
    if (at == -2) {
        delete cmd;
        return -1;
    }
    int result = -1;
    // A value from 0 up is the index of the new head, which takes the alteration currently set in
    // the input state, or 0 without a library context.
    if (at >= 0) {
        const LibraryContext* impl = LibraryContext::instance();
        chord->heads[at].SetAlter(impl ? impl->input().curAlteration() : 0);
        result = chord->ChromaticPitch(at, true);
    }
    prepareDocChange(true, false);
    changeOpen = true;
    if (!chord->IsSmall())
        chord->SetSmallIfAllHeadsSmall();
    if (chord->headNotationStaff() != 0)
        chord->normalizeNotationStaff();
    cmd->SetCursors(sel.cursor, sel.cursor);
    AddCommand(cmd);
    UpdateNoteObjNode(chord, nullptr);
    if (const ::System* sys = voice->stave ? voice->stave->system : nullptr)
        MarkSystemChanged(sys->FindIndex(), 0);
    if (!noStepClose)
        CloseUndoCmd(at >= 0 ? QCoreApplication::translate("Score", "Notenkopf einfügen")
                                : QCoreApplication::translate("Score", "Notenkopf entfernen"), page, page, 0);

    // A chord tied on into the next one keeps the chain's heads alike.
    if (chord->TieFlag(true)) {
        // The recursion handles one link at a time, each with its own command. Since sel is a
        // copy, moving its cursor does not reach the caller, who gets the first chord's result.
        const int index = voice->INoteObj(chord);
        NoteObj* next = voice->GetNoteObj(index + 1);
        if (next && next->Type() == NoteObj::TypeChord) {
            ++sel.cursor.object;
            ToggleHead(sel, voice, static_cast<NChord*>(next), pitch, page, noStepClose);
        }
    }
    return result;
}
