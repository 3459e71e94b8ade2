// The collision markers and the markers of lost graphic objects are not built
// yet: the page items record collisions, find the anchors of lost objects and
// search the places of markers, but no marker item is made until the marker
// items exist.
#include "view/PageMarkerSeams.h"

QGraphicsItem* createCollisionMarker(ZoreduvViewImpl*, int, int, QGraphicsItem*)
{
    return nullptr;
}

QGraphicsItem* createLostDrawObjMarker(ZoreduvViewImpl*, int, DrawObj*, QGraphicsItem*)
{
    return nullptr;
}
