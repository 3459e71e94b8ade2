/*
 * Hands each metric to the proxied style, except the text cursor width, which is fixed here.
 */
#include "interact/LineEditStyle.h"

LineEditStyle::LineEditStyle(QStyle* base)
    : QProxyStyle(base)
{
}

int LineEditStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == QStyle::PM_TextCursorWidth)
        return 40;
    return QProxyStyle::pixelMetric(metric, option, widget);
}
