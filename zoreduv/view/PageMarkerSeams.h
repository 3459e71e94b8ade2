#pragma once

class DrawObj;
class QGraphicsItem;
class ZoreduvViewImpl;

// The marker items of a page (PageMarkerSeams.cpp): a stave collision marker
// and the marker of a graphic object that lies outside its page, each made as
// a child of parent; null while the marker items do not exist.
QGraphicsItem* createCollisionMarker(ZoreduvViewImpl* view, int system, int stave, QGraphicsItem* parent);
QGraphicsItem* createLostDrawObjMarker(ZoreduvViewImpl* view, int page, DrawObj* obj, QGraphicsItem* parent);
