// The horizontal range objects make their scene items here.
#include "drawobj/items/RangeItemLinks.h"

#include "drawobj/CTrillObj.h"
#include "drawobj/CVoltaObj.h"
#include "items/NotelinesItem.h"
#include "items/VoltaItems.h"
#include "view/ItemBuildContext.h"

// Like the three functions below, builds the item from the object, the context and the group
// offset, then registers it with that same context. No pointer to the item is kept or returned
// here, so later access has to go through the registration.
void voltaObjCreateItem(CVoltaObj* obj, ItemBuildContext& context, const QPoint* offset)
{
    registerDrawObjItem(obj, new VoltaItem(obj, context, offset), context);
}

void octaveClefObjCreateItem(COctaveClefObj* obj, ItemBuildContext& context, const QPoint* offset)
{
    registerDrawObjItem(obj, new OctaveClefItem(obj, context, offset), context);
}

void notelinesObjCreateItem(CNotelinesObj* obj, ItemBuildContext& context, const QPoint* offset)
{
    registerDrawObjItem(obj, new NotelinesItem(obj, context, offset), context);
}

void trillObjCreateItem(CTrillObj* obj, ItemBuildContext& context, const QPoint* offset)
{
    registerDrawObjItem(obj, new TrillItem(obj, context, offset), context);
}
