// The collision markers and the markers of lost graphic objects are not built
// yet, nor the graphic objects' anchor queries: the page items record
// collisions and search the places of markers, but no marker item is made
// until the marker items and the graphic objects exist.
#include "view/PageMarkerSeams.h"

QGraphicsItem* createCollisionMarker(ZoreduvViewImpl*, int, int, QGraphicsItem*)
{
    return nullptr;
}

QGraphicsItem* createLostDrawObjMarker(ZoreduvViewImpl*, int, DrawObj*, QGraphicsItem*)
{
    return nullptr;
}

QGraphicsItem* lostDrawObjAnchorItem(ZoreduvViewImpl*, DrawObj*, QGraphicsItem*)
{
    return nullptr;
}
