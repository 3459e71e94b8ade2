#include "items/trackers/BoxTrackers.h"

#include "drawobj/CGuitarObj.h"
#include "drawobj/CSimpleTextObj.h"

#include <QPainter>

#include <cmath>

// ---- GroupTracker

GroupTracker::GroupTracker(DrawObj* obj)
    : TrackerItem(obj)
{
    syncFrom(obj);
}

void GroupTracker::syncFrom(const DrawObj* obj)
{
    obj->BoundingRect(m_rect, nullptr);
}

QPainterPath GroupTracker::outlinePath() const
{
    QPainterPath path;
    path.addRect(QRectF(m_rect));
    return path;
}

void GroupTracker::paintOutline(QPainter* painter, int mode)
{
    if (mode == 2)
        painter->drawPath(outlinePath());
}

void GroupTracker::setHandlePos(int, const QPoint& point)
{
    m_rect.translate(point - lastPoint());
    setLastPoint(point);
}

// ---- GuitarTracker

GuitarTracker::GuitarTracker(DrawObj* obj)
    : TrackerItem(obj)
{
    syncFrom(obj);
}

void GuitarTracker::syncFrom(const DrawObj* obj)
{
    if (const auto* grid = dynamic_cast<const CGuitarObj*>(obj)) {
        m_pos = grid->GridOrigin();
        m_size = grid->GridSize();
    }
}

QPainterPath GuitarTracker::outlinePath() const
{
    QPainterPath path;
    path.addRect(QRectF(QRect(m_pos, m_size)));
    return path;
}

void GuitarTracker::paintOutline(QPainter* painter, int mode)
{
    if (mode == 2)
        painter->drawPath(outlinePath());
}

void GuitarTracker::setHandlePos(int, const QPoint& point)
{
    m_pos += point - lastPoint();
    setLastPoint(point);
}

// ---- SimpleTextTracker

SimpleTextTracker::SimpleTextTracker(DrawObj* obj)
    : TrackerItem(obj)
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

QPainterPath SimpleTextTracker::outlinePath() const
{
    QPainterPath path;
    path.addRect(QRectF(m_textRect.translated(m_ref)));
    return path;
}

void SimpleTextTracker::paintOutline(QPainter* painter, int mode)
{
    if (mode == 2)
        painter->drawPath(outlinePath());
    if (!m_centred)
        return;
    const QRect r = m_textRect.translated(m_ref);
    const int left = r.left(), right = r.left() + r.width(), top = r.top(), bottom = r.top() + r.height();
    const int c = (left + right) / 2;
    const int t = int(std::lround((bottom - top) / 5.0));
    painter->drawLine(QPoint(c, top), QPoint(c, top + t));
    painter->drawLine(QPoint(c, bottom), QPoint(c, bottom - t));
}

void SimpleTextTracker::setHandlePos(int, const QPoint& point)
{
    m_ref += point - lastPoint();
    setLastPoint(point);
}
