// The simple text item and its tracker are not built yet: no text makes an
// item or a tracker, and no tracker can be applied.
#include "drawobj/items/TextItemLinks.h"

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
