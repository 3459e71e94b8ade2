#pragma once

#include "items/NoteObjItem.h"

#include <QFont>

class QGraphicsItem;
class System;

// A bar number of a system, optionally in a rectangular or elliptic frame.
class ZOREDUV_EXPORT BarNumberItem : public NoteObjItem
{
public:
    // frameType 0 none, 1 rectangle, 2 ellipse; frameWidth 0 draws no outline.
    BarNumberItem(System* system, int x, int y, int number, const QFont& font, const QColor& textColor,
                  bool symbolFont, int frameType, float frameWidth, const QColor& frameColor, bool fill,
                  QColor fillColor, int fillAlpha, ZoreduvViewImpl* key);

    System* system() const { return m_system; }
    int number() const { return m_number; }
    // The frame child (rectangle or ellipse item); null without a frame.
    QGraphicsItem* frameItem() const { return m_frame; }
    // The selection its context menu and double click report.
    void buildSelection(TSelection& sel) const;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    System* m_system;   // not owned
    int m_number;
    QGraphicsItem* m_frame = nullptr;
};
