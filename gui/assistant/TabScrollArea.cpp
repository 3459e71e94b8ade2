/*
 * Asks for the page's full size hint plus the bar's width, without the upper bound QScrollArea
 * puts on its own hint; that one serves only when no page is set.
 */
#include "assistant/TabScrollArea.h"

#include <QScrollBar>

TabScrollArea::TabScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
}

TabScrollArea::~TabScrollArea() = default;

QSize TabScrollArea::sizeHint() const
{
    if (QWidget* page = widget()) {
        QSize size = page->sizeHint();
        size.rwidth() += verticalScrollBar()->sizeHint().width();
        return size;
    }
    return QScrollArea::sizeHint();
}
