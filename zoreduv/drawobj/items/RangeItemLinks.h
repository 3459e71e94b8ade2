#pragma once

class CNotelinesObj;
class COctaveClefObj;
class CTrillObj;
class CVoltaObj;
class ItemBuildContext;
class QPoint;

// Link between the horizontal range objects (voltas, octave lines, note
// lines, trills) and their scene items. Each item is registered with the
// object under the context's key; offset is the group's offset for a member.
void voltaObjCreateItem(CVoltaObj* obj, ItemBuildContext& context, const QPoint* offset);
void octaveClefObjCreateItem(COctaveClefObj* obj, ItemBuildContext& context, const QPoint* offset);
void notelinesObjCreateItem(CNotelinesObj* obj, ItemBuildContext& context, const QPoint* offset);
void trillObjCreateItem(CTrillObj* obj, ItemBuildContext& context, const QPoint* offset);
