/*
 * Has the widget's current style draw its generic widget primitive, with state, palette and
 * rectangle taken from the widget.
 */
#include "assistant/PaintStyledBackground.h"

#include <QPainter>
#include <QStyleOption>
#include <QWidget>

void paintStyledBackground(QWidget* widget, QPaintEvent* event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(widget);
    QPainter painter(widget);
    widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
}
