// The group's scene item, and the trackers of groups and transposable objects.
#include "drawobj/items/GroupItemLinks.h"

#include "items/trackers/BoxTrackers.h"

#include "drawobj/CGroupObj.h"
#include "items/DrawObjItem.h"
#include "view/ItemBuildContext.h"

void groupObjCreateItem(DrawObj* group, ItemBuildContext& context, const QPoint* offset)
{
    // The cast doubles as the type test: a null pointer or an object that is not a CGroupObj makes
    // no item.
    auto* g = dynamic_cast<CGroupObj*>(group);
    if (!g)
        return;
    registerDrawObjItem(g, new GroupObjItem(g, context, offset), context);
}

// ---- trackers

TrackerItem* groupObjCreateTracker(DrawObj* group, bool transposable)
{
    if (transposable)
        return new TransposableTracker(group);
    return new GroupTracker(group);
}

bool groupObjTrackerTopLeft(TrackerItem* tracker, QObject*, int& x, int& y)
{
    // A null tracker or one of another class fails the cast, and x and y then keep the values the
    // caller gave them.
    auto* group = dynamic_cast<GroupTracker*>(tracker);
    if (!group)
        return false;
    x = group->rect().left();
    y = group->rect().top();
    return true;
}
