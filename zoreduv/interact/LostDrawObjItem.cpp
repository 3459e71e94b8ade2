/*
 * Draws a small icon for a graphic object that lies off its page and lets the mouse act on the
 * object through it. The hover, press and context-menu handlers look up the object's item with
 * targetItem(), then either pass the event to it or ask it through targetSelection() for the
 * selection a click would make. That selection is merged with the view's current one and handed to
 * setSelection() or contextClick(). View and object are borrowed pointers, and a missing target
 * ends the selecting paths early.
 */
#include "interact/LostDrawObjItem.h"

#include "base/LibraryContext.h"
#include "drawobj/DrawObj.h"
#include "items/DrawObjItem.h"
#include "scoreedit/TSelection.h"
#include "view/ToolTipHook.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QStyle>

namespace {

const int kLostMarkerToolTips = 0x2;
const int kLostMarkerSelectClicks = 0x10;

QIcon lostMarkerIcon()
{
    // The library's own icon comes first, then the style's warning icon. QApplication::style()
    // needs a QApplication, so under a plain QGuiApplication the icon stays null and paintHandle
    // draws nothing.
    if (LibraryContext* impl = LibraryContext::instance()) {
        const QIcon icon = impl->handleIcon();
        if (!icon.isNull())
            return icon;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    return QIcon();
}

int lostMarkerIconSize()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    return 16;
}

} // namespace

LostDrawObjItem::LostDrawObjItem(ZoreduvViewImpl* view, int page, DrawObj* obj, QGraphicsItem* parent)
    : MouseHandleItem(view, parent)
    , m_view(view)
    , m_drawObj(obj)
    , m_page(page)
{
    setAnchor(QPointF(0.5, 1.1));
    setSizeMode(1);
    // Half the icon size goes in here and paintHandle asks for a pixmap of twice pixelSize(): 16
    // gives 8, then 16 again.
    setPixelSize(lostMarkerIconSize() / 2);
    setKeepInsideParent(true);
    setHoverHighlight(view && view->isHoverFeedbackOn());
    setStatusInfo(tr("Achtung: Grafikobjekt außerhalb der Seite"));
    if (view && (view->interactionFlags() & kLostMarkerToolTips))
        setToolTip(tr("<p>Hier ist ein Grafikobjekt verankert, das außerhalb der Seite liegt.</p>"
                      "<p>Klicken Sie rechts zur Bearbeitung.</p>"));
    setZValue(2.3);
}

LostDrawObjItem::~LostDrawObjItem() = default;

QGraphicsItem* LostDrawObjItem::targetItem() const
{
    return (m_drawObj && m_view) ? m_drawObj->ItemAt(m_view, m_page) : nullptr;
}

void LostDrawObjItem::paintHandle(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QPixmap pixmap = lostMarkerIcon().pixmap(2 * pixelSize(), QIcon::Normal, QIcon::Off);
    if (pixmap.isNull())
        return;
    painter->drawPixmap(boundingRect().toRect(), pixmap);
}

bool LostDrawObjItem::targetSelection(TSelection& sel) const
{
    // The marker stands only for items of graphic objects; the selection is
    // made as a plain (not toggling) click on that item would make it.
    const auto* item = dynamic_cast<const DrawObjItem*>(targetItem());
    if (!item)
        return false;
    return item->buildSelection(false, sel, nullptr);
}

bool LostDrawObjItem::contains(const TSelection& cur, const TSelection& sel)
{
    return !sel.drawObjs.isEmpty() && cur.drawObjs.contains(sel.drawObjs.first());
}

void LostDrawObjItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    QGraphicsItem* target = targetItem();
    // A non-null target also proves m_view, since targetItem() returns null without a view.
    if (target && m_view->isHoverFeedbackActive()) {
        if (QGraphicsScene* s = target->scene())
            s->sendEvent(target, event);
    }
    MouseHandleItem::hoverEnterEvent(event);
}

void LostDrawObjItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    MouseHandleItem::hoverLeaveEvent(event);
    QGraphicsItem* target = targetItem();
    if (target && m_view->isHoverFeedbackActive()) {
        if (QGraphicsScene* s = target->scene())
            s->sendEvent(target, event);
    }
}

void LostDrawObjItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    MouseHandleItem::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !m_view || !(m_view->interactionFlags() & kLostMarkerSelectClicks)
        || !targetItem())
        return;
    TSelection sel;
    if (!targetSelection(sel))
        return;
    const TSelection cur = m_view->selection();
    // Ctrl toggles: with A and B selected, a press on A's marker leaves B; with only B selected it
    // gives A and B. Without Ctrl the object replaces the selection.
    if ((event->modifiers() & Qt::ControlModifier) && cur.IsDrawObj()) {
        if (contains(cur, sel)) {
            TSelection rest = cur;
            for (const SelDrawObjEntry& e : qAsConst(sel.drawObjs))
                rest.drawObjs.removeAll(e);
            sel = rest;
        } else {
            for (const SelDrawObjEntry& e : cur.drawObjs)
                sel.drawObjs.append(e);
        }
    }
    m_view->setSelection(sel, false, false);
}

void LostDrawObjItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Without the tooltip flag the constructor sets no text, and a release then shows nothing.
    const QString tip = toolTip();
    if (!tip.isEmpty())
        ToolTipHook::showText(event->screenPos(), tip, m_view ? m_view->view() : nullptr);
}

void LostDrawObjItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (!m_view || m_view->isPassThroughItem(this)) {
        event->ignore();
        return;
    }
    // Accepted before the target is looked up, so the menu event goes no further even when no
    // selection can be made.
    event->accept();
    TSelection sel;
    if (!targetSelection(sel))
        return;
    const TSelection cur = m_view->selection();
    if (cur.IsDrawObj()) {
        // A right click on a marker whose object is already selected reports the whole selection;
        // otherwise the object stands alone unless Ctrl adds the rest.
        if (contains(cur, sel)) {
            sel = cur;
        } else if (event->modifiers() & Qt::ControlModifier) {
            for (const SelDrawObjEntry& e : cur.drawObjs)
                sel.drawObjs.append(e);
        }
    }
    m_view->contextClick(ZoreduvView::CLICK_LOSTDRAWOBJ, sel, event->screenPos(), this);
}
