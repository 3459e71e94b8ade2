#include "views/ObjManagerInst.h"

namespace {
ObjManager* g_trackingManager = nullptr;
bool g_keyTracking = false;
} // namespace

ObjManagerInst* ObjManagerInst::instance()
{
    static ObjManagerInst inst;
    return &inst;
}

bool ObjManagerInst::isTracking()
{
    return g_trackingManager != nullptr || g_keyTracking;
}

bool ObjManagerInst::isKeyTracking()
{
    return g_keyTracking;
}

void ObjManagerInst::setKeyTracking(bool on)
{
    g_keyTracking = on;
    instance()->announce();
}

ObjManager* ObjManagerInst::trackingManager()
{
    return g_trackingManager;
}

void ObjManagerInst::setTrackingManager(ObjManager* manager)
{
    g_trackingManager = manager;
    instance()->announce();
}

void ObjManagerInst::announce()
{
    const bool state = isTracking();
    if (state == m_lastState)
        return;
    m_lastState = state;
    emit si_mouseOrKeyTrackingChanged(state);
}
