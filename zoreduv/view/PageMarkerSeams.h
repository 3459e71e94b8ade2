#pragma once

class DrawObj;
class QGraphicsItem;
class ZoreduvViewImpl;

// The marker of a graphic object that lies outside its page (PageMarkerSeams.cpp),
// made as a child of parent; null while that marker item does not exist.
QGraphicsItem* createLostDrawObjMarker(ZoreduvViewImpl* view, int page, DrawObj* obj, QGraphicsItem* parent);
// The markers of lost graphic objects are not built yet: the page items find
// the anchors of lost objects and search the places of their markers, but no
// marker item is made until that marker item exists.
