// Automatic placement of front items and lyrics is not built yet: the overlap
// check finds nothing and front items and lyrics keep their stored place.
#include "model/StavePlacementSeams.h"

QList<QGraphicsItem*> collectFrontItemCollisions(Stave* /*stave*/, const QList<QGraphicsItem*>& /*collected*/,
                                                 ItemBuildContext& /*context*/)
{
    return {};
}

void placeFrontItems(Stave* /*stave*/, QList<QGraphicsItem*>& /*collisions*/, ItemBuildContext& /*context*/)
{
}
