// The transposable objects are not built yet: moving the attached objects
// with a transposition reaches none of them, only the objects themselves
// are transposed.
#include "document/ScoreTupletTransposeSeams.h"

#include "core/ZoreduvTools.h"
#include "model/NoteObj.h"
#include "model/VozOvudo.h"

void scoreTransposeAttachedObjects(const QVector<NoteObj*>& objects, int semitones)
{
    for (NoteObj* obj : objects)
        obj->Transpose(semitones);
}
