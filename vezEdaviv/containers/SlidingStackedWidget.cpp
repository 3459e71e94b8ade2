/*
 * Slides pages in by moving two widgets in parallel: a request becomes an index and a direction,
 * then slideInWidget places the target outside the frame and starts both animations. The stack's
 * own index stays on the old page until animationDoneSlot runs, so m_now and m_next, not
 * currentIndex(), describe a running slide. Asking for the page being left turns the slide round.
 */
#include "containers/SlidingStackedWidget.h"

#include <QDebug>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace VezEdaviv {

SlidingStackedWidget::SlidingStackedWidget(QWidget* parent)
    : QStackedWidget(parent)
    , m_animNow(new QPropertyAnimation())
    , m_animNext(new QPropertyAnimation())
    , m_animGroup(new QParallelAnimationGroup(this))
{
    if (!parent)
        qDebug() << "ATTENTION: untested mainwindow case !";
    m_animNow->setPropertyName("pos");
    m_animNext->setPropertyName("pos");
    m_animGroup->addAnimation(m_animNow);
    m_animGroup->addAnimation(m_animNext);
    connect(m_animGroup, &QParallelAnimationGroup::finished, this, &SlidingStackedWidget::animationDoneSlot);
}

void SlidingStackedWidget::slideInNext()
{
    if (m_wrap || currentIndex() < count() - 1)
        slideInIdx(currentIndex() + 1);
}

void SlidingStackedWidget::slideInPrev()
{
    if (m_wrap || currentIndex() > 0)
        slideInIdx(currentIndex() - 1);
}

void SlidingStackedWidget::slideInIdx(int idx)
{
    slideInIdx(idx, AUTOMATIC);
}

void SlidingStackedWidget::slideInIdx(int idx, t_direction direction)
{
    const int n = count();
    if (n <= 0) // nothing to slide to (and no modulo by zero)
        return;
    if (idx > n - 1) {
        // The direction is set here because AUTOMATIC compares indices: from page 2 of 0..2 on to
        // index 3, which becomes 0, it would slide backwards.
        direction = m_vertical ? TOP_TO_BOTTOM : RIGHT_TO_LEFT;
        idx = idx % n;
    } else if (idx < 0) {
        direction = m_vertical ? BOTTOM_TO_TOP : LEFT_TO_RIGHT;
        // In C++ % keeps the sign, so n is added: for n = 3, -1 gives -1, then 2.
        idx = ((idx % n) + n) % n;
    }
    slideInWidget(widget(idx), direction);
}

void SlidingStackedWidget::slideInWidget(QWidget* target, t_direction direction)
{
    int now = currentIndex();
    const int next = indexOf(target);
    if (m_active) {
        if (next == m_next)
            return;
        if (next == m_now) {
            // Turning the running group round lets both pages travel back from where they are; the
            // swap makes animationDoneSlot end on the page returned to.
            m_animGroup->setDirection(m_animGroup->direction() == QAbstractAnimation::Forward
                                          ? QAbstractAnimation::Backward
                                          : QAbstractAnimation::Forward);
            std::swap(m_now, m_next);
            return;
        }
        // A third page: finish the running slide at once.
        m_animGroup->stop();
        if (QWidget* w = widget(m_now))
            w->move(m_animNow->endValue().toPoint());
        if (QWidget* w = widget(m_next))
            w->move(m_animNext->endValue().toPoint());
        animationDoneSlot();
        m_active = true;
    } else {
        if (next == now)
            return;
        m_active = true;
    }

    if (direction == AUTOMATIC) {
        if (now < next)
            direction = m_vertical ? TOP_TO_BOTTOM : RIGHT_TO_LEFT;
        else
            direction = m_vertical ? BOTTOM_TO_TOP : LEFT_TO_RIGHT;
    }

    const int w = frameRect().width();
    const int h = frameRect().height();
    // With w = 400 and RIGHT_TO_LEFT, dx is -400: the target starts at x = 400 and moves to 0,
    // while a current page at 0 moves to -400.
    int dx = 0;
    int dy = 0;
    switch (direction) {
    case LEFT_TO_RIGHT:
        dx = w;
        break;
    case RIGHT_TO_LEFT:
        dx = -w;
        break;
    case TOP_TO_BOTTOM:
        dy = h;
        break;
    default:
        dy = -h;
        break;
    }

    QWidget* current = widget(now);
    target->setGeometry(0, 0, w, h);
    const QPoint pNext = target->pos();
    m_pNow = current->pos();
    target->move(pNext.x() - dx, pNext.y() - dy);
    // Shown by hand, since the stack's index has not changed yet and both pages must be visible
    // during the slide.
    target->show();
    target->raise();

    m_animNow->setTargetObject(current);
    m_animNow->setDuration(m_speed);
    m_animNow->setEasingCurve(m_animationType);
    m_animNow->setStartValue(m_pNow);
    m_animNow->setEndValue(QPoint(m_pNow.x() + dx, m_pNow.y() + dy));

    m_animNext->setTargetObject(target);
    m_animNext->setDuration(m_speed);
    m_animNext->setEasingCurve(m_animationType);
    m_animNext->setStartValue(QPoint(pNext.x() - dx, pNext.y() - dy));
    m_animNext->setEndValue(pNext);

    m_next = next;
    m_now = now;
    m_active = true;
    m_animGroup->setDirection(QAbstractAnimation::Forward);
    m_animGroup->start();
}

void SlidingStackedWidget::animationDoneSlot()
{
    setCurrentIndex(m_next);
    // After a turned slide the index is already m_next, so setCurrentIndex changes nothing and the
    // other page must be hidden here. The move undoes the slide's offset.
    if (QWidget* w = widget(m_now)) {
        w->hide();
        w->move(m_pNow);
    }
    m_active = false;
    emit animationFinished();
}

} // namespace VezEdaviv
