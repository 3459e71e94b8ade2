#pragma once

#include "zoreduv_global.h"

#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QObject>

// A guide line shown while a graphic object is dragged: a thin line in page
// coordinates. A QObject so that its owner learns of its destruction.
class ZOREDUV_EXPORT SnapLineItem : public QObject, public QGraphicsLineItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    SnapLineItem(double x1, double y1, double x2, double y2, const QPen& pen, QGraphicsItem* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

// The light frame over an object that a dragged object is aligned with.
class ZOREDUV_EXPORT SnapRectItem : public QObject, public QGraphicsRectItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    explicit SnapRectItem(const QRectF& rect, QGraphicsItem* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};
