/*
 * Runs a popup menu that follows the mouse and can close itself when the mouse leaves. Each move
 * sorts the position into inside, near or far: inside stops the close timer, near starts it, far
 * closes at once. Showing the menu resets the record of whether the mouse has been inside.
 */
#include "popup/TabbedMenu.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>

namespace VezEdaviv {

namespace {

QRect tabbedMenuAreaOf(QWidget* menu, QWidget* w)
{
    const QPoint topLeft = menu->mapFromGlobal(w->mapToGlobal(QPoint(0, 0)));
    // The area reaches 4 pixels past the widget on each side, in menu coordinates, which bridges
    // small gaps.
    return QRect(topLeft, w->size()).adjusted(-4, -4, 4, 4);
}

} // namespace

TabbedMenu::TabbedMenu(QWidget* parent)
    : QMenu(parent)
{
}

void TabbedMenu::onApplicationStateChanged(Qt::ApplicationState st)
{
    if (st != Qt::ApplicationActive)
        close();
}

void TabbedMenu::markInside()
{
    m_mouseWasInside = true;
    if (m_closeTimer)
        m_closeTimer->stop();
}

void TabbedMenu::mousePressEvent(QMouseEvent* event)
{
    if (auto* button = qobject_cast<QAbstractButton*>(m_anchorWidget.data())) {
        const QPoint topLeft = mapFromGlobal(button->mapToGlobal(QPoint(0, 0)));
        // Only the signal is sent here; the button's checked state is not changed.
        if (QRect(topLeft, button->size()).contains(event->pos()))
            emit button->toggled(false);
    }
    QMenu::mousePressEvent(event);
}

void TabbedMenu::mouseMoveEvent(QMouseEvent* event)
{
    if (m_leaveCloseMode == 0) {
        QMenu::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->pos();
    if (rect().contains(pos)) {
        markInside();
        QMenu::mouseMoveEvent(event);
        return;
    }
    QWidget* anchor = m_anchorWidget ? m_anchorWidget.data() : parentWidget();
    int marginX = 0;
    int marginY = 0;
    bool inside = false;
    if (anchor) {
        inside = tabbedMenuAreaOf(this, anchor).contains(pos);
        // The near zone scales with the anchor: one of 90 x 30 pixels gives 30 pixels at the left
        // and right and 10 above and below.
        marginX = anchor->width() / 3;
        marginY = anchor->height() / 3;
    } else {
        marginX = marginY = style()->pixelMetric(QStyle::PM_ButtonIconSize) / 2;
    }
    for (QWidget* w : qAsConst(m_keepOpenWidgets)) {
        if (w && tabbedMenuAreaOf(this, w).contains(pos))
            inside = true;
    }
    if (inside) {
        markInside();
    } else if (m_leaveCloseMode == 2 && !m_mouseWasInside) {
        // never inside yet: stays open
    } else if (rect().adjusted(-marginX, -marginY, marginX, marginY).contains(pos)) {
        if (!m_closeTimer) {
            m_closeTimer = new QTimer(this);
            m_closeTimer->setInterval(1000);
            m_closeTimer->setSingleShot(true);
            connect(m_closeTimer, &QTimer::timeout, this, &QWidget::close);
        }
        // A running timer is not restarted, so moving about in the near zone does not extend the
        // second.
        if (!m_closeTimer->isActive())
            m_closeTimer->start();
    } else {
        if (m_closeTimer)
            m_closeTimer->stop();
        close();
    }
    QMenu::mouseMoveEvent(event);
}

void TabbedMenu::showEvent(QShowEvent* event)
{
    m_mouseWasInside = false;
    QWidget::showEvent(event);
    // Needs the final height: a bottom edge of 500 and a height of 200 give y = 300. The second
    // move keeps the y set here.
    if (m_bottomEdgeY != 0)
        move(x(), m_bottomEdgeY - height());
    if (m_rightEdgeX != 0)
        move(m_rightEdgeX - width(), y());
}

bool TabbedMenu::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

} // namespace VezEdaviv
