#pragma once

#include "zoreduv_global.h"

#include <QGraphicsItem>
#include <QString>

// The base of the library's scene items: a status text that the item shows in
// its view's status line while the mouse is over it (and optionally as its
// tool tip), and a flags word in which the collision resolver sets its marks
// (bits 1, 2, 4).
class ZOREDUV_EXPORT BaseItem : public QGraphicsItem
{
public:
    explicit BaseItem(QGraphicsItem* parent = nullptr);
    ~BaseItem() override;

    QString statusInfo() const { return m_statusInfo; }
    // With asToolTip the text also becomes the item's tool tip, in the
    // pre-formatted form that keeps its blanks.
    void setStatusInfo(const QString& text, bool asToolTip);
    // Shows the status text in the view's status line when the view gives
    // hover feedback; popStatusInfo takes it away again.
    void pushStatusInfo();
    void popStatusInfo();
    // A tool-tip text computed when asked; empty leaves the fixed tool tip.
    virtual QString toolTipText() const { return QString(); }

    // 1: a placed item that still collides, 2: a manually placed item that
    // collides, 4: an item that one of those (or a note checked against the
    // neighbouring stave) collides with. The placement only adds marks; the
    // items are rebuilt with every layout of their page.
    int collisionMarks() const { return m_flags; }
    void setCollisionMarks(int flags) { m_flags = flags; }
    void addCollisionMarks(int flags) { m_flags |= flags; }

private:
    QString m_statusInfo;
    int m_flags = 0;
    QString m_pushedStatus;   // what pushStatusInfo put on the view's stack; empty when nothing
};
