// The group's scene item, and the trackers of groups and transposable objects.
#include "drawobj/links/GroupItemLinks.h"

#include "items/trackers/BoxTrackers.h"

#include "drawobj/CGroupObj.h"
#include "drawobj/CTransposableObj.h"
#include "items/BaseItem.h"
#include "items/DrawObjItem.h"
#include "view/ItemBuildContext.h"

void groupObjCreateItem(DrawObj* group, ItemBuildContext& context, const QPoint* offset)
{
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
    auto* group = dynamic_cast<GroupTracker*>(tracker);
    if (!group)
        return false;
    x = group->rect().left();
    y = group->rect().top();
    return true;
}

// Builds no item of its own class: the object from Shown() makes and keeps the item, which is then
// looked up there under context.host. With nothing shown, no item is made.
void CTransposableObj::createItem(ItemBuildContext& context, const QPoint* offset)
{
    DrawObj* shown = Shown();
    if (!shown)
        return;
    const quint16 saved = shown->flags;
    // Only the behind-notes bit is borrowed from this object for the build; the variant's other
    // flags pass through unchanged.
    shown->flags = quint16((shown->flags & ~BehindNotesFlag) | (flags & BehindNotesFlag));
    shown->createItem(context, offset);
    // Put back straight after the build, so the borrowed bit does not stay in the variant's own
    // flags.
    shown->flags = saved;
    // The variant's item tells that it is one variant of this object.
    auto* item = dynamic_cast<BaseItem*>(shown->Item(context.host));
    if (!item)
        return;
    const QString previous = item->statusInfo();
    QString text = description();
    if (!previous.isEmpty())
        text += QStringLiteral(" (") + previous + QLatin1Char(')');
    // A description "A" over an earlier status "B" reads "A (B)". The second argument tells
    // whether the item already had a tooltip.
    item->setStatusInfo(text, !item->toolTip().isEmpty());
}
