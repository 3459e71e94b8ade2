/*
 * Gives a push button a music symbol as its face and its menu larger icons, through two shared
 * proxy styles. The button's constructor creates the menu and sets both styles. Choosing an entry
 * runs menuclicked, which stores the action's code, requests a repaint and emits the signal; the
 * repaint reaches drawControl, which reads the code back from the button. The width that
 * sizeFromContents adds is the room drawControl needs for the symbol, so the two must change
 * together.
 */
#include "symbols/SymbolStyles.h"

#include "symbols/SymbolPainter.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionButton>

namespace VezEdaviv {

SymbolButtonStyle::SymbolButtonStyle()
    : QProxyStyle(static_cast<QStyle*>(nullptr))
{
}

SymbolButtonStyle* SymbolButtonStyle::instance()
{
    // The QPointer turns null when the application object deletes the style, so a later
    // application object gets a new one.
    static QPointer<SymbolButtonStyle> shared;
    return sharedApplicationStyle(shared);
}

QSize SymbolButtonStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                          const QWidget* widget) const
{
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    // Adds a square for the symbol: 80 x 24 becomes 104 x 24.
    if (type == CT_PushButton)
        s.rwidth() += s.height();
    return s;
}

void SymbolButtonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    const auto* symbolButton = qobject_cast<const QDropdownSymbolButton*>(widget);
    if (element != CE_PushButtonLabel || !button || button->type != QStyleOption::SO_Button || button->version <= 0
        || !symbolButton) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The box is one pixel taller than the contents at both top and bottom.
    const int h = option->rect.height() + 2;
    QRect r = option->rect.adjusted(0, 0, -h, 0);
    painter->save();
    painter->setPen(option->palette.color(QPalette::ButtonText));
    // drawSymbol sets no pen, so symbol and label both use the button text colour set above.
    drawSymbol(painter, r, h, h, uint(symbolButton->symbol()), button->text, nullptr, h);
    painter->restore();
}

symbolMenuProxyStyle::symbolMenuProxyStyle()
    : QProxyStyle(static_cast<QStyle*>(nullptr))
{
}

symbolMenuProxyStyle* symbolMenuProxyStyle::instance()
{
    static QPointer<symbolMenuProxyStyle> shared;
    return sharedApplicationStyle(shared);
}

int symbolMenuProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    if (metric != PM_SmallIconSize)
        return base;
    // The largest of the three wins: a base of 16 with a font height of 18 gives 36.
    int r = 2 * base;
    if (option)
        r = std::max(r, 2 * option->fontMetrics.height());
    if (widget)
        r = std::max(r, 2 * QFontMetrics(widget->font()).height());
    return r;
}

QDropdownSymbolButton::QDropdownSymbolButton(QWidget* parent)
    : QPushButton(parent)
{
    auto* menu = new QMenu(this);
    // Null without an application object. setStyle takes no ownership, so many buttons can share
    // one style.
    if (symbolMenuProxyStyle* s = symbolMenuProxyStyle::instance())
        menu->setStyle(s);
    setMenu(menu);
    if (SymbolButtonStyle* s = SymbolButtonStyle::instance())
        setStyle(s);
}

QAction* QDropdownSymbolButton::addSymbol(uint code, const QString& text, const QIcon& icon)
{
    QAction* a = menu()->addAction(icon, text);
    a->setData(code);
    connect(a, &QAction::triggered, this, &QDropdownSymbolButton::menuclicked);
    return a;
}

void QDropdownSymbolButton::setSymbol(wchar_t code)
{
    if (m_symbol == code)
        return;
    m_symbol = code;
    update();
}

void QDropdownSymbolButton::menuclicked()
{
    // sender() is null when the slot is called directly, and then nothing changes.
    auto* a = qobject_cast<QAction*>(sender());
    if (!a)
        return;
    m_symbol = wchar_t(a->data().toUInt());
    update();
    // Emitted even when the current symbol is chosen again, unlike setSymbol, which never emits.
    emit symbolChanged(m_symbol);
}

} // namespace VezEdaviv
