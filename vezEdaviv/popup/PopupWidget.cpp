/*
 * Leaves a press on the popup's background without any effect.
 */
#include "popup/PopupWidget.h"

namespace VezEdaviv {

PopupWidget::PopupWidget(QWidget* parent)
    : QWidget(parent)
{
}

void PopupWidget::mousePressEvent(QMouseEvent*)
{
}

} // namespace VezEdaviv
