#pragma once

#include "zoreduv_global.h"

#include "view/AbstractPageAnimator.h"

#include <QLineF>

// A page turn drawn as the old page rolled up along a slanted fold line,
// with a shadow on the page underneath and a rolled-paper band along the
// fold (or a plain fold line when stepping through systems).
class ZOREDUV_EXPORT RollPageAnimator : public AbstractPageAnimator
{
public:
    // Direction x non-zero: a horizontal turn; else vertical by direction y.
    // A negative direction is a backward turn.
    RollPageAnimator(const QPixmap& oldPicture, const QPixmap& newPicture, int directionX, int directionY,
                     bool rollDrawing, bool focusMode);

    void paint(QPainter& painter, const QPointF& origin, double progress) override;
    double visualProgress(double progress) const override;
    bool isRolling() const override;
    double progressAt(const QPointF& point) const override;

    int directionX() const { return m_dirX; }
    int directionY() const { return m_dirY; }
    bool isHorizontal() const { return m_dirX != 0; }
    bool isBackward() const { return m_dirX < 0 || m_dirY < 0; }
    // The fold line for a progress (P1 on the top or left edge, P2 at the far end).
    QLineF foldLine(double progress) const;
    // The slant factor used for the fold.
    double slant() const;

private:
    // The unit normal of the fold pointing beyond it.
    QPointF beyondNormal(const QLineF& fold) const;

    int m_dirX;
    int m_dirY;
    bool m_rollDrawing;
    bool m_focusMode;
    double m_power = 2.0;
    double m_shadowWidth;
    double m_rollRadius;
};
