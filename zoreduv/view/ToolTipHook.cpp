/*
 * Notes each tip in one process-wide record before passing the call on to QToolTip; the getters
 * read that record, not the tip window.
 */
#include "view/ToolTipHook.h"

#include <QToolTip>

namespace tooltiphook {

struct ShownTip
{
    QString text;
    QPoint pos;
    int count = 0;
};

ShownTip& shownTip()
{
    static ShownTip tip;
    return tip;
}

} // namespace tooltiphook

namespace ToolTipHook {

void showText(const QPoint& globalPos, const QString& text, QWidget* widget, const QRect& rect, int msecShowTime)
{
    tooltiphook::ShownTip& tip = tooltiphook::shownTip();
    tip.text = text;
    tip.pos = globalPos;
    // An empty text still overwrites the text and the position, but it shows nothing and so is not
    // counted.
    if (!text.isEmpty())
        ++tip.count;
    QToolTip::showText(globalPos, text, widget, rect, msecShowTime);
}

void hideText()
{
    tooltiphook::shownTip().text.clear();
    QToolTip::hideText();
}

QString lastText()
{
    return tooltiphook::shownTip().text;
}

QPoint lastPos()
{
    return tooltiphook::shownTip().pos;
}

int shownCount()
{
    return tooltiphook::shownTip().count;
}

} // namespace ToolTipHook
