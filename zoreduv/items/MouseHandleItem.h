#pragma once

#include "items/BaseItem.h"
#include "zoreduv_global.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>

class ZoreduvViewImpl;

// A square grip of the score view (page anchors, jump targets, the handles
// of a selected graphic object): its size follows the view's zoom, a chosen
// point of the square lies on the item's position, it can stay inside its
// parent item and darkens while the mouse is over it. The derived item
// paints the content of the square.
class ZOREDUV_EXPORT MouseHandleItem : public QObject, public BaseItem
{
    Q_OBJECT

public:
    MouseHandleItem(ZoreduvViewImpl* view, QGraphicsItem* parent);
    ~MouseHandleItem() override;

    // The point of the square (relative to its side: 0 left/top, 1
    // right/bottom) that lies on the item's position; (0.5, 0.5) centres it.
    void setAnchor(const QPointF& anchor);
    QPointF anchor() const { return m_anchor; }
    // 0 a fixed scene size, 1 a fixed screen size, 2 the screen size but
    // never smaller than the fixed scene size.
    void setSizeMode(int mode);
    int sizeMode() const { return m_sizeMode; }
    // Half the side in screen pixels (size modes 1 and 2).
    void setPixelSize(int halfSize);
    int pixelSize() const { return m_pixelHalfSize; }
    // Half the side in scene units (size modes 0 and 2).
    int minimumHalfSize() const { return m_minHalfSize; }
    void setKeepInsideParent(bool on);
    bool keepsInsideParent() const { return m_keepInsideParent; }
    void setHoverHighlight(bool on);
    bool hoverHighlight() const { return m_hoverHighlight; }
    bool isHovered() const { return m_hovered; }
    // The current square in scene units.
    QSizeF size() const { return m_size; }
    // How often the geometry was computed (the same values set again change nothing).
    int geometryUpdates() const { return m_geometryUpdates; }
    using BaseItem::setStatusInfo;
    // The status text alone, without a tool tip.
    void setStatusInfo(const QString& text) { BaseItem::setStatusInfo(text, false); }
    ZoreduvViewImpl* viewImpl() const { return m_view; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void on_zoomChanged();

protected:
    // Draws the content of the square (the bounding rectangle).
    virtual void paintHandle(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) = 0;
    // The handle takes presses, so that the release reaches the item.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

    void updateGeometry();

private:
    ZoreduvViewImpl* m_view;   // not owned
    QPointF m_anchor = QPointF(0.5, 0.5);
    int m_sizeMode = 1;
    int m_minHalfSize = 90;
    int m_pixelHalfSize = 4;
    bool m_keepInsideParent = false;
    bool m_hoverHighlight = true;
    QSizeF m_size;
    bool m_hovered = false;
    int m_geometryUpdates = 0;
};
