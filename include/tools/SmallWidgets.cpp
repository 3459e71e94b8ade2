/*
 * Placeholder widgets for layouts, and a way to tie a parentless widget's lifetime to any QObject:
 * hostedWidget() hangs a WidgetHost under the owner, and the host deletes the widget.
 */
#include "tools/SmallWidgets.h"

SizeHintWidget::SizeHintWidget(int width, int height, QWidget* parent)
    : QWidget(parent)
    , m_sizeHint(width, height)
{
}

SpacerWidget::SpacerWidget(int width, int height, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(width, height);
}

WidgetHost::WidgetHost(QWidget* widget, QObject* owner)
    : QObject(owner)
    , m_widget(widget)
{
}

WidgetHost::~WidgetHost()
{
    // The widget may have been deleted by someone else already.
    delete m_widget.data();
}

QWidget* hostedWidget(QObject* owner)
{
    auto* widget = new QWidget;
    // Not leaked: the owner deletes the host as its child, so owner must not be null.
    new WidgetHost(widget, owner);
    return widget;
}
