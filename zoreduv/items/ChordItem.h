#pragma once

#include "zoreduv_global.h"

#include "items/NoteObjItem.h"

#include <QColor>
#include <QVector>

class ItemBuildContext;
class NChord;
class QPainter;
class QRectF;
class Stave;
struct ChordItemBuild;

// The scene item of one chord: heads, accidentals, dots and ledger lines,
// the tie starts of its heads, its articulation, stem, flag, grace slash and
// tremolo strokes, all as children; single heads can be hovered and selected.
class ZOREDUV_EXPORT ChordItem : public NoteObjItem
{
public:
    ChordItem(NChord* chord, const ItemBuildContext& context, const QVector<QColor>* headColors = nullptr,
              bool previewMode = false);
    ~ChordItem() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void detachNoteObj() override;
    void objColors(bool colorMode, QColor& fg, QColor& bg, bool& fgVisible, bool& bgVisible) override;
    void hoverOff() override;

    NChord* chord() const { return m_chord; }
    int selectedHeads() const { return m_selectedHeads; }
    void setSelectedHeads(int mask);
    QRectF headRect(int index, bool grow) const;
    // The head under the mouse of the latest hover move over any chord item.
    static int hoveredHead() { return s_hoveredHead; }
    static void resetHoveredHead() { s_hoveredHead = -1; }
    void setNeighbourStaveInput(ZoreduvViewImpl* view, int offset, bool accept);

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    // The construction steps (heads here, the stem-side steps in their own file).
    void buildLedgerLines(ChordItemBuild& b);
    void buildLedgerLinesOn(ChordItemBuild& b, const Stave* stave, int yOff);
    void buildDots(ChordItemBuild& b);
    // The dots beside a partner chord of another voice (moves xd and the dot positions).
    void placePartnerDots(ChordItemBuild& b, int gap, int& xd);
    void buildHeads(ChordItemBuild& b);
    void buildTies(ChordItemBuild& b, int head);
    void buildArticulation(ChordItemBuild& b);
    void buildStem(ChordItemBuild& b, bool opposite);
    void buildGraceSlashOrTremolo(ChordItemBuild& b);
    void setStatusText(const ItemBuildContext& context);
    void closeInPlaceEditor();
    int crossStaffDir() const;

    NChord* m_chord;           // kept after detaching
    int m_selectedHeads = -1;
    static int s_hoveredHead;
};

// The head glyph (legacy code) of a head shape at a duration step; 0 for none.
ZOREDUV_EXPORT int headGlyphCode(int shape, int step, bool modernBreve);
// The accidental glyph string of a displayed alteration (-3..3); empty for -4.
ZOREDUV_EXPORT QString accidentalGlyphs(int alteration);
// Icons of the library's symbol lists.
ZOREDUV_EXPORT void drawArticulationIcon(int articulation, QPainter* painter, const QRectF& rect);
ZOREDUV_EXPORT void drawHeadIcon(int shape, bool black, QPainter* painter, const QRectF& rect);
