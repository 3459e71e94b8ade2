// What the score view asks of the scene items it finds under the mouse.
#include "drawobj/DrawObj.h"
#include "items/DrawObjItem.h"
#include "items/NoteObjItem.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoreedit/SelDrawObjEntry.h"
#include "view/ZoreduvViewImpl.h"

bool ZoreduvViewImpl::isNoteObjectItem(const QGraphicsItem* item)
{
    const auto* noteItem = dynamic_cast<const NoteObjItem*>(item);
    return noteItem && !dynamic_cast<const DrawObjItem*>(item) && noteItem->noteObj();
}

bool ZoreduvViewImpl::drawObjEntryOfItem(const QGraphicsItem* item, SelDrawObjEntry& entry)
{
    const auto* drawItem = dynamic_cast<const DrawObjItem*>(item);
    DrawObj* obj = drawItem ? drawItem->drawObj() : nullptr;
    NoteObj* owner = obj ? obj->Owner() : nullptr;
    if (!owner || !owner->voice || !owner->voice->stave || !owner->voice->stave->system)
        return false;
    const int index = owner->DrawObjMatching(obj);
    if (index < 0)
        return false;
    TPos pos;
    owner->GetPos(pos);
    // The page's own holder of graphic objects stands in no system: its
    // objects are anchored to the page, not to a note object.
    if (pos.IsBackgr())
        return false;
    pos.column = 0;
    entry.pos = pos;
    entry.index = index;
    return true;
}
