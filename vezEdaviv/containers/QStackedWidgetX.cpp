/*
 * With the option on, the stack reports the current page's size hints and takes over that page's
 * size policy at a page change; otherwise the base class decides.
 */
#include "containers/QStackedWidgetX.h"

namespace VezEdaviv {

QStackedWidgetX::QStackedWidgetX(QWidget* parent)
    : QStackedWidget(parent)
{
    connect(this, &QStackedWidget::currentChanged, this, &QStackedWidgetX::on_currentChanged);
}

QSize QStackedWidgetX::sizeHint() const
{
    if (m_bSizeFromCurrent && currentWidget())
        return currentWidget()->sizeHint();
    return QStackedWidget::sizeHint();
}

QSize QStackedWidgetX::minimumSizeHint() const
{
    if (m_bSizeFromCurrent && currentWidget())
        return currentWidget()->minimumSizeHint();
    return QStackedWidget::minimumSizeHint();
}

void QStackedWidgetX::on_currentChanged(int nIndex)
{
    // The index is -1 once the stack has no pages left.
    if (!m_bSizeFromCurrent || nIndex < 0)
        return;
    if (QWidget* page = widget(nIndex)) {
        setSizePolicy(page->sizePolicy());
        updateGeometry();
    }
}

} // namespace VezEdaviv
