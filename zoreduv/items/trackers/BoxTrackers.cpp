/*
 * Keeps a copy of an object's rectangle and lets a drag shift that copy as a whole. Each
 * constructor calls its class's own syncFrom to fill the copy; box() then supplies the outline and
 * moveBy() applies the drag.
 */
#include "items/trackers/BoxTrackers.h"

#include "drawobj/CGuitarObj.h"
#include "drawobj/CSimpleTextObj.h"

#include <QPainter>

#include <cmath>

// ---- BoxTracker

QPainterPath BoxTracker::outlinePath() const
{
    QPainterPath path;
    path.addRect(QRectF(box()));
    return path;
}

void BoxTracker::paintOutline(QPainter* painter, int mode)
{
    // Other modes draw nothing here.
    if (mode == 2)
        painter->drawPath(outlinePath());
}

void BoxTracker::setHandlePos(int, const QPoint& point)
{
    // The step is taken from the last point, which must then be advanced, or the next call would
    // add the same distance again.
    moveBy(point - lastPoint());
    setLastPoint(point);
}

// ---- GroupTracker

GroupTracker::GroupTracker(DrawObj* obj)
    : BoxTracker(obj)
{
    syncFrom(obj);
}

void GroupTracker::syncFrom(const DrawObj* obj)
{
    obj->BoundingRect(m_rect, nullptr);
}

// ---- GuitarTracker

GuitarTracker::GuitarTracker(DrawObj* obj)
    : BoxTracker(obj)
{
    syncFrom(obj);
}

void GuitarTracker::syncFrom(const DrawObj* obj)
{
    // An object of another class leaves the fields as they were.
    if (const auto* grid = dynamic_cast<const CGuitarObj*>(obj)) {
        m_pos = grid->GridOrigin();
        m_size = grid->GridSize();
    }
}

// ---- SimpleTextTracker

SimpleTextTracker::SimpleTextTracker(DrawObj* obj)
    : BoxTracker(obj)
{
    syncFrom(obj);
}

void SimpleTextTracker::syncFrom(const DrawObj* obj)
{
    if (const auto* text = dynamic_cast<const CSimpleTextObj*>(obj)) {
        m_ref = text->ScaledRefPoint();
        m_textRect = text->TextExtent(1);
        m_centred = text->align == CSimpleTextObj::AlignCenter;
    }
}

void SimpleTextTracker::paintOutline(QPainter* painter, int mode)
{
    BoxTracker::paintOutline(painter, mode);
    if (!m_centred)
        return;
    const QRect r = box();
    // QRect::right() is one less than left plus width, so the edges are computed from the size.
    const int left = r.left(), right = r.left() + r.width(), top = r.top(), bottom = r.top() + r.height();
    const int c = (left + right) / 2;
    // Each tick is a fifth of the height: 10 for a box 50 high.
    const int t = int(std::lround((bottom - top) / 5.0));
    painter->drawLine(QPoint(c, top), QPoint(c, top + t));
    painter->drawLine(QPoint(c, bottom), QPoint(c, bottom - t));
}
