/*
 * Draws a vertical handle for the space above and below a stave line and explains it in tooltip
 * and status text. The setters store a measure and call rebuild(), which derives the outline,
 * rectangle, texts and cursor; paint() then uses the stored y values for its gradient and grip. A
 * positive extra distance lengthens the bar straight on, while a negative one bends that end
 * sideways by the indent. Hovering changes the visual state and emits a signal.
 */
#include "items/StaveSizeBarItem.h"

#include "model/StaveSizeBarItemOwner.h"
#include "view/ItemSupport.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QtMath>

#include <cmath>

namespace stavesizebaritem {

// A segment of the given half width as an area; a slanted segment is lengthened
// at both ends and cut to its own bounding box grown by the half width.
QPainterPath thickSegment(QPointF p1, QPointF p2, double half)
{
    QPainterPath path;
    const QPointF delta = p2 - p1;
    const double length = std::hypot(delta.x(), delta.y());
    if (length < 0.00001)
        return path;
    const QPointF u = delta / length;
    const QPointF n(-u.y(), u.x());
    const bool vertical = qFuzzyIsNull(delta.x());
    // A slanted segment is lengthened so that it overlaps its neighbours at the joints. From
    // (60,250) to (10,300) with half width 10, the box then cuts it to x 0 to 70 and y 240 to 310.
    const QPointF a = vertical ? p1 : p1 - u * half;
    const QPointF b = vertical ? p2 : p2 + u * half;
    QPolygonF polygon;
    polygon << a + n * half << b + n * half << b - n * half << a - n * half;
    path.addPolygon(polygon);
    path.closeSubpath();
    if (!vertical) {
        QPainterPath box;
        box.addRect(QRectF(p1, p2).normalized().adjusted(-half, -half, half, half));
        path = path.intersected(box);
    }
    return path;
}

// Grip lines across a handle, centred at y, in device pixels.
void drawGripLines(QPainter* painter, const QRectF& rect, double y, int lines, bool highlighted)
{
    const double v = 0.1 * rect.width();
    const QColor color = highlighted ? QColor(0, 0, 0) : QColor(128, 128, 128);
    for (int i = 0; i < lines; ++i) {
        const double ly = y + (i - (lines - 1) / 2.0) * 4.0 * v;
        painter->fillRect(QRectF(rect.left() + 3.0 * v, ly - v, rect.width() - 6.0 * v, 2.0 * v), color);
    }
}

} // namespace stavesizebaritem

StaveSizeBarItem::StaveSizeBarItem(ZoreduvViewImpl* key, QGraphicsItem* parent) : StaveSizeHandleItem(parent), m_key(key)
{
    setAcceptHoverEvents(true);
    setFlag(ItemIsMovable, true);
    setFlag(ItemClipsToShape, true);
    rebuild();
}

StaveSizeBarItem::~StaveSizeBarItem()
{
    // The owner must be alive here or m_owner already null, since this calls into it.
    if (m_owner)
        m_owner->itemDestroyed(this);
}

void StaveSizeBarItem::setScale(double scale)
{
    // An unchanged value returns early, here and in the setters below, which spares rebuilding the
    // path and repainting.
    if (scale == m_scale)
        return;
    m_scale = scale;
    rebuild();
    update();
}

void StaveSizeBarItem::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    rebuild();
    update();
}

void StaveSizeBarItem::setIndent(double indent)
{
    if (indent == m_indent)
        return;
    m_indent = indent;
    rebuild();
    update();
}

void StaveSizeBarItem::setBaseLength(int length)
{
    if (length == m_baseLength)
        return;
    m_baseLength = length;
    rebuild();
    update();
}

void StaveSizeBarItem::setMarker(int marker)
{
    if (marker == m_marker)
        return;
    m_marker = marker;
    rebuild();
    update();
}

void StaveSizeBarItem::setTop(int top)
{
    if (top == m_top)
        return;
    m_top = top;
    rebuild();
    update();
}

void StaveSizeBarItem::setBottom(int bottom)
{
    if (bottom == m_bottom)
        return;
    m_bottom = bottom;
    rebuild();
    update();
}

void StaveSizeBarItem::setChangesUpper(bool on)
{
    if (on == m_changesUpper)
        return;
    m_changesUpper = on;
    rebuild();
    update();
}

void StaveSizeBarItem::setInteractFlags(int flags)
{
    if (flags == m_interactFlags)
        return;
    m_interactFlags = flags;
    rebuild();
    update();
}

void StaveSizeBarItem::setRestrictionTip(const QString& tip)
{
    if (tip == m_restrictionTip)
        return;
    m_restrictionTip = tip;
    // The tip only enters the texts, so no repaint is requested.
    rebuild();
}

void StaveSizeBarItem::setMeasures(const Measures& m)
{
    // Takes over all measures with a single rebuild. A new measure must be added both to this
    // comparison and to the copies below, or a change to it alone would be lost.
    if (m.scale == m_scale && m.width == m_width && m.indent == m_indent && m.baseLength == m_baseLength
        && m.marker == m_marker && m.top == m_top && m.bottom == m_bottom && m.changesUpper == m_changesUpper)
        return;
    m_scale = m.scale;
    m_width = m.width;
    m_indent = m.indent;
    m_baseLength = m.baseLength;
    m_marker = m.marker;
    m_top = m.top;
    m_bottom = m.bottom;
    m_changesUpper = m.changesUpper;
    rebuild();
    update();
}

void StaveSizeBarItem::setVisualState(int state)
{
    m_visualState = state;
    // Outline and grip colours are chosen in paint(), so the geometry can stay.
    update();
}

void StaveSizeBarItem::rebuild()
{
    const double s = m_scale;
    const double w = m_width;
    const double g = m_indent;
    const double b = m_baseLength * s;
    // The base length spans 0 to b. Only positive distances extend it: top 200 at scale 1 puts
    // m_y0 at -200, while top -200 leaves it at 0.
    m_y0 = qMin(0.0, -m_top * s);
    m_y1 = qMax(b, b + m_bottom * s);
    m_a0 = 0.0;
    m_a1 = b;
    m_c0 = m_y0;
    m_c1 = m_y1;
    // m_c0 and m_c1 bound the part not covered by a negative distance. With base 1000 and top -200
    // it runs from 200 to 1000.
    if (m_top < 0)
        m_c0 = qMin(b, -m_top * s);
    if (m_bottom < 0)
        m_c1 = qMax(0.0, b + m_bottom * s);
    // Two large negative distances can cross: base 1000, top -700 and bottom -500 give 700 and
    // 500, so both become 600 and no straight middle remains.
    if (m_c0 > m_c1)
        m_c0 = m_c1 = (m_c0 + m_c1) / 2.0;
    m_d0 = m_c0;
    m_d1 = m_c1;
    // Leaves room for the bend: with m_c0 at 200 and indent 50 the straight part starts at 300,
    // but never beyond m_c1.
    if (m_y0 < m_c0)
        m_d0 = qMin(m_c1, m_c0 + 2.0 * g);
    if (m_y1 > m_c1)
        m_d1 = qMax(m_c0, m_c1 - 2.0 * g);
    m_x0 = 0.0;
    // A bent lower end sticks out to the left and a bent upper end to the right, each by the
    // indent.
    m_x1 = w;
    if (m_y1 > m_c1)
        m_x0 = -g;
    if (m_y0 < m_c0)
        m_x1 = w + g;
    m_rect = QRectF(QPointF(m_x0, m_y0), QPointF(m_x1, m_y1));

    const double f = w / 2.0;
    const double half = w / 2.0;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    auto add = [&](QPointF p, QPointF q) {
        const QPainterPath piece = stavesizebaritem::thickSegment(p, q, half);
        if (!piece.isEmpty())
            path = path.united(piece);
    };
    if (m_y0 < m_d0) {
        // The slant is as high as the indent if there is room. With m_d0 at 300 and indent 50 the
        // shifted piece runs from 0 to 250 and the slant from 250 to 300. Without room the shifted
        // piece has no length, and add() drops it.
        const double hTop = qMax(m_y0, m_d0 - g);
        add(QPointF(f + g, m_y0), QPointF(f + g, hTop));
        add(QPointF(f + g, hTop), QPointF(f, m_d0));
    }
    if (m_d0 < m_d1)
        add(QPointF(f, m_d0), QPointF(f, m_d1));
    if (m_d1 < m_y1) {
        const double j = qMin(m_y1, m_d1 + g);
        add(QPointF(f, m_d1), QPointF(f - g, j));
        add(QPointF(f - g, j), QPointF(f - g, m_y1));
    }
    QPainterPath clip;
    clip.addRect(m_rect);
    m_path = path.intersected(clip);

    QString status = QCoreApplication::translate("StaveSizeBarItem", "Zeilenabstand ziehen");
    if (!m_restrictionTip.isEmpty())
        status += QStringLiteral(" (") + m_restrictionTip + QStringLiteral(")");
    setStatusInfo(status, false);
    m_toolTip.clear();
    // Bit 2 turns the tooltip on, and bit 4 adds the dragging hint to it. Bit 4 alone still sets
    // the resize cursor below, but leaves the tooltip empty.
    if (m_interactFlags & 2) {
        m_toolTip = QCoreApplication::translate("StaveSizeBarItem",
                                                "Zeilenabstände (zusätzlich zum Mustersystem):\n - Oben = %1\n - Unten = %2")
                        .arg(m_top)
                        .arg(m_bottom);
        if (m_interactFlags & 4) {
            const QString how =
                m_changesUpper
                    ? QCoreApplication::translate("StaveSizeBarItem", "  (dabei Veränderung des oberen Abstands).")
                    : QCoreApplication::translate("StaveSizeBarItem",
                                                  "  (dabei gleichmäßige Aufteilung unterer Abstand der\n   "
                                                  "Vorgängerzeile und oberer Abstand der aktuellen Zeile).");
            m_toolTip += QCoreApplication::translate(
                             "StaveSizeBarItem",
                             "\nZiehen Sie, um die Zeile zu verschieben\n%1\nDie Standardabstände stellen Sie im "
                             "Mustersystem ein.")
                             .arg(how);
        }
        if (!m_restrictionTip.isEmpty())
            m_toolTip += QStringLiteral("\n") + m_restrictionTip;
    }
    if (m_interactFlags & 4)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
    prepareGeometryChange();
}

void StaveSizeBarItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QColor side(200, 200, 200);
    const QColor middle(240, 240, 240);
    const QColor outline = m_visualState != 0 ? QColor(0, 0, 0) : QColor(128, 128, 128);
    const double span = m_y1 - m_y0;
    // Maps y to the gradient's 0 to 1 range; a bar without height maps to 0 instead of dividing by
    // zero.
    auto p = [&](double y) { return span > 0.0 ? (y - m_y0) / span : 0.0; };
    QLinearGradient gradient(0.0, m_y0, 0.0, m_y1);
    double h = 0.0;
    if (m_y0 < m_a0) {
        gradient.setColorAt(0.001, side);
        h = p(m_a0);
        gradient.setColorAt(h, side);
    } else if (m_y0 < m_c0) {
        gradient.setColorAt(0.001, side);
        h = p(m_c0);
        gradient.setColorAt(h, side);
    }
    const double midTop = qMax(m_a0, m_c0);
    const double midBottom = qMin(m_a1, m_c1);
    if (midBottom > midTop) {
        // A stop 0.001 after the last one makes a sharp colour edge. With m_y0 at -200 and m_y1 at
        // 1000, the upper side colour ends at 0.167 and the middle starts just after it.
        gradient.setColorAt(qMin(1.0, h + 0.001), middle);
        h = p(midBottom);
        gradient.setColorAt(h, middle);
    }
    if (m_c1 < m_y1 || m_a1 < m_y1) {
        gradient.setColorAt(qMin(1.0, h + 0.001), side);
        gradient.setColorAt(1.0, side);
    }
    {
        PenGuard pen(painter, QPen(QBrush(outline), 0.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        BrushGuard brush(painter, QBrush(gradient));
        painter->drawPath(m_path);
    }
    // The grip, in device pixels, follows a part moved sideways.
    const QTransform t = painter->worldTransform();
    QRectF grip = t.mapRect(QRectF(QPointF(0.0, m_y0), QPointF(m_width, m_y1)));
    const double m = t.map(QPointF(0.0, m_marker * m_scale)).y();
    const double d0 = t.map(QPointF(0.0, m_d0)).y();
    const double d1 = t.map(QPointF(0.0, m_d1)).y();
    const double g = t.mapRect(QRectF(0.0, 0.0, m_indent, 1.0)).width();
    // The same limits as in the path: above m_d0 the bar lies one indent to the right, below m_d1
    // one to the left, and the grip must follow it.
    if (m < d0)
        grip.translate(g, 0.0);
    else if (m > d1)
        grip.translate(-g, 0.0);
    painter->save();
    // The grip is already mapped to device pixels, so the transform must not be applied again.
    painter->resetTransform();
    // A grip 10 pixels wide gets 2 lines, one of 20 gets the maximum of 3, and a very narrow one
    // still gets 1.
    const int lines = qBound(1, int(grip.width() / 4.0), 3);
    stavesizebaritem::drawGripLines(painter, grip, m, lines, m_visualState != 0);
    painter->restore();
}

void StaveSizeBarItem::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    // Hovering needs bit 1. The m_hovered test keeps a repeated enter from pushing the status info
    // twice.
    if (!(m_interactFlags & 1) || m_hovered)
        return;
    m_hovered = true;
    pushStatusInfo();
    if (m_visualState != 7) {
        m_visualState = 7;
        update();
    }
    emit si_hoverChanged(true);
}

void StaveSizeBarItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    // Tests m_hovered and not the flags, so the pushed status info is popped even if bit 1 was
    // cleared during the hover.
    if (!m_hovered)
        return;
    m_hovered = false;
    popStatusInfo();
    if (m_visualState != 0) {
        m_visualState = 0;
        update();
    }
    emit si_hoverChanged(false);
}
