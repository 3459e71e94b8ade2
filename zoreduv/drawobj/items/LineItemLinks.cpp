// The line and bracket items and the line tracker are not built yet: no line
// makes an item or a tracker, and no tracker can be applied.
#include "drawobj/items/LineItemLinks.h"

void lineObjCreateItem(CLineObj*, ItemBuildContext&, const QPoint*)
{
}

TrackerItem* lineObjCreateTracker(CLineObj*)
{
    return nullptr;
}

bool lineObjApplyTracker(CLineObj*, TrackerItem*, QObject*)
{
    return false;
}
