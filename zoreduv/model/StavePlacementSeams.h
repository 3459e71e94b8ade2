#pragma once

#include <QList>

class ItemBuildContext;
class QGraphicsItem;
class Stave;

// The automatic placement steps that the item passes of a stave call: the
// overlap check of the items in front of the notes and their placement.
// The overlap check of the items the front pass collected; the result lists the collisions found.
QList<QGraphicsItem*> collectFrontItemCollisions(Stave* stave, const QList<QGraphicsItem*>& collected,
                                                 ItemBuildContext& context);
// Places the front items (and lyrics) of a stave so that the collisions are resolved.
void placeFrontItems(Stave* stave, QList<QGraphicsItem*>& collisions, ItemBuildContext& context);
