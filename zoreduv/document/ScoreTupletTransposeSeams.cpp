// Placeholder of the drawing-object steps of setting tuplets and of
// transposing, until the lines, shapes and pictures issue builds the bracket
// kind and the texts, chord symbols and wrapper issue the transposable
// objects. No drawing object can exist in memory before those issues: no
// bracket is made, there is none to remove, and moving the attached objects
// reaches none. Those issues replace this file.
#include "document/ScoreTupletTransposeSeams.h"

#include "core/ZoreduvTools.h"
#include "model/NoteObj.h"
#include "model/VozOvudo.h"

void scoreRemoveTupletBrackets(VozOvudo* voice, int first, int end)
{
    for (int i = qMax(0, first); voice && i < end && i < voice->NNoteObjs(); ++i) {
        const NoteObj* obj = voice->GetNoteObj(i);
        if (obj->IsDurational() && obj->NDrawObjs() > 0)
            Zoreduv_Tools_ERR("Score::SetTuplet - removing tuplet brackets: not built yet");
    }
}

DrawObj* scoreMakeTupletBracket(NoteObj* /*owner*/, int /*noteRange*/, int /*number*/, int /*orientation*/,
                                bool /*autoPlacement*/)
{
    return nullptr;
}

void scoreTransposeAttachedObjects(const QVector<NoteObj*>& objects, int semitones)
{
    for (NoteObj* obj : objects)
        obj->Transpose(semitones);
}
