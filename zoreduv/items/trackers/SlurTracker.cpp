/*
 * Keeps a slur as two end points plus, for each control point, an angle and a length ratio
 * measured against the chord. syncFrom converts the object's four points into that form,
 * setHandlePos edits it, and the outline, the bounds and the handle positions are rebuilt from it
 * through point(). The drawn curve therefore follows the fields at once, with no cached points to
 * refresh.
 */
#include "items/trackers/SlurTracker.h"

#include "drawobj/CSlurObj.h"
#include "items/TieSlurItem.h"
#include "utility/GuiToolFunctions.h"

#include <QGuiApplication>
#include <QPainter>

#include <cmath>

SlurTracker::SlurTracker(DrawObj* obj)
    : TrackerItem(obj)
{
    syncFrom(obj);
}

void SlurTracker::syncFrom(const DrawObj* obj)
{
    const auto* slur = dynamic_cast<const CSlurObj*>(obj);
    if (!slur)
        return;
    m_start = scaledPoint(obj, slur->points[0], false);
    const QPoint c1 = scaledPoint(obj, slur->points[1], false);
    const QPoint c2 = scaledPoint(obj, slur->points[2], true);
    m_end = scaledPoint(obj, slur->points[3], true);
    // The second control point is measured from the end back to the start, so a symmetric slur has
    // equal ratios and opposite angles.
    m_control1 = relativeOf(c1, m_start, m_end);
    m_control2 = relativeOf(c2, m_end, m_start);
}

SlurTracker::Relative SlurTracker::relativeOf(const QPoint& c, const QPoint& a, const QPoint& b)
{
    const QPointF ca = c - a;
    const QPointF ba = b - a;
    Relative r;
    // The difference may lie outside -pi to pi; that is harmless because pointOf passes it just to
    // cos and sin.
    r.angle = std::atan2(ca.y(), ca.x()) - std::atan2(ba.y(), ba.x());
    const double chord = std::hypot(ba.x(), ba.y());
    // Coinciding ends give no chord to divide by, so the ratio falls back to 1. With a (0, 0), b
    // (100, 0) and c (30, 40) the ratio is 50 / 100 = 0.5; after b moves to (200, 0), pointOf puts
    // c near (60, 80).
    r.ratio = chord < 0.01 ? 1.0 : std::hypot(ca.x(), ca.y()) / chord;
    return r;
}

QPoint SlurTracker::pointOf(const Relative& r, const QPoint& a, const QPoint& b)
{
    const QPointF ba = b - a;
    const double length = std::hypot(ba.x(), ba.y());
    const double t = std::atan2(ba.y(), ba.x());
    const double dx = length * r.ratio * std::cos(t + r.angle);
    const double dy = length * r.ratio * std::sin(t + r.angle);
    return a + QPoint(int(std::trunc(dx)), int(std::trunc(dy)));
}

QPoint SlurTracker::point(int i) const
{
    switch (i) {
    case 0:
        return m_start;
    case 1:
        return pointOf(m_control1, m_start, m_end);
    case 2:
        return pointOf(m_control2, m_end, m_start);
    default:
        return m_end;
    }
}

void SlurTracker::setHandlePos(int handle, const QPoint& p)
{
    // The ends move by the step since the last point, while the control points below take the
    // pointer's position itself.
    const QPoint delta = p - lastPoint();
    const bool alt = (QGuiApplication::keyboardModifiers() & Qt::AltModifier) != 0;
    switch (handle) {
    case 0:
        m_start += delta;
        m_end += delta;
        break;
    case 1:
        m_start += delta;
        if (alt)
            m_start.setY(m_end.y());
        break;
    case 4:
        m_end += delta;
        if (alt)
            m_end.setY(m_start.y());
        break;
    case 2:
        m_control1 = relativeOf(p, m_start, m_end);
        // Equal ratio and negated angle mirror the point: on a chord from (0, 0) to (100, 0), a
        // first control point at (30, 40) puts the second near (70, 40).
        if (alt)
            m_control2 = Relative{-m_control1.angle, m_control1.ratio};
        break;
    case 3:
        m_control2 = relativeOf(p, m_end, m_start);
        if (alt)
            m_control1 = Relative{-m_control2.angle, m_control2.ratio};
        break;
    default:
        break;
    }
    setLastPoint(p);
}

QPainterPath SlurTracker::outlinePath() const
{
    const TieSlurItem band(point(0), point(1), point(2), point(3), QColor(), 100, 100, false, 0.0, 0);
    return band.path();
}

void SlurTracker::paintOutline(QPainter* painter, int mode)
{
    const QPoint a = point(0), c1 = point(1), c2 = point(2), b = point(3);
    // While a handle is dragged (mode 1) the curve is left out and just the two control arms are
    // drawn.
    if (mode == 0 || mode == 2) {
        QPainterPath curve(a);
        curve.cubicTo(c1, c2, b);
        painter->drawPath(curve);
    }
    painter->drawLine(a, c1);
    painter->drawLine(b, c2);
}

QRectF SlurTracker::boundingRect() const
{
    QRectF r = shape().boundingRect();
    const QPoint c1 = point(1), c2 = point(2);
    // The arms reach out to the control points, which lie beyond the band's shape, so the bounds
    // must take them in.
    r |= QRectF(QPointF(qMin(c1.x(), c2.x()), qMin(c1.y(), c2.y())), QPointF(qMax(c1.x(), c2.x()), qMax(c1.y(), c2.y())));
    return r;
}

QString SlurTracker::statusHint() const
{
    const QString alt = VezEdaviv::modifierKeyName(Qt::AltModifier);
    switch (currentHandle()) {
    case 1:
    case 4:
        return tr("Objekt verformen. %1 = waagrechte Lage").arg(alt);
    case 2:
    case 3:
        return tr("Objekt verformen. %1 = symmetrische Form").arg(alt);
    default:
        return QString();
    }
}
