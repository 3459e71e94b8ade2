#pragma once

#include <QVector>

class NoteObj;
class VozOvudo;
class ZoreduvDrawObj;

// The steps of splitting, joining and filling a voice that deal with drawing
// objects. They live apart from the voice passes so that the drawing-object
// framework can fill them in without touching those passes.

// Splitting: drawing objects of the musical objects before index split of voice
// whose note range reaches the split get a continued copy on the first musical
// object of other.
void voiceContinueDrawObjsAcrossSplit(VozOvudo* voice, int split, VozOvudo* other);
// Joining: the continued copies on next's first musical object are removed and
// deleted, and the drawing objects of voice whose range reaches its end lose noAdjust.
void voiceDropContinuedDrawObjs(VozOvudo* voice, VozOvudo* next);
// Chord sequences: the drawing objects a record brings are attached to obj.
void voiceAttachRecordDrawObjs(NoteObj* obj, const QVector<ZoreduvDrawObj*>& handles);
