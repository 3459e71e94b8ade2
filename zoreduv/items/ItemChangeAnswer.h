#pragma once

#include <QGraphicsItem>
#include <QVariant>

// What an item's itemChange answers when it changes nothing itself: the
// value for the changes whose answer the toolkit takes (a new parent, scene,
// position, ...), an empty value for the notices after a change, whose
// answer it drops. A value holding an item or a scene pointer is copied
// through the toolkit's type registry under a lock, and every item made,
// parented and added to a page's scene sends several such notices to itself
// and to its parent: they are answered without that copy.
inline QVariant itemChangeAnswer(QGraphicsItem::GraphicsItemChange change, const QVariant& value)
{
    switch (change) {
    case QGraphicsItem::ItemChildAddedChange:
    case QGraphicsItem::ItemChildRemovedChange:
    case QGraphicsItem::ItemParentHasChanged:
    case QGraphicsItem::ItemSceneHasChanged:
        return QVariant();
    default:
        return value;
    }
}
