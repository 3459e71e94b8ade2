// Placeholder until the voice operations issue builds the joining of a voice
// with the voice of the next system: it takes over the lyric settings and the
// stem direction where this voice has none, appends every object of the next
// voice and leaves that voice empty. Signatures at the seam, repeat barlines,
// continued drawing objects and redundant signatures are not looked at. The
// owning issue replaces this whole file.
#include "model/VozOvudo.h"

#include "model/NoteObj.h"

void VozOvudo::Join(VozOvudo* next)
{
    if (lastVerse < firstVerse && next->firstVerse <= next->lastVerse)
        CopyLyricSettings(*next);
    firstVerse = qMin(firstVerse, next->firstVerse);
    lastVerse = qMax(lastVerse, next->lastVerse);
    if (stemDir == 0)
        stemDir = next->stemDir;
    for (NoteObj* o : qAsConst(next->objects))
        InsertElem(o, -1);
    next->objects.clear();
    next->CalcTimes();
    CalcTimes();
}
