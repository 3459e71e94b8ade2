#pragma once

#include "items/NoteObjItem.h"

class QGraphicsLineItem;
class Stave;

// The instrument name in front of a stave: the full or abbreviated name, and a
// pair name between this stave and the next when the stave layout has one.
// Hovered or selected, a faint guide line leads to the stave's start.
class ZOREDUV_EXPORT StaveNameItem : public NoteObjItem
{
public:
    StaveNameItem(Stave* stave, ZoreduvViewImpl* key);
    ~StaveNameItem() override;

    Stave* stave() const { return m_stave; }
    void detachStave() { m_stave = nullptr; }
    QGraphicsLineItem* guideLine() const { return m_guideLine; }
    // The shown name, lines joined by "\n" (without the pair name).
    QString nameText() const { return m_name; }
    QString pairText() const { return m_pair; }
    void updateGuideLine();
    void buildSelection(TSelection& sel) const;
    void hoverOff() override;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    // One glyph string per line, centred vertically on centerY.
    void addLines(const QString& text, double centerY, double lineHeight, const QFont& font, const QColor& color,
                  int alignment);

    Stave* m_stave;                            // not owned; cleared by the stave
    QGraphicsLineItem* m_guideLine = nullptr;  // child, only while hovered or selected
    QString m_name;
    QString m_pair;
};
