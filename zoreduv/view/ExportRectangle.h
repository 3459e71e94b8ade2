#pragma once

#include "zoreduv_global.h"

#include <QGraphicsRectItem>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QVector>

class ExportRectangle;
class ZoreduvView;

// One of the eight resize handles of the export rectangle: 8 x 8 pixels at
// every zoom, moved with the left mouse button.
class ZOREDUV_EXPORT ExportRectangleHandle : public QGraphicsRectItem
{
public:
    enum Type { TOP = 0, TOP_RIGHT = 1, RIGHT = 2, BOTTOM_RIGHT = 3, BOTTOM = 4, BOTTOM_LEFT = 5, LEFT = 6,
                TOP_LEFT = 7 };

    ExportRectangleHandle(int type, ExportRectangle* parent);
    int handleType() const { return m_type; }
    bool isDragging() const { return m_dragging; }
    void setDragging(bool on) { m_dragging = on; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    int m_type;
    bool m_dragging = false;
};

// The rectangle of the scene that SVG and image export write when asked for
// the export rectangle; an item of the view's scene with eight handles.
class ZOREDUV_EXPORT ExportRectangle : public QObject, public QGraphicsRectItem
{
    Q_OBJECT

public:
    explicit ExportRectangle(ZoreduvView* view);

    // Clamps the rectangle's corners into the scene rectangle (without
    // normalising it) and places the handles inside it.
    void applyRect(const QRectF& rect);
    // Moves the edge or corner of the dragged handle to the scene point.
    void moveHandle(const QPointF& point);
    bool draggedHandle(int& type) const;
    ExportRectangleHandle* handle(int type) const { return m_handles.value(type); }

public slots:
    void on_zoomChanged(double zoom);

private:
    QVector<ExportRectangleHandle*> m_handles;
};
