// The search for drawing objects along a voice (over a few musical objects,
// passing barlines) is not built yet: it finds nothing, so hairpins keep
// their ends where the notes put them and dynamics beside them do not move them.
#include "model/VozOvudo.h"

DrawObj* VozOvudo::FindDrawObjForward(NoteObj* /*startObject*/, int /*startDrawIndex*/,
                                      bool (* /*predicate*/)(const DrawObj*), int /*maxMusical*/,
                                      bool /*requireFlag*/) const
{
    return nullptr;
}

DrawObj* VozOvudo::FindDrawObjBackward(NoteObj* /*startObject*/, int /*startDrawIndex*/,
                                       bool (* /*predicate*/)(const DrawObj*), int /*maxMusical*/,
                                       bool /*requireFlag*/) const
{
    return nullptr;
}
