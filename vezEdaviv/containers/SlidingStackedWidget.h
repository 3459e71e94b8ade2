/*
 * Declares the sliding page stack: the setters only store values that later slide requests read,
 * and the state fields describe one slide at a time.
 */
#pragma once

#include <QEasingCurve>
#include <QPoint>
#include <QStackedWidget>

class QParallelAnimationGroup;
class QPropertyAnimation;

namespace VezEdaviv {

// Stacked widget that changes pages with a sliding animation: the current
// page slides out while the new one slides in from the opposite side.
class SlidingStackedWidget : public QStackedWidget
{
    Q_OBJECT
    Q_PROPERTY(int speed READ speed WRITE setSpeed DESIGNABLE true STORED true)
    Q_PROPERTY(QEasingCurve::Type animation READ animation WRITE setAnimation DESIGNABLE true STORED true)
    Q_PROPERTY(bool verticalMode READ verticalMode WRITE setVerticalMode DESIGNABLE true STORED true)
    Q_PROPERTY(bool wrap READ wrap WRITE setWrap DESIGNABLE true STORED true)
public:
    // AUTOMATIC leaves the choice to slideInWidget, which compares the indices of the two pages.
    enum t_direction { LEFT_TO_RIGHT = 0, RIGHT_TO_LEFT = 1, TOP_TO_BOTTOM = 2, BOTTOM_TO_TOP = 3, AUTOMATIC = 4 };
    Q_ENUM(t_direction)

    explicit SlidingStackedWidget(QWidget* parent = nullptr);

    bool isSliding() const { return m_active; }

signals:
    // Also emitted when a slide has been turned back or is cut short by a request for a third
    // page.
    void animationFinished();

public slots:
    void setSpeed(int speed) { m_speed = speed; }
    int speed() const { return m_speed; }
    void setAnimation(QEasingCurve::Type animationtype) { m_animationType = animationtype; }
    QEasingCurve::Type animation() const { return m_animationType; }
    void setVerticalMode(bool vertical = true) { m_vertical = vertical; }
    bool verticalMode() const { return m_vertical; }
    // Only slideInNext and slideInPrev obey this; slideInIdx wraps an index that is out of range
    // either way.
    void setWrap(bool wrap) { m_wrap = wrap; }
    bool wrap() const { return m_wrap; }
    void slideInNext();
    void slideInPrev();
    void slideInIdx(int idx);
    void slideInIdx(int idx, VezEdaviv::SlidingStackedWidget::t_direction direction);

protected slots:
    void animationDoneSlot();

protected:
    void slideInWidget(QWidget* target, t_direction direction);

private:
    int m_speed = 500;
    QEasingCurve::Type m_animationType = QEasingCurve::InOutCubic;
    bool m_vertical = false;
    // The page being left and the page being entered; they change places when a slide is turned
    // round.
    int m_now = 0;
    int m_next = 0;
    bool m_wrap = false;
    // Where the outgoing page stood when the slide started; animationDoneSlot puts the hidden page
    // there.
    QPoint m_pNow;
    bool m_active = false;
    // Both animations belong to m_animGroup, which deletes them.
    QPropertyAnimation* m_animNow;
    QPropertyAnimation* m_animNext;
    QParallelAnimationGroup* m_animGroup;
};

} // namespace VezEdaviv
