// The scene items of an object list: the list's one member that builds items.
#include "drawobj/DrawObjList.h"

#include "drawobj/DrawObj.h"
#include "items/ItemBuildFlags.h"
#include "view/ItemBuildContext.h"
#include "view/PageItem.h"

#include <climits>

void DrawObjList::CreateItems(ItemBuildContext& context, bool behindNotes, int page)
{
    for (DrawObj* obj : qAsConst(*this)) {
        if (page != INT_MIN && !obj->IsOnPage(page))
            continue;
        if (obj->IsBehindNotes() != behindNotes)
            continue;
        if (!obj->IsVisible())
            continue;
        if (ItemBuildFlags::collectDrawObj(context, obj))
            continue;
        obj->createItem(context);
        if (context.pageItem)
            context.pageItem->addDrawObj(obj);
    }
}
