/*
 * Declares a scene item whose geometry is fixed at construction and whose colours change
 * afterwards. The records, splits and bar start gathered while building feed the private helpers,
 * and noteX and gapSelection go on reading the records. currentColor chooses between the two
 * stored colours, and applyColor puts the choice on the polygons unless selection or hover
 * overrides it.
 */
#pragma once

#include "zoreduv_global.h"

#include "items/BaseItem.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QVector>

class DurationalObj;
class ItemBuildContext;
class TSelection;
class ZoreduvViewImpl;

// The beams of one beam group of a voice: the primary beam, further levels,
// beamlets, subgroup breaks and side changes, as child polygons. Hover and
// selection recolour the polygons; a context click addresses the gap between
// two notes.
class ZOREDUV_EXPORT BeamItem : public BaseItem
{
public:
    BeamItem(DurationalObj* firstNote, const ItemBuildContext& context);
    ~BeamItem() override;

    QRectF boundingRect() const override { return m_rect; }
    QPainterPath shape() const override { return m_path; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    virtual void setHighlight(bool own);
    virtual void updateColors(bool colorMode);
    virtual void hoverOff();

    // Has to be called before the first note is destroyed if the item outlives it.
    void detachNote(DurationalObj* note = nullptr);
    void applyColor(QColor color);
    void setSelectionColor(const QColor& color);
    void gapSelection(const QPointF& pos, TSelection& sel) const;

    DurationalObj* firstNote() const { return m_firstNote; }
    int noteCount() const { return m_records.size(); }
    bool isHovered() const { return m_hovered; }
    bool isColorLocked() const { return m_colorLocked; }
    QColor currentColor() const { return m_ownColor ? m_noteColor : m_inactiveColor; }
    QColor noteColor() const { return m_noteColor; }
    QColor inactiveColor() const { return m_inactiveColor; }
    // The x of note i relative to the first note (scene units).
    int noteX(int i) const { return m_records.value(i).x; }

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    struct Record
    {
        int duration = 0;
        int start = 0;
        int x = 0;
        // 0 for a member that carries no beam mark.
        int beams = 0;
        bool stemUp = true;
        bool noBeamlet = false;
        int stemEndY = 0;
        // Counts beams laid against the main side at this note; the next one goes further out.
        int oppositeCount = 0;
        // Outermost level above this note so far; 1 is the primary beam.
        int highestLevel = 1;
    };
    void build(const ItemBuildContext& context);
    void beamletSide(int len, int i, int& lo, int& hi) const;
    void addSegment(double x0, double y0, double x1, double rise, double lo, double hi, double t, double m,
                    const QColor& color);
    bool isSplit(int i) const { return m_splits.contains(i); }

    DurationalObj* m_firstNote;   // not owned
    // Key of the item in the note's beamItems; null if the host is no ZoreduvViewImpl.
    ZoreduvViewImpl* m_key;
    QRectF m_rect;
    bool m_hovered = false;
    bool m_ownColor = false;
    // Set by setSelectionColor and cleared by setHighlight; hover events do nothing meanwhile.
    bool m_colorLocked = false;
    QColor m_noteColor;
    QColor m_inactiveColor;
    QPainterPath m_path;
    QVector<Record> m_records;
    // Ascending indices of notes that start a new subgroup; the group's first note is not listed.
    QVector<int> m_splits;
    int m_barStart = 0;
};
