// Simple texts and rich-text fields make their items here. The text tracker
// is not built yet: a simple text makes no tracker, and none can be applied.
#include "drawobj/items/TextItemLinks.h"

#include "drawobj/CTextObj.h"
#include "items/DrawObjItem.h"
#include "items/RichTextItem.h"
#include "items/SimpleTextItem.h"
#include "drawobj/CSimpleTextObj.h"
#include "view/ItemBuildContext.h"

void simpleTextObjCreateItem(CSimpleTextObj* obj, ItemBuildContext& context, const QPoint* offset)
{
    auto* item = new SimpleTextItem(obj, context, offset == nullptr);
    QPoint at = obj->ScaledRefPoint();
    if (offset)
        at += *offset;
    item->setPos(at);
    registerDrawObjItem(obj, item, context);
}

TrackerItem* simpleTextObjCreateTracker(CSimpleTextObj*)
{
    return nullptr;
}

bool simpleTextObjApplyTracker(CSimpleTextObj*, TrackerItem*, QObject*)
{
    return false;
}

void textObjCreateItem(CTextObj* obj, ItemBuildContext& context, const QPoint* offset)
{
    QRect placed = obj->TextBoxRect();
    if (offset)
        placed.translate(*offset);
    registerDrawObjItem(obj, new RichTextItem(obj, context, placed, obj->ContentRect(), offset == nullptr), context);
}
