/*
 * Checks and keeps the two pictures of a page turn and supplies neutral defaults for the queries
 * that a derived animator may override.
 */
#include "view/AbstractPageAnimator.h"

#include "base/ZoreduvTools.h"

#include <cmath>

AbstractPageAnimator::AbstractPageAnimator(const QPixmap& oldPicture, const QPixmap& newPicture)
{
    if (oldPicture.devicePixelRatio() != newPicture.devicePixelRatio())
        Zoreduv_Tools_ERR("AbstractPageAnimator::AbstractPageAnimator - Pixmap device pixel ratio is different");
    if (oldPicture.size() != newPicture.size())
        Zoreduv_Tools_ERR("AbstractPageAnimator::AbstractPageAnimator - Pixmap size is different");
    // The ratio is rounded to a whole number of at least 1. At ratio 2 a picture of 800 by 600
    // device pixels gives 400 by 300; a side of fewer than 2 pixels would give 0 and is rejected
    // next.
    const int ratio = qMax(1, int(std::lround(oldPicture.devicePixelRatio())));
    if (oldPicture.width() < ratio || oldPicture.height() < ratio)
        Zoreduv_Tools_ERR("AbstractPageAnimator::AbstractPageAnimator - Pixmap size is 0");
    m_old = oldPicture;
    m_new = newPicture;
    m_width = oldPicture.width() / ratio;
    m_height = oldPicture.height() / ratio;
}

AbstractPageAnimator::~AbstractPageAnimator() = default;

double AbstractPageAnimator::visualProgress(double progress) const
{
    return progress;
}

bool AbstractPageAnimator::isRolling() const
{
    return false;
}

double AbstractPageAnimator::progressAt(const QPointF&) const
{
    return 0.0;
}

void AbstractPageAnimator::setHighlight(int side, const QRectF& rect, const QBrush& brush)
{
    // Only stores the values; no repaint is started here.
    m_highlightSide = side;
    m_highlightRect = rect;
    m_highlightBrush = brush;
}
