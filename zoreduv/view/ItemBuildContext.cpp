/*
 * Sets up a context for items outside a page and hands out rising z values.
 */
#include "view/ItemBuildContext.h"

void ItemBuildContext::initStandalone(QObject* hostObject)
{
    standalone = 1;
    host = hostObject;
    scene = nullptr;
    page = -1;
    parentItem = nullptr;
    pageView = true;
    colorMode = false;
    distanceBars = false;
    collisionMarkers = false;
    systemBar = true;
    pageItem = nullptr;
}

double ItemBuildContext::nextZValue(bool behind)
{
    double& z = behind ? zBehind : zFront;
    // Both layers count upwards, so later items cover earlier ones: behind the notes, -1.0 becomes
    // -0.999999.
    z += 0.000001;
    return z;
}
