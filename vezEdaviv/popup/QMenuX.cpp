/*
 * Hosts popup content in a menu that fits itself to the screen and manages keyboard focus. On
 * show, the geometry is settled first and the focus given out afterwards. Return goes to default
 * buttons instead of to menu entries.
 */
#include "popup/QMenuX.h"

#include "popup/WidgetMenu.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace VezEdaviv {

QMenuX::QMenuX(QWidget* parent)
    : QMenu(parent)
{
}

void QMenuX::adaptGeometry()
{
    // Freezes only when updates are on, so a caller's own freeze is not lifted at the end.
    const bool freeze = isVisible() && updatesEnabled();
    if (freeze)
        setUpdatesEnabled(false);
    QCoreApplication::processEvents();
    resize(1, 1);
    adjustSize();
    move(fitPosOnScreen(pos(), frameGeometry().size(), this));
    if (freeze)
        setUpdatesEnabled(true);
}

void QMenuX::suppressAdaptGeomOnEachVis()
{
    m_bAdaptOnEachShow = false;
}

void QMenuX::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The mask drops the keypad flag, so Enter on the number pad counts as unmodified.
        const Qt::KeyboardModifiers mods =
            event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (mods == Qt::NoModifier) {
            const QList<QPushButton*> buttons = findChildren<QPushButton*>();
            for (QPushButton* b : buttons) {
                if (b->isVisible() && b->isEnabled() && b->isDefault())
                    b->click();
            }
            // The key is consumed even if no default button was found.
            return;
        }
    } else if (key == Qt::Key_Alt) {
        return;
    }
    QMenu::keyPressEvent(event);
}

void QMenuX::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Both flags start as true, and suppressing clears only one, so the first show still fits the
    // menu.
    if (m_bAdaptOnEachShow || m_bAdaptOnNextShow)
        adaptGeometry();
    m_bAdaptOnNextShow = false;

    QWidget* fw = focusWidget();
    if (fw && isFocusable(fw)) {
        fw->setFocus(Qt::OtherFocusReason);
    } else if (QWidget* first = nextFocusWidget(this, this)) {
        first->setFocus(Qt::OtherFocusReason);
    }
}

bool QMenuX::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

} // namespace VezEdaviv
