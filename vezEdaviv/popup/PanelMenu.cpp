/*
 * Shows a panel of widgets as an entry of a popup menu and lets a choice inside it act like a
 * chosen menu entry. The panel is the default widget of a widget action; a slot of that action
 * stores the picked value as its data and then calls trigger(), which sends a Return key to the
 * outermost menu. The data therefore has to be set before trigger(). ButtonPanelMenu fills the
 * panel with toolbar rows and passes on the clicked button as the value.
 */
#include "popup/PanelMenu.h"

#include "popup/TabbedMenu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QListWidget>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace VezEdaviv {

// ----- myActPanel

myActPanel::myActPanel(QWidget* parent)
    : QWidget(parent)
{
}

// An ignored mouse event would travel on to the parent widget. Accepting it keeps a click between
// the controls from reaching the menu.
void myActPanel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void myActPanel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

// Return and Enter lead through onReturnKey() to myWidgetAction::trigger(); the data is then
// whatever was set last.
void myActPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit onReturnKey();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::HelpContents)) {
        emit onHelp();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void myActPanel::showEvent(QShowEvent* event)
{
    // Comes before the focus work, so a directly connected slot can still set the focus widget and
    // the list items that are read below.
    emit onPopup();
    QWidget::showEvent(event);
    if (!m_focusWidget) {
        // the panel's next child in the focus chain that takes Tab focus
        QWidget* w = nextInFocusChain();
        // The focus chain is a ring, so coming back to the panel ends the search. isVisibleTo()
        // asks about visibility relative to the panel and leaves out children that were hidden
        // explicitly.
        while (w && w != this && !(isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this)))
            w = w->nextInFocusChain();
        if (w && w != this)
            w->setFocus(Qt::TabFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
        return;
    }
    setFocusProxy(m_focusWidget);
    m_focusWidget->setFocus(Qt::TabFocusReason);
    if (auto* bar = qobject_cast<QToolBar*>(m_focusWidget.data())) {
        // Only a toolbar without a proxy needs this; ButtonPanelMenu::addWidget() sets one with
        // the first widget of a row.
        if (!bar->focusProxy()) {
            if (auto* first = bar->findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
                bar->setFocusProxy(first);
        }
    } else if (auto* list = qobject_cast<QListWidget*>(m_focusWidget.data())) {
        // Centring goes first: the later scroll to the current item moves the list only if that
        // item is out of view.
        if (m_centredItem)
            list->scrollToItem(m_centredItem, QAbstractItemView::PositionAtCenter);
        if (m_currentItem) {
            list->setCurrentItem(m_currentItem);
            list->scrollToItem(m_currentItem);
        } else if (m_centredItem) {
            // NoUpdate gives the keyboard a starting point without selecting the item.
            list->setCurrentItem(m_centredItem, QItemSelectionModel::NoUpdate);
        }
    }
}

// ----- myWidgetAction

myWidgetAction::myWidgetAction(QWidget* parent)
    : QWidgetAction(parent)
    , m_panel(new myActPanel(parent))
{
    // Passes ownership of the panel to the action.
    setDefaultWidget(m_panel);
    if (parent)
        parent->setFocusProxy(m_panel);
    connect(m_panel, &myActPanel::onReturnKey, this, &myWidgetAction::trigger);
}

void myWidgetAction::onSelect(int value)
{
    setData(value);
    trigger();
}

void myWidgetAction::onSelect(const QModelIndex& idx)
{
    setData(int(idx.internalId()));
    trigger();
}

void myWidgetAction::onSelect(QListWidgetItem* item)
{
    // Items that cannot be selected leave the menu open and the data untouched.
    if (!item || !(item->flags() & Qt::ItemIsSelectable))
        return;
    setData(item->data(Qt::UserRole));
    trigger();
}

void myWidgetAction::onSelectString(QListWidgetItem* item)
{
    if (!item || !(item->flags() & Qt::ItemIsSelectable))
        return;
    setData(item->data(Qt::DisplayRole));
    trigger();
}

void myWidgetAction::onSelectString(const QModelIndex& idx)
{
    setData(idx.model() ? idx.model()->data(idx, Qt::DisplayRole) : QVariant());
    trigger();
}

void myWidgetAction::onChange(QListWidgetItem* item)
{
    // A change signal also comes when an item is unchecked or its text changes; only a checked
    // item counts as a choice.
    if (!item || item->checkState() != Qt::Checked || !(item->flags() & Qt::ItemIsSelectable))
        return;
    setData(item->data(Qt::UserRole));
    trigger();
}

void myWidgetAction::onButtonClicked()
{
    // sender() is valid only while a signal is calling this slot. The value is stored as QObject*,
    // so a reader has to fetch that type and cast it.
    setData(QVariant::fromValue(sender()));
    trigger();
}

// Hides QAction::trigger(), which is not virtual: a call through a QAction pointer does not come
// here.
void myWidgetAction::trigger()
{
    auto* menu = qobject_cast<QMenu*>(parent());
    if (!menu)
        return;
    // Climbs from a submenu to the outermost menu, which receives the keys.
    while (auto* outer = qobject_cast<QMenu*>(menu->parentWidget()))
        menu = outer;
    // Has to precede the key press, because a menu applies Return to its active action.
    menu->setActiveAction(this);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    // sendEvent() delivers at once, so the events may live on the stack.
    QCoreApplication::sendEvent(menu, &press);
    QCoreApplication::sendEvent(menu, &release);
}

// ----- PanelMenu

PanelMenu::PanelMenu(QWidget* parent)
    : m_menu(new TabbedMenu(parent))
{
    m_action = new myWidgetAction(m_menu);
    m_layout = new QVBoxLayout(m_action->panel());
    m_action->panel()->setFocusPolicy(Qt::StrongFocus);
    m_action->panel()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_menu->addAction(m_action);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::applicationStateChanged, m_menu.data(),
                         &TabbedMenu::onApplicationStateChanged);
}

PanelMenu::~PanelMenu() = default;

TabbedMenu* PanelMenu::menu() const
{
    return m_menu.data();
}

// ----- ButtonPanelMenu

ButtonPanelMenu::ButtonPanelMenu(QWidget* parent, int rowCount)
    : PanelMenu(parent)
{
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);
    for (int i = 0; i < rowCount; ++i) {
        auto* bar = new QToolBar(action()->panel());
        bar->setFloatable(false);
        bar->setFocusPolicy(Qt::StrongFocus);
        layout()->addWidget(bar);
        m_rows.append(bar);
    }
    if (!m_rows.isEmpty())
        action()->panel()->setPanelFocusWidget(m_rows.first());
    if (TabbedMenu* m = menu()) {
        QPointer<QWidget> owner(parent);
        // The guarded pointer covers a null parent as well as one that is destroyed before the
        // menu.
        auto sync = [owner] {
            if (owner)
                syncToolButtonHover(owner);
        };
        QObject::connect(m, &QMenu::aboutToShow, m, sync);
        QObject::connect(m, &QMenu::aboutToHide, m, sync);
    }
}

void ButtonPanelMenu::addWidget(QWidget* w, int row)
{
    auto* button = qobject_cast<QAbstractButton*>(w);
    // The first button sets the icon size for all rows, even if its own row number is then
    // rejected; later buttons do not change it.
    if (button && !m_iconSizeSet) {
        for (QToolBar* bar : qAsConst(m_rows))
            bar->setIconSize(button->iconSize());
        m_iconSizeSet = true;
    }
    if (row < 0 || row >= m_rows.size())
        return;
    QToolBar* bar = m_rows.at(row);
    bar->addWidget(w);
    w->setMinimumSize(w->sizeHint());
    if (button)
        QObject::connect(button, &QAbstractButton::clicked, action(), &myWidgetAction::onButtonClicked);
    // The first widget of a row receives the row's focus until setRowFocusProxy() names another.
    if (!bar->focusProxy())
        bar->setFocusProxy(w);
}

void ButtonPanelMenu::setRowFocusProxy(QWidget* button, int row)
{
    if (row >= 0 && row < m_rows.size())
        m_rows.at(row)->setFocusProxy(button);
}

// Compares the real cursor position with the hover state of each tool button, since an open popup
// can keep enter and leave events from the widgets below it.
void syncToolButtonHover(QWidget* w)
{
    if (!w)
        return;
    QList<QToolButton*> buttons = w->findChildren<QToolButton*>();
    // findChildren() does not return w itself.
    if (auto* self = qobject_cast<QToolButton*>(w))
        buttons.prepend(self);
    const QPoint cursor = QCursor::pos();
    for (QToolButton* b : qAsConst(buttons)) {
        // A hidden button counts as not hovered, wherever the cursor is.
        const bool over = b->isVisible() && b->rect().contains(b->mapFromGlobal(cursor));
        if (over == b->underMouse())
            continue;
        QEvent e(over ? QEvent::Enter : QEvent::Leave);
        QCoreApplication::sendEvent(b, &e);
        b->update();
    }
}

} // namespace VezEdaviv
