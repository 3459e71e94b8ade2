#pragma once

#include "zoreduv_global.h"
#include "layout/BaseItem.h"

#include <QObject>

class StaveSizeSepItemOwner;
class ZoreduvViewImpl;

// The separator at the lower end of a stave's area: dragging it shifts the
// border between this stave's lower distance and the next stave's upper one.
class ZOREDUV_EXPORT StaveSizeSepItem : public QObject, public BaseItem
{
    Q_OBJECT

public:
    explicit StaveSizeSepItem(ZoreduvViewImpl* key, QGraphicsItem* parent = nullptr);
    ~StaveSizeSepItem() override;

    void setOwner(StaveSizeSepItemOwner* owner) { m_owner = owner; }
    StaveSizeSepItemOwner* owner() const { return m_owner; }
    void setScale(double scale);
    void setWidth(double width);
    void setGap(double gap);
    void setLast(bool last);
    void setInteractFlags(int flags);
    void setRestrictionTip(const QString& tip);
    bool isLast() const { return m_last; }
    double gap() const { return m_gap; }
    bool isTracking() const { return m_tracking; }
    QString toolTipText() const override { return m_toolTip; }
    void cancelTrack();

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void si_hoverChanged(bool hovered);
    void si_trackStart();
    void si_trackMove(int steps);
    void si_trackEnd(int steps);

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void rebuild();

    StaveSizeSepItemOwner* m_owner = nullptr;
    ZoreduvViewImpl* m_key;
    int m_interactFlags = 7;
    QString m_restrictionTip;
    double m_scale = 1.0;
    double m_width = 1.0;
    double m_gap = 0.0;
    bool m_last = false;
    QRectF m_rect;
    bool m_hovered = false;
    bool m_tracking = false;
    double m_pressY = 0.0;
    int m_steps = 0;
    QString m_toolTip;
};
