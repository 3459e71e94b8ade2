#pragma once

#include "plugins/RororizideraInterface.h"

// The module functions that walk the score model: the active score, its
// systems, staves, voices and note objects. Each takes the handles that the
// others hand out (capsules of one kind each, stamped with the model
// generation); a null handle, a handle of another kind and a handle older
// than the last deletion of a model object all count as no object and give
// the function's default result.
namespace zovadavscore {

PyObject* activeScore(PyObject* self, PyObject* args);
PyObject* scoreWrite(PyObject* self, PyObject* args);
PyObject* scoreRead(PyObject* self, PyObject* args);
PyObject* scoreReplaceUndoable(PyObject* self, PyObject* args);
PyObject* scoreNSystems(PyObject* self, PyObject* args);
PyObject* scoreNPages(PyObject* self, PyObject* args);
PyObject* scoreTitle(PyObject* self, PyObject* args);
PyObject* scoreVoiceList(PyObject* self, PyObject* args);
PyObject* scoreSystem(PyObject* self, PyObject* args);
PyObject* scoreDeleteTaggedGraphics(PyObject* self, PyObject* args);
PyObject* scoreRegisterUndo(PyObject* self, PyObject* args);
PyObject* scoreExportGraphics(PyObject* self, PyObject* args);
PyObject* scoreIsUsingAutoPlacement(PyObject* self, PyObject* args);
PyObject* systemNStaves(PyObject* self, PyObject* args);
PyObject* systemStaff(PyObject* self, PyObject* args);
PyObject* systemStaffIndexFromDescr(PyObject* self, PyObject* args);
PyObject* systemGetAttributes(PyObject* self, PyObject* args);
PyObject* systemSetAttributes(PyObject* self, PyObject* args);
PyObject* systemGetBarCount(PyObject* self, PyObject* args);
PyObject* systemSetBarCount(PyObject* self, PyObject* args);
PyObject* staffNVoices(PyObject* self, PyObject* args);
PyObject* staffVoice(PyObject* self, PyObject* args);
PyObject* staffDefMeter(PyObject* self, PyObject* args);
PyObject* staffSetColor(PyObject* self, PyObject* args);
PyObject* staffTranspose(PyObject* self, PyObject* args);
PyObject* voiceNNoteObjs(PyObject* self, PyObject* args);
PyObject* voiceNoteObj(PyObject* self, PyObject* args);
PyObject* noteObjNHeads(PyObject* self, PyObject* args);
PyObject* noteObjHead(PyObject* self, PyObject* args);
PyObject* noteObjChromaticPitch(PyObject* self, PyObject* args);
PyObject* noteObjDiatonicPitch(PyObject* self, PyObject* args);
PyObject* noteObjCurKey(PyObject* self, PyObject* args);
PyObject* noteObjPosX(PyObject* self, PyObject* args);
PyObject* noteObjImplBarline(PyObject* self, PyObject* args);
PyObject* noteObjSetColor(PyObject* self, PyObject* args);
PyObject* noteObjNDrawObjs(PyObject* self, PyObject* args);
PyObject* noteObjDrawObj(PyObject* self, PyObject* args);
PyObject* noteObjAddDrawObj(PyObject* self, PyObject* args);
PyObject* noteObjDeleteDrawObj(PyObject* self, PyObject* args);
PyObject* noteObjReplaceDrawObj(PyObject* self, PyObject* args);
PyObject* noteObjTextSize(PyObject* self, PyObject* args);
PyObject* noteObjType(PyObject* self, PyObject* args);
PyObject* noteObjDuration(PyObject* self, PyObject* args);
PyObject* noteObjTime(PyObject* self, PyObject* args);

} // namespace zovadavscore
