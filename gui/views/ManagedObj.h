#pragma once

#include "views/ObjHoverInfo.h"

#include <QObject>
#include <QPoint>
#include <QVector>

class ObjManager;
class QContextMenuEvent;
class QCursor;
class QMouseEvent;
class QPainter;
class QRect;

// An interactive graphic drawn on a host widget without being a widget of
// its own (tone boxes, beat markers, the play position ...). The host's
// ObjManager owns it, finds it under the mouse, routes input to it and
// paints it. Every operation has a do-nothing default.
class ManagedObj : public QObject
{
    Q_OBJECT
public:
    // Results of mousePress.
    enum PressResult { PressIgnored = 0, PressHandled = 1, PressTrack = 2 };

    ManagedObj() = default;
    ~ManagedObj() override;

    // Called when the object's hover starts, ends or changes.
    virtual void hoverChanged() {}
    // The hits at a point of the host widget, in the object's own order.
    virtual QVector<ObjHoverInfo> hitTest(const QPoint& pos);
    // Sets the cursor for a hover; false leaves the manager's default.
    virtual bool cursor(const ObjHoverInfo& hover, QCursor& cursor);
    virtual QString toolTip(const ObjHoverInfo& hover);
    virtual QString statusText(const ObjHoverInfo& hover);
    // A press on the hovered part. offset comes in as (0, 0); an object that
    // starts a drag may set it to move the pointer onto the point it snapped to.
    virtual int mousePress(QMouseEvent* e, QPoint& offset);
    // Offsets since the press while dragging, and at its end.
    virtual void trackMove(int dx, int dy);
    virtual void trackEnd(int dx, int dy);
    // Whether the drag offsets include the host's scrolling.
    virtual bool trackInContentCoords() { return true; }
    // Whether Escape may cancel this object's drag.
    virtual bool canCancelTracking() { return true; }
    virtual bool mouseDoubleClick(QMouseEvent* e);
    virtual bool contextMenu(QContextMenuEvent* e);
    virtual void paint(QPainter* p, const QRect& clip);

    ObjManager* manager = nullptr;
    bool hovered = false;
    ObjHoverInfo hover;
};
