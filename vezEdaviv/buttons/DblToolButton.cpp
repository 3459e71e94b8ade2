/*
 * Accepts a double click and emits doubleClicked without calling the base handler, which would
 * press again.
 */
#include "buttons/DblToolButton.h"

#include <QMouseEvent>

namespace VezEdaviv {

DblToolButton::DblToolButton(QWidget* parent)
    : QToolButton(parent)
{
}

void DblToolButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    emit doubleClicked();
}

} // namespace VezEdaviv
