#pragma once

#include <QList>

class ItemBuildContext;
class QGraphicsItem;
class Stave;

// The automatic placement steps that the item passes of a stave call: the
// overlap check of the items in front of the notes, their placement, and the
// measurement of collisions between neighbouring staves.
// The overlap check of the items the front pass collected; the result lists the collisions found.
QList<QGraphicsItem*> collectFrontItemCollisions(Stave* stave, const QList<QGraphicsItem*>& collected,
                                                 ItemBuildContext& context);
// Places the front items (and lyrics) of a stave so that the collisions are resolved.
void placeFrontItems(Stave* stave, QList<QGraphicsItem*>& collisions, ItemBuildContext& context);
// Measures how far a stave's items reach into its neighbours, for the collision markers.
void measureStaveCollisions(Stave* stave, ItemBuildContext& context);
