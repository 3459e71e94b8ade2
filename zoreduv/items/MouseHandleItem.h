#pragma once

#include "zoreduv_global.h"

#include <QGraphicsObject>
#include <QPointF>
#include <QString>

class ZoreduvViewImpl;

// A handle of constant size on screen: the base of the small grips of the
// view (page anchors, graphic-object handles). The derived item paints its
// content into the bounding rectangle; this base keeps the geometry.
class ZOREDUV_EXPORT MouseHandleItem : public QGraphicsObject
{
    Q_OBJECT

public:
    MouseHandleItem(ZoreduvViewImpl* view, QGraphicsItem* parent);
    ~MouseHandleItem() override;

    // The handle's reference point relative to its size (0.5, 0.5: centred on the position).
    void setAnchor(const QPointF& anchor);
    // 0 the minimum size, 1 the pixel size on screen, 2 the larger of the two.
    void setSizeMode(int mode);
    int sizeMode() const { return m_sizeMode; }
    // Half the handle's size in screen pixels.
    void setPixelSize(int halfSize);
    // Half the handle's minimum size in scene units.
    void setMinimumSize(double halfSize);
    int pixelSize() const { return m_pixelSize; }
    void setKeepInsideParent(bool on) { m_keepInsideParent = on; }
    void setHoverHighlight(bool on);
    // The text the view's status line shows while the mouse is over the handle.
    void setStatusInfo(const QString& text) { m_statusInfo = text; }
    QString statusInfo() const { return m_statusInfo; }
    ZoreduvViewImpl* viewImpl() const { return m_view; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    virtual void paintHandle(QPainter* painter) = 0;
    // The base takes presses, so that the release reaches the handle.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    double halfSize() const;

    ZoreduvViewImpl* m_view;   // not owned
    QPointF m_anchor = QPointF(0.5, 0.5);
    int m_sizeMode = 0;
    int m_pixelSize = 4;
    double m_minimumSize = 45.0;
    bool m_keepInsideParent = false;
    bool m_hoverHighlight = false;
    QString m_statusInfo;
    bool m_statusShown = false;
};
