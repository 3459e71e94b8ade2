/*
 * Turns a left press in a page area into a si_page signal while page signals are on, and leaves
 * every other press to QScrollBar.
 */
#include "view/QScrollBarEx.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

QScrollBarEx::QScrollBarEx(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent), m_pageSignals(false)
{
}

QScrollBarEx::~QScrollBarEx() = default;

void QScrollBarEx::mousePressEvent(QMouseEvent* event)
{
    if (m_pageSignals && event->button() == Qt::LeftButton) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QStyle::SubControl control =
            style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, event->pos(), this);
        if (control == QStyle::SC_ScrollBarSubPage) {
            // Returning here keeps QScrollBar from paging as well, so the receiver must do the
            // move.
            emit si_page(-1);
            return;
        }
        if (control == QStyle::SC_ScrollBarAddPage) {
            emit si_page(1);
            return;
        }
    }
    QScrollBar::mousePressEvent(event);
}
