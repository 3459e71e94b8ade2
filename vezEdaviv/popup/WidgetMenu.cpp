/*
 * Collects helpers for popup menus: wrapping a widget in a menu, opening a tool button's menu,
 * walking the focus chain and keeping a rectangle on the screen. Both chain walks share one skip
 * test, so they agree on which widgets can be reached.
 */
#include "popup/WidgetMenu.h"

#include "popup/QMenuX.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>

namespace {

bool widgetMenuSkipped(QWidget* w, QWidget* container)
{
    // A widget with a focus proxy is passed over because focus given to it would land on the
    // proxy.
    if (w->focusProxy() || !w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus)
        return true;
    // The container itself does not count as lying inside; without a container there is no such
    // limit.
    return container && (w == container || !container->isAncestorOf(w));
}

} // namespace

namespace VezEdaviv {

QWidget* createWidgetMenu(QWidget* content, QWidget* parent)
{
    auto* menu = new QMenuX(parent);
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(content);
    menu->addAction(action);
    return menu;
}

void showActionMenu(QAction* action)
{
    QToolBar* bar = nullptr;
    const QList<QWidget*> widgets = action->associatedWidgets();
    for (QWidget* w : widgets) {
        if ((bar = qobject_cast<QToolBar*>(w)))
            break;
    }
    if (!bar)
        return;
    // Goes on to the outermost parent, so nested tab widgets are all switched before the button's
    // menu opens.
    for (QWidget* p = bar->parentWidget(); p; p = p->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
            for (int i = 0; i < tabs->count(); ++i) {
                QWidget* page = tabs->widget(i);
                if (page == bar || page->isAncestorOf(bar)) {
                    tabs->setCurrentWidget(page);
                    break;
                }
            }
        }
    }
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
        button->showMenu();
}

bool isFocusable(QWidget* w)
{
    return w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

QWidget* nextFocusWidget(QWidget* start, QWidget* container)
{
    // The chain is a ring, so meeting start again ends the search; start itself is not returned.
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (!widgetMenuSkipped(w, container))
            return w;
    }
    return nullptr;
}

QWidget* previousFocusWidget(QWidget* start, QWidget* container)
{
    for (QWidget* w = start->previousInFocusChain(); w && w != start; w = w->previousInFocusChain()) {
        if (!widgetMenuSkipped(w, container))
            return w;
    }
    return nullptr;
}

QPoint fitPosOnScreen(QPoint pos, QSize size, QWidget* w)
{
    QScreen* screen = w ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return pos;
    const QRect r = screen->availableGeometry();
    // With a screen from 0 to 1920, a 300 wide popup at x = 1800 moves to 1620. One 2000 wide gets
    // -80, since the right limit is applied last.
    pos.setX(std::min(std::max(pos.x(), r.left()), r.left() + r.width() - size.width()));
    pos.setY(std::min(std::max(pos.y(), r.top()), r.top() + r.height() - size.height()));
    return pos;
}

} // namespace VezEdaviv
