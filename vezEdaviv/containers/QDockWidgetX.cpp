#include "containers/QDockWidgetX.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace VezEdaviv {

QDockWidgetX::QDockWidgetX(QWidget* parent, Qt::WindowFlags flags)
    : QDockWidget(parent, flags)
{
}

void QDockWidgetX::setSizePolicyHPreferred()
{
    setContentPolicyH(QSizePolicy::Preferred);
}

void QDockWidgetX::setSizePolicyHMinimum()
{
    setContentPolicyH(QSizePolicy::Minimum);
}

void QDockWidgetX::setSizePolicyHFixed()
{
    setContentPolicyH(QSizePolicy::Fixed);
}

void QDockWidgetX::setSizePolicyHIgnored()
{
    setContentPolicyH(QSizePolicy::Ignored);
}

void QDockWidgetX::setContentPolicyH(QSizePolicy::Policy policy)
{
    QWidget* content = widget();
    if (!content)
        return;
    QSizePolicy sp = content->sizePolicy();
    sp.setHorizontalPolicy(policy);
    content->setSizePolicy(sp);
}

bool QDockWidgetX::event(QEvent* event)
{
    // A floating dock without allowed areas must not dock by a title double click.
    if (event->type() == QEvent::NonClientAreaMouseButtonDblClick && allowedAreas() == Qt::NoDockWidgetArea)
        return true;
    return QDockWidget::event(event);
}

void QDockWidgetX::keyPressEvent(QKeyEvent* event)
{
    // Keys that reach the dock itself stop here and never reach the main window.
    if (event->key() == Qt::Key_Escape)
        emit si_escPressed();
}

void QDockWidgetX::closeEvent(QCloseEvent* event)
{
    bool bDontClose = false;
    emit si_close(bDontClose);
    if (bDontClose) {
        event->ignore();
        return;
    }
    QDockWidget::closeEvent(event);
}

} // namespace VezEdaviv
