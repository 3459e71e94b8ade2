// The staff step of a pitch on a note object's clef, as the graphic objects
// fitted to notes use it.
#include "model/NoteObj.h"

int NoteObj::StaffStep(int pitch, bool /*withStaveOffset*/) const
{
    // Staff positions grow upward from the clef's input pitch; steps grow downward.
    return clef.InputPitch() - key.DiatonicPitch() - pitch;
}
