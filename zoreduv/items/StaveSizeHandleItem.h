#pragma once

#include "items/BaseItem.h"
#include "zoreduv_global.h"

#include <QObject>

// What the two stave distance handles share: a left press starts a drag when
// dragging is allowed, moves report the distance from the press in whole
// steps of the handle's scale, the release ends the drag with the last count.
class ZOREDUV_EXPORT StaveSizeHandleItem : public QObject, public BaseItem
{
    Q_OBJECT

public:
    bool isTracking() const { return m_tracking; }
    // Ends a running drag as a drag back to its start: a zero move (when the
    // handle had moved) and a zero end.
    void cancelTrack();

signals:
    void si_hoverChanged(bool hovered);
    void si_trackStart();
    void si_trackMove(int steps);
    void si_trackEnd(int steps);

protected:
    explicit StaveSizeHandleItem(QGraphicsItem* parent);

    // The handle's interaction flags: 1 hover, 2 tool tip, 4 dragging.
    virtual int trackFlags() const = 0;
    // The scene length of one step.
    virtual double trackStep() const = 0;

    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    bool m_tracking = false;
    double m_pressY = 0.0;
    int m_steps = 0;
};
