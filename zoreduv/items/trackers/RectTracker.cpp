/*
 * Stores a rectangle as top-left corner, width and a height-to-width ratio in 65536ths, so that
 * corner drags can resize it without changing its proportions. setFields turns four edges into
 * this form and rect() turns it back; edge drags go through both and thereby set a new ratio,
 * while a whole move shifts just the corner.
 */
#include "items/trackers/RectTracker.h"

#include "drawobj/DrawObj.h"

#include <QtGlobal>

namespace {

// a x b / c to the nearest integer with a 64-bit intermediate.
int mulDivNearest(qint64 a, qint64 b, qint64 c)
{
    if (c == 0)
        return 0;
    const qint64 n = a * b;
    // Half the divisor is added to the magnitude, so halves round away from zero: 7 / 2 gives 4
    // and -7 / 2 gives -4.
    const qint64 q = (n >= 0) == (c > 0) ? (qAbs(n) + qAbs(c) / 2) / qAbs(c) : -((qAbs(n) + qAbs(c) / 2) / qAbs(c));
    // Results beyond the int range are held at its ends instead of wrapping round.
    return int(qBound<qint64>(-2147483647, q, 2147483647));
}

} // namespace

RectTracker::RectTracker(DrawObj* obj)
    : TrackerItem(obj)
{
    syncFrom(obj);
}

void RectTracker::syncFrom(const DrawObj* obj)
{
    QRect r;
    obj->BoundingRect(r, nullptr);
    setFields(r.left(), r.top(), r.right(), r.bottom());
}

void RectTracker::setFields(int left, int top, int right, int bottom)
{
    m_topLeft = QPoint(left, top);
    const int width = right - left;
    const int height = bottom - top;
    // A zero width has no ratio, so a marker takes its place and m_width holds the height instead.
    // Code reading m_width must check the marker first.
    if (width == 0) {
        m_aspect = ZeroWidthAspect;
        m_width = height;
    } else {
        m_width = width;
        // A box 200 wide and 100 high gets the ratio 32768; rect() gets the height back as 200 *
        // 32768 / 65536 = 100.
        m_aspect = mulDivNearest(height, 65536, width);
    }
}

void RectTracker::rect(int& left, int& top, int& right, int& bottom) const
{
    left = m_topLeft.x();
    top = m_topLeft.y();
    if (m_aspect == ZeroWidthAspect) {
        right = left;
        bottom = top + m_width;
    } else {
        right = left + m_width;
        bottom = top + mulDivNearest(m_width, m_aspect, 65536);
    }
}

QRect RectTracker::rect() const
{
    int l, t, r, b;
    rect(l, t, r, b);
    return QRect(QPoint(l, t), QPoint(r, b));
}

QPointF RectTracker::anchorRelPos(int handle) const
{
    switch (handle) {
    case 1: return QPointF(1, 1);
    case 2: return QPointF(0.5, 1);
    case 3: return QPointF(0, 1);
    case 4: return QPointF(0, 0.5);
    case 5: return QPointF(0, 0);
    case 6: return QPointF(0.5, 0);
    case 7: return QPointF(1, 0);
    case 8: return QPointF(1, 0.5);
    default: return QPointF(0.5, 0.5);
    }
}

QPoint RectTracker::handlePos(int handle) const
{
    int l, t, r, b;
    rect(l, t, r, b);
    const int mx = (l + r) / 2, my = (t + b) / 2;
    // Handles run clockwise from the top left, so odd numbers are corners and even ones edge
    // middles.
    switch (handle) {
    case 1: return QPoint(l, t);
    case 2: return QPoint(mx, t);
    case 3: return QPoint(r, t);
    case 4: return QPoint(r, my);
    case 5: return QPoint(r, b);
    case 6: return QPoint(mx, b);
    case 7: return QPoint(l, b);
    case 8: return QPoint(l, my);
    default: return QPoint(0, 0);
    }
}

QPainterPath RectTracker::outlinePath() const
{
    int l, t, r, b;
    rect(l, t, r, b);
    QPainterPath path;
    path.addRect(QRectF(QPointF(l, t), QPointF(r, b)));
    return path;
}

void RectTracker::setHandlePos(int handle, const QPoint& p)
{
    const QPoint delta = p - lastPoint();
    int l, t, r, b;
    rect(l, t, r, b);
    if (handle == 0) {
        m_topLeft += delta;
    } else if (handle == 1 || handle == 3 || handle == 5 || handle == 7) {
        // The grab offset is taken off so that the corner does not jump to the pointer when a
        // square is gripped beside its middle.
        const QPoint proposed = p - grabOffset();
        const bool leftCorner = handle == 1 || handle == 7;
        const bool topCorner = handle == 1 || handle == 3;
        // The dragged corner stops at the opposite one, so the candidate width and height are not
        // negative.
        const int vx = leftCorner ? qMin(r, proposed.x()) : qMax(l, proposed.x());
        const int hy = topCorner ? qMin(b, proposed.y()) : qMax(t, proposed.y());
        const int candWidth = leftCorner ? r - vx : vx - l;
        const int candHeight = topCorner ? b - hy : hy - t;
        // A box without width changes only in height, and one with ratio 0 below only in width.
        if (m_aspect == ZeroWidthAspect) {
            if (topCorner)
                t = b - candHeight;
            else
                b = t + candHeight;
            setFields(l, t, r, b);
        } else if (m_aspect == 0) {
            if (leftCorner)
                l = r - candWidth;
            else
                r = l + candWidth;
            setFields(l, t, r, b);
        } else {
            int width, height;
            // Chooses the larger box that fits the ratio. With ratio 32768 a candidate of 300 by
            // 100 implies a height of 150 and becomes 300 by 150; 100 by 100 implies 50 and
            // becomes 200 by 100.
            const int implied = mulDivNearest(candWidth, m_aspect, 65536);
            if (candHeight < implied) {
                width = candWidth;
                height = implied;
            } else {
                width = mulDivNearest(candHeight, 65536, m_aspect);
                height = candHeight;
            }
            if (leftCorner)
                l = r - width;
            if (topCorner)
                t = b - height;
            // The ratio is left alone here: going through setFields would round it at each step
            // and lose it when the width reaches 0.
            m_topLeft = QPoint(l, t);
            m_width = width;
        }
    } else {
        switch (handle) {
        // Each edge stops at the opposite one, which can leave a size of zero but not a reversed
        // box.
        case 2: t = qMin(t + delta.y(), b); break;
        case 4: r = qMax(r + delta.x(), l); break;
        case 6: b = qMax(b + delta.y(), t); break;
        case 8: l = qMin(l + delta.x(), r); break;
        default: break;
        }
        setFields(l, t, r, b);
    }
    setLastPoint(p);
}
