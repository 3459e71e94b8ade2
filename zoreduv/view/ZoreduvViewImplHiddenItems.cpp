// The view implementation: items made transparent to the mouse, so that the
// objects they cover can be clicked, and given back.
#include "view/ZoreduvViewImpl.h"

#include "base/ZoreduvTools.h"

#include <QAction>
#include <QGraphicsItem>
#include <QSet>

namespace {

// Items of the scene are deleted without telling the view (a page rebuilt, an
// object removed): a remembered item is touched only while it still belongs
// to the scene.
QSet<QGraphicsItem*> hiddenItemsOfScene(QGraphicsScene* scene)
{
    const QList<QGraphicsItem*> items = scene ? scene->items() : QList<QGraphicsItem*>();
    return QSet<QGraphicsItem*>(items.begin(), items.end());
}

} // namespace

void ZoreduvViewImpl::hideItem(QGraphicsItem* item)
{
    if (!item || isPassThroughItem(item))
        return;
    const auto hide = [this](QGraphicsItem* one, bool dim) {
        m_hiddenItems.append(HiddenItem{one, one->acceptedMouseButtons(), one->acceptHoverEvents(), one->opacity()});
        one->setAcceptedMouseButtons(Qt::NoButton);
        one->setAcceptHoverEvents(false);
        if (dim)
            one->setOpacity(0.2);
    };
    hide(item, true);
    m_pView->viewport()->setCursor(Qt::PointingHandCursor);
    m_hideTime = elapsedSecs();
    QList<QGraphicsItem*> below = item->childItems();
    while (!below.isEmpty()) {
        QGraphicsItem* child = below.takeFirst();
        if (isPassThroughItem(child))
            continue;
        hide(child, false);
        below.append(child->childItems());
    }
}

void ZoreduvViewImpl::restoreHiddenItems()
{
    if (m_hideTime == 0.0)
        return;
    m_hideTime = 0.0;
    const QSet<QGraphicsItem*> alive = hiddenItemsOfScene(m_pScene);
    for (const HiddenItem& hidden : qAsConst(m_hiddenItems)) {
        if (!alive.contains(hidden.item))
            continue;
        hidden.item->setAcceptedMouseButtons(hidden.buttons);
        hidden.item->setAcceptHoverEvents(hidden.hover);
        hidden.item->setOpacity(hidden.opacity);
    }
    m_hiddenItems.clear();
    m_pView->viewport()->setCursor(m_dragScroll ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

bool ZoreduvViewImpl::isPassThroughItem(const QGraphicsItem* item) const
{
    for (const HiddenItem& hidden : m_hiddenItems) {
        if (hidden.item == item)
            return true;
    }
    return false;
}

void ZoreduvViewImpl::setClickCandidate(QGraphicsItem* item)
{
    m_pClickCandidate = item;
    m_pHideItemAction->setEnabled(item != nullptr);
}

void ZoreduvViewImpl::on_hideItem()
{
    QGraphicsItem* candidate = m_pClickCandidate;
    if (!candidate || !hiddenItemsOfScene(m_pScene).contains(candidate))
        return;
    // A selected graphic object would keep the mouse on itself: the
    // selection shrinks to its cursor, without scrolling to it.
    TSelection sel = selection();
    if (sel.IsDrawObj()) {
        sel.Reset();
        setSelection(sel, false, false);
    }
    hideItem(candidate);
}
