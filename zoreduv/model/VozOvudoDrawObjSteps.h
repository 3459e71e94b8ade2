#pragma once

#include "zoreduv_global.h"

#include <QString>
#include <QVector>

class NoteObj;
class Score;
class VozOvudo;
class ZoreduvDrawObj;

// The steps of splitting, joining and filling a voice that deal with drawing objects.

// Splitting: drawing objects of the objects before index split of voice whose
// note range reaches the split get a continued copy on the first musical
// object of other; the copy spans the part beyond the split.
ZOREDUV_EXPORT void voiceContinueDrawObjsAcrossSplit(VozOvudo* voice, int split, VozOvudo* other);
// Joining: the continued copies on next's first musical object are removed and
// deleted, and the drawing objects of voice whose range reaches its end lose noAdjust.
ZOREDUV_EXPORT void voiceDropContinuedDrawObjs(VozOvudo* voice, VozOvudo* next);
// Chord sequences: the drawing objects a record brings are attached to obj, which owns them from then on.
ZOREDUV_EXPORT void voiceAttachRecordDrawObjs(NoteObj* obj, const QVector<ZoreduvDrawObj*>& handles);
// Deleting one drawing object of a selection: the object at index of the object
// at ownerIndex of voice is removed and deleted as one recorded edit of its
// owner, whose XML node is refreshed; description receives the object's
// description. False when there is no such drawing object.
ZOREDUV_EXPORT bool voiceDeleteDrawObj(Score* score, VozOvudo* voice, int ownerIndex, int index, QString* description);
// The drawing objects attached to obj are fitted to the notes anew (their
// kinds' own fitting; slurs and brackets compute their shapes there); answers
// how many changed.
ZOREDUV_EXPORT int voiceAdjustAutoShapes(NoteObj* obj);
