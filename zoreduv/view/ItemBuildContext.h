#pragma once

#include "zoreduv_global.h"

#include <QList>
#include <QtGlobal>

class DrawObj;
class PageItem;
class QGraphicsItem;
class QGraphicsScene;
class QObject;
class VozOvudo;

// Everything an item factory needs to build the scene items of score objects for one view and page.
class ZOREDUV_EXPORT ItemBuildContext
{
public:
    ItemBuildContext() = default;

    void initStandalone(QObject* hostObject);
    // Current z value of the layer in front of the notes or behind them.
    double zValue(bool behind) const { return behind ? zBehind : zFront; }
    double nextZValue(bool behind);

    // Fields, in this order.
    int standalone = 0;                   // items are made for one object outside any page
    QObject* host = nullptr;              // key under which model objects remember their items
    QGraphicsScene* scene = nullptr;
    int page = 0;
    QGraphicsItem* parentItem = nullptr;  // parent of the page's top-level items
    bool pageView = true;
    bool colorMode = true;
    bool distanceBars = true;
    bool collisionMarkers = true;
    bool systemBar = true;
    double zFront = 1.0;
    double zBehind = -1.0;
    qint64 builderValue = 0;              // left to the item builders
    QList<void*> builderList;             // left to the item builders
    QList<DrawObj*> adjustedDrawObjs;     // placement adjusted while building; committed afterwards
    QList<VozOvudo*> voicesToRefresh;     // lyrics settings to rewrite into the stored XML
    bool outputMode = false;              // items are built for printing or export
    PageItem* pageItem = nullptr;         // the page item the items are built for; null outside a page
};
