/*
 * Draws the separator handle and turns its settings into geometry, texts and cursor. Each changed
 * setting goes through rebuild(), which derives the rectangle, status text, tool tip and cursor
 * from the fields, so a new field that affects them must trigger it too. Dragging is handled by
 * the base class, which asks this class for the flags and the step length. Hovering switches the
 * colours and the status text and emits si_hoverChanged.
 */
#include "items/StaveSizeSepItem.h"

#include "model/StaveSizeSepItemOwner.h"
#include "view/ItemSupport.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QPainter>
#include <QPolygonF>

StaveSizeSepItem::StaveSizeSepItem(ZoreduvViewImpl* key, QGraphicsItem* parent) : StaveSizeHandleItem(parent), m_key(key)
{
    setAcceptHoverEvents(true);
    setFlag(ItemIsMovable, true);
    rebuild();
}

StaveSizeSepItem::~StaveSizeSepItem()
{
    // The owner must outlive the item or be cleared with setOwner(nullptr) beforehand, because it
    // is called here.
    if (m_owner)
        m_owner->itemDestroyed(this);
}

void StaveSizeSepItem::setScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    rebuild();
    update();
}

void StaveSizeSepItem::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    rebuild();
    update();
}

void StaveSizeSepItem::setGap(double gap)
{
    if (gap == m_gap)
        return;
    m_gap = gap;
    rebuild();
    update();
}

void StaveSizeSepItem::setLast(bool last)
{
    if (last == m_last)
        return;
    m_last = last;
    rebuild();
    update();
}

void StaveSizeSepItem::setInteractFlags(int flags)
{
    if (flags == m_interactFlags)
        return;
    m_interactFlags = flags;
    rebuild();
    update();
}

void StaveSizeSepItem::setRestrictionTip(const QString& tip)
{
    if (tip == m_restrictionTip)
        return;
    m_restrictionTip = tip;
    // paint() does not use the tip, so no update() is requested as in the other setters.
    rebuild();
}

void StaveSizeSepItem::rebuild()
{
    const double w = m_width;
    // The gap may have either sign, and 0.7 of the width is added at both ends: width 10 and gap
    // -20 give y from -27 to 7, gap 0 gives -7 to 7.
    m_rect = QRectF(QPointF(0.0, qMin(m_gap, 0.0) - 0.7 * w), QPointF(w, qMax(m_gap, 0.0) + 0.7 * w));
    QString status = QCoreApplication::translate("StaveSizeSepItem", "Zeilenabstände aufteilen");
    if (!m_restrictionTip.isEmpty())
        status += QStringLiteral(" (") + m_restrictionTip + QStringLiteral(")");
    setStatusInfo(status, false);
    m_toolTip.clear();
    if (m_interactFlags & 2) {
        if (m_interactFlags & 4) {
            m_toolTip = m_last ? QCoreApplication::translate("StaveSizeSepItem",
                                                             "Ziehen Sie, um den unteren Abstand dieser\n Zeile zu "
                                                             "verändern.\nDie Standardabstände stellen Sie im "
                                                             "Mustersystem ein.")
                               : QCoreApplication::translate("StaveSizeSepItem",
                                                             "Ziehen Sie, um das Verhältnis zwischen unterem Abstand "
                                                             "(Vorgängerzeile)\n und oberem Abstand (Folgezeile) "
                                                             "einzustellen.\nDie Standardabstände stellen Sie im "
                                                             "Mustersystem ein.");
        } else {
            m_toolTip = m_last ? QCoreApplication::translate("StaveSizeSepItem", "Unterer Abstand dieser Zeile.")
                               : QCoreApplication::translate("StaveSizeSepItem",
                                                             "Verhältnis zwischen unterem Abstand (Vorgängerzeile) und "
                                                             "oberem Abstand (Folgezeige).");
        }
        if (!m_restrictionTip.isEmpty())
            m_toolTip += QStringLiteral("\n") + m_restrictionTip;
    }
    if (m_interactFlags & 4)
        setCursor(Qt::SplitVCursor);
    else
        unsetCursor();
    prepareGeometryChange();
}

void StaveSizeSepItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Everything below is measured in device pixels, since resetTransform() drops the scene's
    // scaling; restore() brings it back for the caller.
    const QRectF r = painter->worldTransform().mapRect(m_rect);
    painter->save();
    painter->resetTransform();
    // Both ends cut diagonally.
    const double cut = qMin(r.width(), r.height()) / 2.0;
    // A mapped size of 10 by 34 gives a cut of 5, so the two upper and the two lower points
    // coincide and the outline is a rhombus.
    QPolygonF shape;
    shape << QPointF(r.left() + cut, r.top()) << QPointF(r.right() - cut, r.top()) << QPointF(r.right(), r.center().y())
          << QPointF(r.right() - cut, r.bottom()) << QPointF(r.left() + cut, r.bottom())
          << QPointF(r.left(), r.center().y());
    painter->setPen(QPen(m_hovered ? QColor(0, 0, 0) : QColor(192, 192, 192), 0.0));
    painter->setBrush(QColor(240, 240, 240));
    painter->drawPolygon(shape);
    const double v = r.width();
    const QColor lines = m_hovered ? QColor(0, 0, 0) : QColor(128, 128, 128);
    // Three grip stripes lie 0.4 widths apart: at width 10 they are 4 above, on and 4 below the
    // centre, each 2 high. A stripe that would stick out of the rectangle is dropped, which
    // happens to the outer two when it is lower than wide.
    for (int i = -1; i <= 1; ++i) {
        const double y = r.center().y() + i * 0.4 * v;
        if (y - 0.1 * v < r.top() || y + 0.1 * v > r.bottom())
            continue;
        painter->fillRect(QRectF(r.left() + 0.3 * v, y - 0.1 * v, r.width() - 0.6 * v, 0.2 * v), lines);
    }
    painter->restore();
}

void StaveSizeSepItem::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    if (!(m_interactFlags & 1) || m_hovered)
        return;
    m_hovered = true;
    pushStatusInfo();
    update();
    emit si_hoverChanged(true);
}

void StaveSizeSepItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    // Tests only the hover state and not flag 1, so the pushed status text is popped even if the
    // flag was cleared meanwhile.
    if (!m_hovered)
        return;
    m_hovered = false;
    popStatusInfo();
    update();
    emit si_hoverChanged(false);
}
