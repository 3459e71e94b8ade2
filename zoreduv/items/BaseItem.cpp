#include "items/BaseItem.h"

#include "view/ItemSupport.h"
#include "view/ZoreduvViewImpl.h"

BaseItem::BaseItem(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
}

BaseItem::~BaseItem()
{
    popStatusInfo();
}

void BaseItem::setStatusInfo(const QString& text, bool asToolTip)
{
    m_statusInfo = text;
    if (asToolTip)
        setToolTip(QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>"));
}

void BaseItem::pushStatusInfo()
{
    ZoreduvViewImpl* view = viewImplOfItem(this);
    if (!view || !view->isHoverFeedbackActive() || m_statusInfo.isEmpty())
        return;
    // A text pushed before and not taken away leaves first.
    if (!m_pushedStatus.isEmpty() && m_pushedStatus != m_statusInfo)
        view->removeStatusInfo(m_pushedStatus);
    view->pushStatusInfo(m_statusInfo);
    m_pushedStatus = m_statusInfo;
}

void BaseItem::popStatusInfo()
{
    // Takes away what was pushed, even when the text or the hover feedback
    // changed in between, so that nothing stays on the view's stack.
    if (m_pushedStatus.isEmpty())
        return;
    const QString pushed = m_pushedStatus;
    m_pushedStatus.clear();
    if (ZoreduvViewImpl* view = viewImplOfItem(this))
        view->removeStatusInfo(pushed);
}
