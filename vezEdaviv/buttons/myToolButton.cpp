/*
 * Extends the tool button with its own popup handling, keyboard navigation and several looks.
 * Mouse, hover and key input sets the anchor edges of a TabbedMenu before the menu opens; hover
 * and key openings also ask si_menuPoppingUp first. The arrow keys try the surrounding grid, then
 * the focus chain or the siblings. The window attribute WA_KeyboardFocusChange is shared state:
 * key handling sets it and painting shows the focus only while it is set. In a vertical tool bar,
 * event() rewrites positions so that the base class can go on treating the button as a horizontal
 * one.
 */
#include "buttons/myToolButton.h"

#include "help/TipLabelX.h"
#include "popup/TabbedMenu.h"
#include "symbols/SymbolStyles.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionMenuItem>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolBar>

#include <climits>

// The QtInfoMsg threshold keeps the qCDebug lines of the style silent until logging rules switch
// this category on.
Q_LOGGING_CATEGORY(lcMyToolButtonStyle, "ondivo.toolkit.toolbuttonstyle", QtInfoMsg)

namespace VezEdaviv {

namespace {

bool myToolButtonTakesFocus(QWidget* w)
{
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

// The grid layout in w's layout tree that directly holds button.
QGridLayout* myToolButtonGridOf(QLayout* layout, QWidget* button)
{
    if (!layout)
        return nullptr;
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        // indexOf gives -1 for a widget the grid does not hold directly. The search then goes on,
        // depth first, through the nested layouts, those inside this grid included.
        if (grid->indexOf(button) >= 0)
            return grid;
    }
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout* child = layout->itemAt(i)->layout()) {
            if (QGridLayout* found = myToolButtonGridOf(child, button))
                return found;
        }
    }
    return nullptr;
}

// Follows focus proxies to the last one; a widget without a proxy gives itself, null gives null.
QWidget* myToolButtonInnermostProxy(QWidget* w)
{
    while (w && w->focusProxy())
        w = w->focusProxy();
    return w;
}

QToolBar* myToolButtonBarOf(QWidget* w)
{
    // The search starts at w itself and ends at its window. The cast comes before the window test
    // so that a floating tool bar, which is a window of its own, is still found.
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* bar = qobject_cast<QToolBar*>(p))
            return bar;
        if (p->isWindow())
            break;
    }
    return nullptr;
}

} // namespace

// ----- myToolButtonStyle

myToolButtonStyle::myToolButtonStyle()
    : QProxyStyle(static_cast<QStyle*>(nullptr))
{
}

myToolButtonStyle* myToolButtonStyle::instance()
{
    // The QPointer turns null when the style is destroyed, so the static does not keep a dangling
    // pointer.
    static QPointer<myToolButtonStyle> shared;
    return sharedApplicationStyle(shared);
}

// Logs the call and passes the base result on unchanged, as does hitTestComplexControl.
QRect myToolButtonStyle::subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                                        const QWidget* widget) const
{
    qCDebug(lcMyToolButtonStyle) << "subControlRect";
    return QProxyStyle::subControlRect(cc, opt, sc, widget);
}

QStyle::SubControl myToolButtonStyle::hitTestComplexControl(ComplexControl cc, const QStyleOptionComplex* opt,
                                                            const QPoint& pos, const QWidget* widget) const
{
    qCDebug(lcMyToolButtonStyle) << "hitTestComplexControl";
    return QProxyStyle::hitTestComplexControl(cc, opt, pos, widget);
}

// ----- myToolButton

myToolButton::myToolButton(QWidget* parent)
    : DblToolButton(parent)
{
    computeOrientation();
    // setStyle does not take ownership, so one style object can serve all these buttons. Without a
    // shared style the button keeps the one it has.
    if (myToolButtonStyle* s = myToolButtonStyle::instance())
        setStyle(s);
}

// Vertical needs a default action with a menu and a vertical tool bar as direct parent. It is
// computed only at construction and on a parent change, so the default action and its menu have to
// be set before the button is put into the bar.
void myToolButton::computeOrientation()
{
    m_orientation = Qt::Horizontal;
    auto* bar = qobject_cast<QToolBar*>(parentWidget());
    if (defaultAction() && defaultAction()->menu() && bar && bar->orientation() == Qt::Vertical)
        m_orientation = Qt::Vertical;
}

// Hands a TabbedMenu the global coordinates it has to end at: the button's top for a menu above,
// its right edge for a right-aligned one. Other menu types are left alone. The button may have
// moved since the last opening, so this runs before each one.
void myToolButton::setAnchorEdges()
{
    auto* m = qobject_cast<TabbedMenu*>(menu());
    if (!m)
        return;
    if (m_menuAbove)
        m->setBottomEdgeY(mapToGlobal(QPoint(0, 0)).y());
    if (m_menuRightAligned)
        m->setRightEdgeX(mapToGlobal(rect().bottomRight()).x());
}

void myToolButton::openPopupMenu()
{
    TipLabelX::hideText();
    setAnchorEdges();
    // popup() returns at once, unlike the showMenu() used for hover and key openings, which
    // returns only after the menu has closed.
    if (QMenu* m = menu())
        m->popup(mapToGlobal(rect().bottomLeft()));
}

void myToolButton::closePopupMenu()
{
    if (QMenu* m = menu())
        m->close();
}

void myToolButton::updateButtonStatusFromAction()
{
    // setAction() only stores the pointer, so nothing is copied until this slot runs. After the
    // action is deleted the QPointer is null and the button keeps its last values.
    if (!m_action)
        return;
    setText(m_action->text());
    setIcon(m_action->icon());
    setToolTip(m_action->toolTip());
    setWhatsThis(m_action->whatsThis());
    setEnabled(m_action->isEnabled());
}

bool myToolButton::event(QEvent* event)
{
    // Done before the event is passed on, so that the orientation test below already sees the new
    // parent.
    if (event->type() == QEvent::ParentChange)
        computeOrientation();
    if (m_orientation != Qt::Vertical)
        return DblToolButton::event(event);
    const int w = width();
    // The base class looks for the menu part at the right edge, while a vertical button has it
    // below the icon square. A point below that square is therefore reported at the right edge,
    // any other at the left. With width 30 and height 45, y = 40 becomes (29, 1) and y = 20
    // becomes (1, 1).
    auto mapped = [w](const QPoint& p) { return p.y() > w ? QPoint(w - 1, 1) : QPoint(1, 1); };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint p = mapped(me->pos());
        QMouseEvent replaced(me->type(), p, mapToGlobal(p), me->button(), me->buttons(), me->modifiers());
        const bool r = DblToolButton::event(&replaced);
        // The base class accepted or ignored the replacement only. Qt reads the flag of the
        // original to decide whether the parent gets the event, so it is copied back.
        event->setAccepted(replaced.isAccepted());
        return r;
    }
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove: {
        auto* he = static_cast<QHoverEvent*>(event);
        const QPoint p = mapped(he->pos());
        // A hover that just begins has no earlier position; (-1, -1) lies outside the button and
        // must not be mapped into it.
        const QPoint old = event->type() == QEvent::HoverEnter ? QPoint(-1, -1) : mapped(he->oldPos());
        QHoverEvent replaced(he->type(), p, old, he->modifiers());
        return DblToolButton::event(&replaced);
    }
    default:
        return DblToolButton::event(event);
    }
}

void myToolButton::mousePressEvent(QMouseEvent* event)
{
    // The base handler may open the menu during the press, so the edges have to be set first.
    setAnchorEdges();
    DblToolButton::mousePressEvent(event);
}

void myToolButton::enterEvent(QEvent* event)
{
    DblToolButton::enterEvent(event);
    if (m_focusOnHover)
        setFocus(Qt::OtherFocusReason);
    // A hover opens the menu only in the active application and not while Alt is held.
    if (m_autoPopup && menu() && isVisible() && QGuiApplication::applicationState() == Qt::ApplicationActive
        && !(QGuiApplication::keyboardModifiers() & Qt::AltModifier)) {
        bool proceed = true;
        // proceed is passed by reference and read right after the signal, so a receiver has to be
        // connected directly to have a say.
        emit si_menuPoppingUp(proceed);
        if (proceed) {
            setAnchorEdges();
            showMenu();
        }
    }
}

// Moves the focus to the next focusable widget of the grid that holds this button. False means
// only that there is no such grid; true is also returned when the focus stays, so that
// keyPressEvent does not go on to the other ways of moving.
bool myToolButton::moveFocusInGrid(int key)
{
    QGridLayout* grid = parentWidget() ? myToolButtonGridOf(parentWidget()->layout(), this) : nullptr;
    if (!grid)
        return false;
    int row = 0, col = 0, rs = 0, cs = 0;
    grid->getItemPosition(grid->indexOf(this), &row, &col, &rs, &cs);
    const bool horizontal = key == Qt::Key_Left || key == Qt::Key_Right;
    const int d = (key == Qt::Key_Left || key == Qt::Key_Up) ? -1 : 1;
    bool firstStep = true;
    for (;;) {
        if (horizontal) {
            const int next = col + d;
            if (next < 0 || next >= grid->columnCount()) {
                // At the edge on the very first step the focus stays. Once an unsuitable cell has
                // been passed, the search goes down the edge column instead: in a 3 by 3 grid with
                // (0, 2) empty, Right from (0, 1) tries (0, 2), then (1, 2), then (2, 2).
                if (firstStep)
                    return true;
                if (++row >= grid->rowCount())
                    return true;
            } else {
                col = next;
            }
        } else {
            row += d;
            if (row < 0 || row >= grid->rowCount())
                return true;
        }
        firstStep = false;
        QLayoutItem* item = grid->itemAtPosition(row, col);
        QWidget* w = item ? item->widget() : nullptr;
        if (w && w->focusPolicy() != Qt::NoFocus && w->isVisible()) {
            w->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
}

// Leaves the own tool bar along the focus chain, forwards for Down and backwards otherwise, to the
// first visible widget that takes focus. If that is a tool bar or sits directly in one, the focus
// goes to the child of the bar nearest to this button, so the move looks vertical on screen.
bool myToolButton::moveFocusInChain(int key)
{
    QToolBar* ownBar = myToolButtonBarOf(this);
    const bool down = key == Qt::Key_Down;
    QVector<QWidget*> passed;
    QWidget* w = this;
    QWidget* target = nullptr;
    for (;;) {
        w = down ? w->nextInFocusChain() : w->previousInFocusChain();
        // The chain is a ring: arriving back here means that nothing was found. The list of passed
        // widgets ends the loop even if the walk circles without meeting this button again.
        if (!w || w == this || passed.contains(w))
            break;
        passed.append(w);
        QWidget* candidate = w;
        // Only the candidate is replaced by the menu's focus proxy; the walk itself continues from
        // w, so its order is not disturbed.
        if (down && qobject_cast<QMenu*>(candidate))
            candidate = myToolButtonInnermostProxy(candidate);
        if (ownBar && (candidate == ownBar || ownBar->isAncestorOf(candidate)))
            continue;
        if (!candidate->isVisible() || candidate->focusPolicy() == Qt::NoFocus)
            continue;
        target = candidate;
        break;
    }
    if (!target)
        return false;
    QToolBar* bar = qobject_cast<QToolBar*>(target);
    if (!bar)
        bar = qobject_cast<QToolBar*>(target->parentWidget());
    if (!bar) {
        target->setFocus(Qt::OtherFocusReason);
        return true;
    }
    const QPoint centre = mapToGlobal(rect().center());
    QWidget* best = nullptr;
    // Squared distances suffice for comparing: a child 30 across and 40 down has 2500 and beats
    // one 60 across with 3600. On a tie the first child stays.
    qint64 bestDist = LLONG_MAX;
    for (QWidget* child : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || !child->isEnabled() || !(child->focusPolicy() & Qt::TabFocus))
            continue;
        const QPoint c = child->mapToGlobal(child->rect().center());
        const qint64 dx = c.x() - centre.x();
        const qint64 dy = c.y() - centre.y();
        if (dx * dx + dy * dy < bestDist) {
            bestDist = dx * dx + dy * dy;
            best = child;
        }
    }
    (best ? best : target)->setFocus(Qt::OtherFocusReason);
    return true;
}

bool myToolButton::moveFocusAmongSiblings(int key)
{
    QWidget* p = parentWidget();
    if (!p)
        return false;
    // The order is that of the parent's child list, not the position on screen. The search stops
    // at either end and does not wrap round.
    const QList<QWidget*> siblings = p->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    const int at = siblings.indexOf(this);
    const int d = key == Qt::Key_Left ? -1 : 1;
    for (int i = at + d; i >= 0 && i < siblings.size(); i += d) {
        if (myToolButtonTakesFocus(siblings.at(i))) {
            siblings.at(i)->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

void myToolButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
        if (!moveFocusInGrid(key)) {
            if (key == Qt::Key_Up || key == Qt::Key_Down)
                moveFocusInChain(key);
            else
                moveFocusAmongSiblings(key);
        }
        // Makes the focus mark visible, since paintEvent hides it until this attribute is set. The
        // key is accepted even when no target was found, so the parent does not see it.
        window()->setAttribute(Qt::WA_KeyboardFocusChange);
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        event->accept();
        // While the focus mark is hidden, the first Enter or Space only reveals it; the next one
        // acts. This way no button is triggered that the user could not see as focused.
        if (!window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
            window()->setAttribute(Qt::WA_KeyboardFocusChange);
            update();
            return;
        }
        // Only an InstantPopup button opens its menu by key; other popup modes get a plain click.
        if (menu() && popupMode() == QToolButton::InstantPopup) {
            setAnchorEdges();
            bool proceed = true;
            emit si_menuPoppingUp(proceed);
            if (proceed)
                showMenu();
            return;
        }
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void myToolButton::initMenuItemOption(QStyleOptionMenuItem* option) const
{
    option->initFrom(this);
    // Drops the flags initFrom() derived from the widget, such as hover. Focus is then shown as
    // the selection of a menu item.
    option->state = QStyle::State_None;
    if (window()->isActiveWindow())
        option->state |= QStyle::State_Active;
    if (isEnabled())
        option->state |= QStyle::State_Enabled;
    else
        option->palette.setCurrentColorGroup(QPalette::Disabled);
    if (hasFocus())
        option->state |= QStyle::State_Selected;
    option->checkType = isCheckable() ? QStyleOptionMenuItem::Exclusive : QStyleOptionMenuItem::NotCheckable;
    option->checked = isChecked();
    option->text = text();
    option->icon = icon();
    option->menuItemType = QStyleOptionMenuItem::Normal;
    option->tabWidth = 32;
    option->menuRect = rect();
    option->maxIconWidth = iconSize().width();
}

// Paints one of several looks; the first that applies wins: menu item, hidden arrow, vertical,
// centred label, plain tool button.
void myToolButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    if (!window()->testAttribute(Qt::WA_KeyboardFocusChange))
        opt.state &= ~QStyle::State_HasFocus;

    if (m_menuItemLook) {
        QStyleOptionMenuItem mo;
        initMenuItemOption(&mo);
        p.drawControl(QStyle::CE_MenuItem, mo);
        return;
    }
    if (m_hideDropdownArrow) {
        // Both the features and the sub-control have to go, or the style could still draw or
        // reserve a menu part.
        opt.features &= ~(QStyleOptionToolButton::Arrow | QStyleOptionToolButton::HasMenu
                          | QStyleOptionToolButton::MenuButtonPopup);
        opt.subControls &= ~QStyle::SC_ToolButtonMenu;
        p.drawComplexControl(QStyle::CC_ToolButton, opt);
        return;
    }
    if (m_orientation == Qt::Vertical) {
        // The vertical look is put together in layers: an empty frame over the whole button, icon
        // and text in the square at the top, then the drop-down part with its triangle below.
        QStyleOptionToolButton bare = opt;
        bare.icon = QIcon();
        bare.text.clear();
        bare.features = QStyleOptionToolButton::None;
        bare.subControls = QStyle::SC_ToolButton;
        p.drawComplexControl(QStyle::CC_ToolButton, bare);
        QStyleOptionToolButton label = opt;
        label.rect = QRect(0, 0, width(), width());
        p.drawControl(QStyle::CE_ToolButtonLabel, label);
        // Overlaps the square by one pixel: for 30 by 45 it starts at y = 29 and is 16 high.
        const QRect lower(0, width() - 1, width(), height() - width() + 1);
        if (opt.icon.isNull()) {
            QStyleOptionToolButton part = bare;
            part.rect = lower;
            if (underMouse())
                part.state |= QStyle::State_On;
            p.drawComplexControl(QStyle::CC_ToolButton, part);
        }
        int s = 3 * lower.height() / 10;
        // Made even so that s / 2 is exact. A height of 16 gives s = 4 and a triangle through (12,
        // 31), (12, 39) and (18, 35), pointing right.
        s &= ~1;
        const int cx = lower.center().x();
        const int cy = lower.center().y();
        QPainterPath tri;
        tri.moveTo(cx - s / 2, cy - 1 - s);
        tri.lineTo(cx - s / 2, cy - 1 + s);
        tri.lineTo(cx + s, cy - 1);
        tri.closeSubpath();
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(tri, p.pen().color());
        return;
    }
    if (m_centredLabel) {
        QStyleOptionToolButton bare = opt;
        bare.icon = QIcon();
        bare.text.clear();
        p.drawComplexControl(QStyle::CC_ToolButton, bare);
        QString plain = text();
        // The mnemonic marker is not drawn as a character and must not count in the width.
        plain.remove(QLatin1Char('&'));
        const QFontMetrics fm(font());
        const int textWidth = fm.horizontalAdvance(plain);
        const int iconWidth = opt.icon.isNull() ? 0 : opt.iconSize.width();
        // Narrows the label equally on both sides to text, icon and one font height. At width 100,
        // with text 40, icon 16 and font height 14, shrink is 15 and the label 70 wide. With wide
        // contents it turns negative and the rectangle grows instead.
        const int shrink = (width() - textWidth - iconWidth - fm.height()) / 2;
        QStyleOptionToolButton label = opt;
        label.rect = opt.rect.adjusted(shrink, 0, -shrink, 0);
        p.drawControl(QStyle::CE_ToolButtonLabel, label);
        return;
    }
    p.drawComplexControl(QStyle::CC_ToolButton, opt);
}

QSize myToolButton::sizeHint() const
{
    // Takes the looks in the order paintEvent does, so that the size belongs to what is drawn.
    if (m_menuItemLook) {
        QStyleOptionMenuItem mo;
        initMenuItemOption(&mo);
        const QSize textSize = fontMetrics().boundingRect(text()).size();
        return style()->sizeFromContents(QStyle::CT_MenuItem, &mo, textSize, this)
                .expandedTo(QApplication::globalStrut());
    }
    if (m_hideDropdownArrow) {
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        opt.features &= ~(QStyleOptionToolButton::HasMenu | QStyleOptionToolButton::MenuButtonPopup);
        QSize s;
        if (toolButtonStyle() != Qt::ToolButtonTextOnly)
            s = iconSize();
        if (toolButtonStyle() != Qt::ToolButtonIconOnly) {
            const QFontMetrics fm(font());
            const QSize t = fm.size(Qt::TextShowMnemonic, text());
            // One text height is added as padding: a 16 by 16 icon beside a text of 40 by 14 gives
            // contents of 70 by 16.
            s.setWidth(s.width() + t.width() + t.height());
            s.setHeight(std::max(s.height(), t.height()));
        }
        return style()->sizeFromContents(QStyle::CT_ToolButton, &opt, s, this).expandedTo(QApplication::globalStrut());
    }
    const QSize s = DblToolButton::sizeHint();
    // The base class measures a horizontal button, so 45 by 30 becomes 30 by 45.
    return m_orientation == Qt::Vertical ? s.transposed() : s;
}

QSize myToolButton::minimumSizeHint() const
{
    return m_menuItemLook ? sizeHint() : DblToolButton::minimumSizeHint();
}

} // namespace VezEdaviv
