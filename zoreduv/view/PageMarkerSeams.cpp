// The marker of a graphic object outside its page is not built yet: no marker
// item is made for it.
#include "view/PageMarkerSeams.h"

QGraphicsItem* createLostDrawObjMarker(ZoreduvViewImpl*, int, DrawObj*, QGraphicsItem*)
{
    return nullptr;
}
