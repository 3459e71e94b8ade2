/*
 * Keeps the dragging manager and the keyboard switch, and emits the signal when their combined
 * state differs from the last one announced. If a keyboard operation starts before the drag's
 * manager is cleared, the state stays true and nothing is emitted in between.
 */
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
    updateTrackingState();
}

ObjManager* ObjManagerInst::trackingManager()
{
    return g_trackingManager;
}

void ObjManagerInst::setTrackingManager(ObjManager* manager)
{
    g_trackingManager = manager;
    updateTrackingState();
}

void ObjManagerInst::updateTrackingState()
{
    ObjManagerInst* inst = instance();
    const bool state = isTracking();
    if (state == inst->m_lastState)
        return;
    inst->m_lastState = state;
    emit inst->si_mouseOrKeyTrackingChanged(state);
}
