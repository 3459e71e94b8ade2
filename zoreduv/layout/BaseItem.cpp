/*
 * Holds a graphics item's status text and shows it through the view: pushStatusInfo sets
 * m_statusPushed, and popStatusInfo or the destructor withdraws the text only while that flag is
 * set.
 */
#include "layout/BaseItem.h"

#include "view/ItemSupport.h"
#include "view/ZoreduvViewImpl.h"

BaseItem::BaseItem(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
}

BaseItem::~BaseItem()
{
    if (m_statusPushed) {
        if (ZoreduvViewImpl* view = viewImplOfItem(this))
            view->removeStatusInfo(m_statusInfo);
    }
}

void BaseItem::setStatusInfo(const QString& text, bool asToolTip)
{
    m_statusInfo = text;
    // Escaping keeps a "<" in the text from being read as markup, and the pre style keeps its
    // spaces and line breaks.
    if (asToolTip)
        setToolTip(QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>"));
}

void BaseItem::pushStatusInfo()
{
    ZoreduvViewImpl* view = viewImplOfItem(this);
    if (!view || !view->isHoverFeedbackActive() || m_statusInfo.isEmpty())
        return;
    view->pushStatusInfo(m_statusInfo);
    m_statusPushed = true;
}

void BaseItem::popStatusInfo()
{
    if (!m_statusPushed)
        return;
    m_statusPushed = false;
    if (ZoreduvViewImpl* view = viewImplOfItem(this))
        view->removeStatusInfo(m_statusInfo);
}
