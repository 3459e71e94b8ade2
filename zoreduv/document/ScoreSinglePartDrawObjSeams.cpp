// Placeholder of the drawing-object step of removing the auxiliary staves of
// the single-part view until the drawing-object framework issue builds it
// (through VozOvudo::RemoveForeignDrawObjs). Before that issue no drawing
// object can exist in memory, so a voice without drawing objects gets the
// neutral answer (nothing dropped) and anything else reports "not built yet".
// The drawing-object framework issue replaces this file.
#include "document/ScoreSinglePartDrawObjSeams.h"

#include "core/ZoreduvTools.h"
#include "model/NoteObj.h"
#include "model/VozOvudo.h"

bool scoreSinglePartDropForeignDrawObjs(VozOvudo* voice)
{
    for (int i = 0; voice && i < voice->NNoteObjs(); ++i) {
        if (voice->GetNoteObj(i)->NDrawObjs() > 0)
            Zoreduv_Tools_ERR("Score::RemoveSinglePartStaves - foreign drawing objects: not built yet");
    }
    return false;
}
