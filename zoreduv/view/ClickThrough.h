#pragma once

#include "zoreduv_global.h"

#include <functional>

class QGraphicsItem;

// The container of a scene item: the ancestor directly below its top-level
// item, or the item itself when its parent is top-level. A top-level item has
// none (null).
ZOREDUV_EXPORT QGraphicsItem* itemContainer(QGraphicsItem* item);

// The item to make transparent to clicks when the user right-clicked item:
// the item's container, when it lies above the container of a note item that
// it covers (bounding rectangles intersecting). Null when item covers no note
// item or lies below all of them. isNoteItem tells note items from others.
ZOREDUV_EXPORT QGraphicsItem* clickThroughCandidate(QGraphicsItem* item,
                                                    const std::function<bool(const QGraphicsItem*)>& isNoteItem);
