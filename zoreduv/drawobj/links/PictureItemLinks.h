#pragma once

#include <QRect>

class CMetafileObj;
class CPixmapObj;
class CRectObj;
class CSvgObj;
class ItemBuildContext;
class QObject;
class TrackerItem;

// Link between the picture objects and their scene items and tracker.

// The scene item of a picture for the rectangle rect (scene units), registered
// with the object under the context's key.
void metafileObjCreateItem(CMetafileObj* obj, ItemBuildContext& context, const QRect& rect);
void pixmapObjCreateItem(CPixmapObj* obj, ItemBuildContext& context, const QRect& rect);
void svgObjCreateItem(CSvgObj* obj, ItemBuildContext& context, const QRect& rect);

// The rectangle tracker of a picture, and taking its rectangle back.
TrackerItem* rectObjCreateTracker(CRectObj* obj);
bool rectObjApplyTracker(CRectObj* obj, TrackerItem* tracker, QObject* view);
