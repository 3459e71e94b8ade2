#pragma once

#include <QObject>

class ObjManager;

// The process-wide tracking state of the overlay managers: which manager runs
// a mouse drag and whether a keyboard-driven operation runs. Menus, bars and
// panels ignore their input while either is on. One instance, made on first
// use.
class ObjManagerInst : public QObject
{
    Q_OBJECT
public:
    static ObjManagerInst* instance();

    // True while a drag or a keyboard-driven operation runs.
    static bool isTracking();
    static bool isKeyTracking();
    static void setKeyTracking(bool on);
    // The manager that runs a mouse drag; null while none does.
    static ObjManager* trackingManager();
    // Set by the managers when a drag starts and ends.
    static void setTrackingManager(ObjManager* manager);
    // Announces the global state through si_mouseOrKeyTrackingChanged when
    // it differs from the last announced one.
    static void updateTrackingState();

signals:
    void si_mouseOrKeyTrackingChanged(bool bTracking);

private:
    ObjManagerInst() = default;

    bool m_lastState = false;
};
