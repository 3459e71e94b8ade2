#pragma once

#include "zoreduv_global.h"

#include <QBrush>
#include <QPixmap>
#include <QPointF>
#include <QRectF>

class QPainter;

// Draws one frame of a page turn from two pictures of the same area: the old
// one (progress 0) and the new one (progress 1).
class ZOREDUV_EXPORT AbstractPageAnimator
{
public:
    // Both pictures must have the same size and device pixel ratio and must
    // not be empty; anything else is a fatal consistency error.
    AbstractPageAnimator(const QPixmap& oldPicture, const QPixmap& newPicture);
    virtual ~AbstractPageAnimator();

    // Draws the frame for progress (limited to 0 ... 1) with its top-left corner at origin.
    virtual void paint(QPainter& painter, const QPointF& origin, double progress) = 0;
    // The progress as the eye sees it; the identity here.
    virtual double visualProgress(double progress) const;
    virtual bool isRolling() const;
    // The progress that brings the turn's edge to the point (animation pixels); 0 here.
    virtual double progressAt(const QPointF& point) const;

    // Side -1 none, 0 the old picture, 1 the new picture; the rectangle in animation pixels.
    void setHighlight(int side, const QRectF& rect, const QBrush& brush);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const QPixmap& oldPicture() const { return m_old; }
    const QPixmap& newPicture() const { return m_new; }

protected:
    QPixmap m_old;
    QPixmap m_new;
    int m_width = 0;
    int m_height = 0;
    int m_highlightSide = -1;
    QRectF m_highlightRect;
    QBrush m_highlightBrush = QBrush(Qt::black);
};
