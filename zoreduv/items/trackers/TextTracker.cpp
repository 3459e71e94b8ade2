/*
 * Tracks a text box whose width is dragged at either top corner while its height is asked from the
 * text object. Sideways positions are computed from the rectangle saved by beginDrag, so a width
 * held at the minimum follows the pointer again once it returns.
 */
#include "items/trackers/TextTracker.h"

#include "drawobj/CTextObj.h"

#include <QPainter>

TextTracker::TextTracker(DrawObj* obj)
    : TrackerItem(obj)
{
    syncFrom(obj);
}

void TextTracker::syncFrom(const DrawObj* obj)
{
    if (const auto* text = dynamic_cast<const CTextObj*>(obj))
        m_rect = text->TextBoxRect();
}

int TextTracker::textHeight(int width) const
{
    auto* text = dynamic_cast<CTextObj*>(drawObj());
    // Without a text object the present height stays.
    return text ? text->HeightForWidth(width) : m_rect.height();
}

QPainterPath TextTracker::outlinePath() const
{
    QPainterPath path;
    path.addRect(QRectF(m_rect.topLeft(), QSizeF(m_rect.width(), m_rect.height())));
    return path;
}

void TextTracker::paintOutline(QPainter* painter, int)
{
    painter->drawPath(outlinePath());
}

QPoint TextTracker::handlePos(int handle) const
{
    // QRect::right() is one less than left plus width, so the right edge is computed by hand here
    // and in setHandlePos.
    return QPoint(handle == 1 ? m_rect.left() : m_rect.left() + m_rect.width(), m_rect.top());
}

void TextTracker::setHandlePos(int handle, const QPoint& point)
{
    const QPoint d = point - pressPoint();
    int left = m_rect.left(), top = m_rect.top();
    int right = left + m_rect.width(), bottom = top + m_rect.height();
    const int startLeft = m_startRect.left(), startRight = m_startRect.left() + m_startRect.width();
    if (handle == 0) {
        const int height = bottom - top;
        left = startLeft + d.x();
        right = startRight + d.x();
        top = m_startRect.top() + d.y();
        bottom = top + height;
    } else if (handle == 1) {
        // The right edge stays put: at 1200 with a minimum of 500, left cannot pass 700.
        left = qMin(startLeft + d.x(), right - m_minWidth);
        bottom = top + textHeight(right - left);
    } else if (handle == 2) {
        right = qMax(startRight + d.x(), left + m_minWidth);
        bottom = top + textHeight(right - left);
    }
    m_rect = QRect(QPoint(left, top), QSize(right - left, bottom - top));
    setLastPoint(point);
}
