// The guitar chord grid makes its scene item and its tracker here.
#include "drawobj/links/GuitarItemLinks.h"

#include "drawobj/CGuitarObj.h"
#include "items/GuitarItem.h"
#include "items/trackers/BoxTrackers.h"
#include "view/ItemBuildContext.h"

void guitarObjCreateItem(CGuitarObj* obj, ItemBuildContext& context, const QPoint* offset)
{
    registerDrawObjItem(obj, new GuitarItem(obj, context, offset), context);
}

// ---- trackers

TrackerItem* guitarObjCreateTracker(CGuitarObj* obj)
{
    return new GuitarTracker(obj);
}

bool guitarObjApplyTracker(CGuitarObj* obj, TrackerItem* tracker, QObject*)
{
    auto* guitar = dynamic_cast<GuitarTracker*>(tracker);
    // A tracker of another kind leaves the object untouched and returns false.
    if (!guitar)
        return false;
    // The anchor comes off before unscaling, because pos is kept as an unscaled offset from it: a
    // tracker at (130, 60) with its anchor at (100, 40) leaves (30, 20) to unscale.
    obj->pos = obj->UnscaleFromStave(guitar->position() - obj->AnchorPoint(false));
    return true;
}
