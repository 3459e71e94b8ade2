// The guitar chord grid makes its scene item here.
#include "drawobj/items/GuitarItemLinks.h"

#include "drawobj/CGuitarObj.h"
#include "items/GuitarItem.h"
#include "view/ItemBuildContext.h"

void guitarObjCreateItem(CGuitarObj* obj, ItemBuildContext& context, const QPoint* offset)
{
    registerDrawObjItem(obj, new GuitarItem(obj, context, offset), context);
}
