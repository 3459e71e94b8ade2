#pragma once

#include "zoreduv_global.h"

#include <QGraphicsItem>
#include <QRectF>

class PDFdocument;
class ZoreduvViewImpl;

// One page of a PDF document in the view's scene, a child of the page item:
// it renders the exposed part of the page at the view's device resolution,
// answers clicks on annotations and carries a jump target per link.
class ZOREDUV_EXPORT PdfPageItem : public QGraphicsItem
{
public:
    PdfPageItem(ZoreduvViewImpl* view, int page, QGraphicsItem* parent);

    int page() const { return m_page; }
    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // One jump target per link of the page, shown when visible is set.
    void createJumpTargets(bool visible);
    void showJumpTargets(bool visible);
    // The annotations at a point of the item; false when none lies there.
    bool annotationAt(const QPointF& itemPoint, QStringList& kinds, QStringList& texts) const;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    PDFdocument* pdf() const;

    ZoreduvViewImpl* m_view;   // not owned
    int m_page;
    QRectF m_rect;
};
