#pragma once

class CGuitarObj;
class ItemBuildContext;
class QPoint;

// Link between the guitar chord grid and its scene item, registered with the
// object under the context's key; offset is the group's offset for a member.
void guitarObjCreateItem(CGuitarObj* obj, ItemBuildContext& context, const QPoint* offset);
