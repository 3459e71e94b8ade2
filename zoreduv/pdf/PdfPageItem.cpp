/*
 * Draws one PDF page and links it to the mouse. The page rectangle is fixed at construction, while
 * the document is fetched from the view at each use, so painting and lookups do nothing once the
 * view has none. Annotations and links use fractions of the page with y counted from the bottom,
 * which are converted here to and from item coordinates.
 */
#include "pdf/PdfPageItem.h"

#include "items/GotoItem.h"
#include "pdf/PDFdocument.h"
#include "plugins/XpdfInterface.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>

PdfPageItem::PdfPageItem(ZoreduvViewImpl* view, int page, QGraphicsItem* parent)
    : QGraphicsItem(parent), m_view(view), m_page(page)
{
    if (PDFdocument* doc = pdf())
        m_rect = doc->pageRect(page, true);
    // Without this flag Qt passes the whole bounding rectangle as exposedRect, and paint would
    // render the full page each time.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption, true);
}

PDFdocument* PdfPageItem::pdf() const
{
    return m_view ? m_view->pdfDocument() : nullptr;
}

void PdfPageItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    PDFdocument* doc = pdf();
    if (!doc || !doc->plugin() || !option)
        return;
    const QTransform device = painter->deviceTransform();
    const double sx = device.m11();
    const double sy = device.m22();
    const QRectF exposed = option->exposedRect;
    if (!exposed.isValid())
        return;
    const QRectF part = exposed.intersected(m_rect);
    if (!part.isValid())
        return;
    const QPoint topLeft = device.map(part.topLeft()).toPoint();
    const QPoint bottomRight = device.map(part.bottomRight()).toPoint();
    const QPoint origin = device.map(QPointF(0, 0)).toPoint();
    // Offsets are device pixels from the page's corner: at scale 0.04, a part from 5000 to 10000
    // gives x = 200 and w = 200.
    const int x = qMax(0, topLeft.x() - origin.x());
    const int y = qMax(0, topLeft.y() - origin.y());
    const int w = bottomRight.x() - origin.x() - x;
    const int h = bottomRight.y() - origin.y() - y;
    if (w < 1 || h < 1 || sx <= 0.0 || sy <= 0.0)
        return;
    painter->save();
    // Undoes the view's scale so that one painter unit is one device pixel, the unit of x and y.
    painter->scale(1.0 / sx, 1.0 / sy);
    painter->translate(x, y);
    // An inch is 2540 item units, so scale 0.04 asks for 101.6 dots per inch.
    doc->plugin()->render(doc->handle(), painter, m_page + 1, sx * 2540.0, sy * 2540.0, x, y, w, h, false);
    painter->restore();
}

// Each call adds new child items without looking for existing ones; use showJumpTargets to toggle
// them later.
void PdfPageItem::createJumpTargets(bool visible)
{
    PDFdocument* doc = pdf();
    if (!doc)
        return;
    QList<QPointF> positions;
    QStringList kinds;
    QStringList targets;
    const int n = doc->links(m_page, &positions, &kinds, &targets);
    for (int i = 0; i < n && i < positions.size(); ++i) {
        // Flips y: (0.25, 0.75) on a 21000 x 29700 page lands at (5250, 7425).
        const QPointF at(m_rect.width() * positions.at(i).x(), m_rect.height() * (1.0 - positions.at(i).y()));
        auto* item = new GotoItem(m_view, m_page, at, targets.value(i), this);
        item->setVisible(visible);
    }
}

void PdfPageItem::showJumpTargets(bool visible)
{
    for (QGraphicsItem* child : childItems()) {
        if (dynamic_cast<GotoItem*>(child))
            child->setVisible(visible);
    }
}

bool PdfPageItem::annotationAt(const QPointF& itemPoint, QStringList& kinds, QStringList& texts) const
{
    PDFdocument* doc = pdf();
    // An unmeasured page has no positive size, so this also guards the divisions below.
    if (!doc || m_rect.width() <= 0.0 || m_rect.height() <= 0.0)
        return false;
    const double fx = itemPoint.x() / m_rect.width();
    const double fy = 1.0 - itemPoint.y() / m_rect.height();
    return doc->annotationAt(m_page, fx, fy, &kinds, &texts);
}

void PdfPageItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QStringList kinds;
    QStringList texts;
    if (event->button() == Qt::LeftButton && annotationAt(event->pos(), kinds, texts)) {
        // Only the first annotation is reported here, whereas the context menu passes on the full
        // lists.
        emit m_view->view()->si_annotClicked(kinds.value(0), texts.value(0));
        event->accept();
        return;
    }
    QGraphicsItem::mousePressEvent(event);
}

void PdfPageItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    QStringList kinds;
    QStringList texts;
    if (annotationAt(event->pos(), kinds, texts)) {
        emit m_view->view()->si_annotContext(kinds, texts);
        event->accept();
        return;
    }
    QGraphicsItem::contextMenuEvent(event);
}
