#pragma once

#include "items/DrawObjItem.h"

#include <QFont>

class NChord;

// One verse of one chord in one view: the syllable under the chord, its verse
// number, and what joins it to the next syllable (hyphen, extender line or
// melisma hyphens). In lyrics mode a click puts the lyrics cursor into it.
class ZOREDUV_EXPORT LyricSyllableItem : public DrawObjItem
{
public:
    // nextChord is the chord's next chord (null when a rest or the voice's end comes first);
    // continuedExtender and continuedHyphen tell what runs on from the previous system.
    LyricSyllableItem(NChord* chord, NChord* nextChord, int verse, bool continuedExtender, bool continuedHyphen,
                      const ItemBuildContext& context);
    ~LyricSyllableItem() override;

    NChord* chord() const { return m_chord; }
    int verse() const { return m_verse; }
    double textWidth() const { return m_textWidth; }
    // The syllable as shown (with " -" after a last syllable with a hyphen).
    QString shownText() const { return m_shown; }
    void detachChord() { m_chord = nullptr; }
    void setChildColor(const QColor& color, bool visible) override;
    // Whether the item has melisma hyphens that ran to the end of its system.
    bool reachesSystemEnd() const { return m_reachesEnd; }

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void forwardToVerseRow(QGraphicsSceneHoverEvent* event, QEvent::Type type);
    void addHyphen(double x, double y, bool centred);

    NChord* m_chord;   // not owned; cleared by the chord
    int m_verse;
    double m_textWidth = 0.0;
    QString m_shown;
    QFont m_font;
    QColor m_textColor;
    bool m_reachesEnd = false;
};
