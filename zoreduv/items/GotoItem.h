#pragma once

#include "zoreduv_global.h"
#include "items/MouseHandleItem.h"

#include <QString>

// A jump target of a PDF page: an arrow where a link of the page is,
// pointing left when the link's target lies before it. A click reports the
// link to the host; the item does not navigate itself.
class ZOREDUV_EXPORT GotoItem : public MouseHandleItem
{
    Q_OBJECT

public:
    // page counts from 0; pos is in the parent's coordinates; target is the
    // link's target text ("#page:percent", page from 1, percent from the top).
    GotoItem(ZoreduvViewImpl* view, int page, const QPointF& pos, const QString& target, QGraphicsItem* parent);

    QString target() const { return m_target; }
    bool isBackward() const { return m_backward; }

protected:
    void paintHandle(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QString m_target;
    ZoreduvViewImpl* m_view;   // not owned
    bool m_backward = false;
};
