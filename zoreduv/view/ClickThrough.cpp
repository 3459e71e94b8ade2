/*
 * Finds the container of a scene item and decides by stacking order whether a clicked item's
 * container lies over a note item.
 */
#include "view/ClickThrough.h"

#include <QGraphicsItem>

QGraphicsItem* itemContainer(QGraphicsItem* item)
{
    if (!item || !item->parentItem())
        return nullptr;
    QGraphicsItem* container = item;
    // The climb stops one level below the top: for a note in a group on a page it yields the
    // group. The check above ensures that the first parent exists.
    while (container->parentItem()->parentItem())
        container = container->parentItem();
    return container;
}

QGraphicsItem* clickThroughCandidate(QGraphicsItem* item,
                                     const std::function<bool(const QGraphicsItem*)>& isNoteItem)
{
    if (!item)
        return nullptr;
    // A page clips its children: while the colliding items are collected the
    // clipping must not hide the parts of items that reach over its edge.
    QGraphicsItem* top = item->topLevelItem();
    const bool clips = top->flags() & QGraphicsItem::ItemClipsChildrenToShape;
    if (clips)
        top->setFlag(QGraphicsItem::ItemClipsChildrenToShape, false);
    const QList<QGraphicsItem*> colliding = item->collidingItems(Qt::IntersectsItemBoundingRect);
    // Restored before the returns below, and only if it was set, so the page keeps the clipping it
    // had.
    if (clips)
        top->setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);

    QGraphicsItem* container = itemContainer(item);
    if (!container)
        return nullptr;
    for (QGraphicsItem* other : colliding) {
        if (!isNoteItem(other))
            continue;
        QGraphicsItem* otherContainer = itemContainer(other);
        // The first note item lying strictly lower settles it. Equal z values do not count, which
        // also rules out notes in the clicked item's own container.
        if (otherContainer && container->zValue() > otherContainer->zValue())
            return container;
    }
    return nullptr;
}
