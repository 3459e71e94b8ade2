/*
 * Keeps two opposite corners of an object and reshapes them through eight handles. A drag starts
 * with beginDrag, which stores the size that Shift later refers to; setHandlePos then either
 * computes a corner from the pointer's position or shifts the sides by the step since the last
 * point. The corners may change sides during a drag, so the outline is normalized when drawn.
 */
#include "items/trackers/RectEllipseTracker.h"

#include "drawobj/DrawObj.h"
#include "utility/GuiToolFunctions.h"

#include <QGuiApplication>

#include <cmath>

namespace {

int withSign(int value, int sign)
{
    return sign < 0 ? -value : value;
}

} // namespace

RectEllipseTracker::RectEllipseTracker(DrawObj* obj)
    : TrackerItem(obj)
{
    syncFrom(obj);
}

void RectEllipseTracker::syncFrom(const DrawObj* obj)
{
    m_p1 = scaledPoint(obj, obj->GetPos1(), false);
    m_p2 = scaledPoint(obj, obj->GetPos2(), true);
}

bool RectEllipseTracker::isSecondaryHandle(int handle) const
{
    return handle == 3 || handle == 4 || handle == 8;
}

QPointF RectEllipseTracker::anchorRelPos(int handle) const
{
    switch (handle) {
    case 1: return QPointF(1, 1);
    case 2: return QPointF(1, 0);
    case 3: return QPointF(0, 1);
    case 4: return QPointF(0, 0);
    case 5: return QPointF(0.5, 1);
    case 6: return QPointF(0.5, 0);
    case 7: return QPointF(1, 0.5);
    case 8: return QPointF(0, 0.5);
    default: return QPointF(0.5, 0.5);
    }
}

QPoint RectEllipseTracker::handlePos(int handle) const
{
    // Handles 1 and 2 are on the p1 side, 3 and 4 on the p2 side; the odd ones of these four share
    // y1. setHandlePos depends on the same numbering.
    const int x1 = m_p1.x(), y1 = m_p1.y(), x2 = m_p2.x(), y2 = m_p2.y();
    const int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    switch (handle) {
    case 1: return QPoint(x1, y1);
    case 2: return QPoint(x1, y2);
    case 3: return QPoint(x2, y1);
    case 4: return QPoint(x2, y2);
    case 5: return QPoint(mx, y1);
    case 6: return QPoint(mx, y2);
    case 7: return QPoint(x1, my);
    case 8: return QPoint(x2, my);
    default: return QPoint(0, 0);
    }
}

QPainterPath RectEllipseTracker::outlinePath() const
{
    QPainterPath path;
    path.addRect(QRectF(m_p1, m_p2).normalized());
    return path;
}

void RectEllipseTracker::beginDrag()
{
    // Signed, since p2 may lie left of or above p1.
    m_startWidth = m_p2.x() - m_p1.x();
    m_startHeight = m_p2.y() - m_p1.y();
}

void RectEllipseTracker::setHandlePos(int handle, const QPoint& p)
{
    const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
    const bool ctrl = (keys & Qt::ControlModifier) != 0;
    const bool shift = (keys & Qt::ShiftModifier) != 0;
    int x1 = m_p1.x(), y1 = m_p1.y(), x2 = m_p2.x(), y2 = m_p2.y();
    if (handle >= 1 && handle <= 4 && (ctrl || shift)) {
        const bool rightSide = handle == 3 || handle == 4;
        const bool topSide = handle == 1 || handle == 3;
        // Distances from the opposite corner, which stays fixed: positive on the handle's own
        // side, negative once the pointer has crossed over.
        const int d = rightSide ? p.x() - x1 : x2 - p.x();
        const int e = topSide ? y2 - p.y() : p.y() - y1;
        int w = 0, h = 0;
        if (ctrl) {
            // The side is the mean of both distances: 30 and 50 give a square of 40. The signs are
            // put back separately so that the square follows the pointer across the fixed corner.
            const int s = (qAbs(d) + qAbs(e)) / 2;
            w = withSign(s, d);
            h = withSign(s, e);
        } else if (m_startWidth != 0 && m_startHeight != 0) {
            const double W = m_startWidth, H = m_startHeight;
            // The mean of both scale factors: from a start of 100 by 50, distances of 150 and 50
            // give (1.0 + 1.5) / 2 = 1.25, hence 125 by 63. The check above keeps zero sizes out
            // of the divisions.
            const double o = (std::fabs(e / H) + std::fabs(d / W)) * 0.5;
            w = int(std::floor(W * o + 0.5));
            h = int(std::floor(H * o + 0.5));
            // A negative ratio means the pointer is on the other side than at the drag start, so
            // the start's sign is reversed.
            if (d / W < 0)
                w = -w;
            if (e / H < 0)
                h = -h;
        }
        if (rightSide)
            x2 = x1 + w;
        else
            x1 = x2 - w;
        if (topSide)
            y1 = y2 - h;
        else
            y2 = y1 + h;
    } else {
        const QPoint delta = p - lastPoint();
        const int dx = delta.x(), dy = delta.y();
        switch (handle) {
        case 0: x1 += dx; x2 += dx; y1 += dy; y2 += dy; break;
        case 1: x1 += dx; y1 += dy; break;
        case 2: x1 += dx; y2 += dy; break;
        case 3: x2 += dx; y1 += dy; break;
        case 4: x2 += dx; y2 += dy; break;
        case 5: y1 += dy; break;
        case 6: y2 += dy; break;
        case 7: x1 += dx; break;
        case 8: x2 += dx; break;
        default: break;
        }
    }
    m_p1 = QPoint(x1, y1);
    m_p2 = QPoint(x2, y2);
    // Updated after a modified corner drag too, so that releasing the key continues from the
    // current pointer position.
    setLastPoint(p);
}

QString RectEllipseTracker::statusHint() const
{
    if (!handleUsesCtrl())
        return QString();
    return tr("Objekt verformen. %1 = quadratisch, %2 = Beibehalt Seitenverhältnis")
        .arg(VezEdaviv::modifierKeyName(Qt::ControlModifier), VezEdaviv::modifierKeyName(Qt::ShiftModifier));
}
