#pragma once

#include <QString>
#include <QVector>

class NoteObj;
class Score;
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
// Deleting a selection of drawing objects, one object: the drawing object at
// index of owner (the object at ownerIndex of voice) is removed and deleted,
// with a recorded snapshot of its owner and the owner's XML node refreshed;
// description receives the object's description. False when there is no such
// drawing object.
bool voiceDeleteDrawObj(Score* score, VozOvudo* voice, int ownerIndex, int index, QString* description);
// The automatic shapes of the slurs and brackets attached to obj are computed
// anew; answers how many changed.
int voiceAdjustAutoShapes(NoteObj* obj);
