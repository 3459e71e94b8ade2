#pragma once

#include "zoreduv_global.h"

#include <QPoint>

// Receives the mouse of a flick gesture recogniser: the presses of its
// button, the moves while pressed and the release, and decides whether a
// press may start a page drag.
class ZOREDUV_EXPORT FlickGestureListener
{
public:
    virtual void pressed(const QPoint& point) = 0;
    virtual void moved(bool pressing, const QPoint& point) = 0;
    virtual void released(const QPoint& point) = 0;
    // Whether the last press may start a page drag.
    virtual bool acceptsPress() const = 0;
    // A page animation runs or a page-limit message was shown during this drag.
    virtual bool isBusy() const = 0;
    // Seconds to wait before a held press counts as an ordinary click.
    virtual double pressDelay() const = 0;
    virtual ~FlickGestureListener() = default;
};
