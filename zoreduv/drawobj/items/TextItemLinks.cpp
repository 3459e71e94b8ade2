// Rich-text fields make their items here. The simple text item and its
// tracker are not built yet: a simple text makes no item or tracker, and no
// tracker can be applied.
#include "drawobj/items/TextItemLinks.h"

#include "drawobj/CTextObj.h"
#include "items/DrawObjItem.h"
#include "items/RichTextItem.h"
#include "view/ItemBuildContext.h"

void simpleTextObjCreateItem(CSimpleTextObj*, ItemBuildContext&, const QPoint*)
{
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
