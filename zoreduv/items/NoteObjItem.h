#pragma once

#include "zoreduv_global.h"

#include "items/BaseItem.h"

#include <QColor>
#include <QRectF>

class BeamItem;
class ItemBuildContext;
class NoteObj;
class TSelection;
class ZoreduvViewImpl;

// The scene item of one object of a voice in one view, and the base of the
// graphic-object items and of the items without a note object. It draws
// nothing of the symbol itself: its children do; it colours and shows them,
// paints the selection, hover and collision-mark frames and turns hover and
// clicks into the view's selection and signals.
class ZOREDUV_EXPORT NoteObjItem : public BaseItem
{
public:
    NoteObjItem(NoteObj* noteObj, ZoreduvViewImpl* key);
    ~NoteObjItem() override;

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    QString toolTipText() const override;

    // The operations of the protocol, in slot order.
    virtual void detachNoteObj();
    virtual void setHighlight(bool highlight);
    virtual void updateColors(bool colorMode);
    virtual void objColors(bool colorMode, QColor& fg, QColor& bg, bool& fgVisible, bool& bgVisible);
    virtual QRectF hitRect() const;
    virtual void hoverOff();
    virtual void setChildColor(const QColor& color, bool visible);

    NoteObj* noteObj() const { return m_noteObj; }
    ZoreduvViewImpl* key() const { return m_key; }
    void addRect(double x, double y, double w, double h) { addRect(QRectF(x, y, w, h)); }
    void addRect(const QRectF& rect);
    void addHitRect(double x, double y, double w, double h) { addHitRect(QRectF(x, y, w, h)); }
    void addHitRect(const QRectF& rect);
    bool hasHitRect() const { return m_hitRect != nullptr; }
    void setNoFrameOutline(bool on) { m_noFrameOutline = on; }
    void contextSelection(TSelection& sel) const;
    // The view the item is shown in: the first view of its scene.
    ZoreduvViewImpl* view() const;

    bool isHovered() const { return m_hovered; }
    bool isHighlighted() const { return m_highlighted; }
    QColor foregroundColor() const { return m_fgColor; }
    QColor backgroundColor() const { return m_bgColor; }
    bool foregroundChildrenVisible() const { return m_fgVisible; }
    bool backgroundChildrenVisible() const { return m_bgVisible; }
    bool selectionFollowsDisplayMode() const { return m_selFollowsDisplay; }
    void setSelectionFollowsDisplayMode(bool on) { m_selFollowsDisplay = on; }
    // The colour and visibility the children have in the current highlight state.
    QColor childColor() const { return m_highlighted ? m_fgColor : m_bgColor; }
    bool childVisible() const { return m_highlighted ? m_fgVisible : m_bgVisible; }
    void applyColors();
    // The beam item of the group this object starts in the item's view.
    BeamItem* beamItem() const;

protected:
    // The colour state of a subclass constructor: highlight from the builder,
    // colours from the subclass's objColors.
    void initColors(const ItemBuildContext& context);
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    // The selection by click of the protocol (a press event left accepted or ignored).
    void pressSelect(QGraphicsSceneMouseEvent* event);
    void propagateUpdateColors(bool colorMode);
    void propagateHighlight();
    // A rounded frame of the bounding rectangle in the pen and brush given.
    void paintFrame(QPainter* painter, const QRectF& rect, const QPen& pen, const QBrush& brush) const;

    ZoreduvViewImpl* m_key;
    bool m_hovered = false;
    bool m_highlighted = true;
    QColor m_bgColor;
    QColor m_fgColor = QColor(0, 0, 0);
    bool m_fgVisible = true;
    bool m_bgVisible = true;
    bool m_noFrameOutline = false;
    bool m_selFollowsDisplay = true;
    bool m_selectionFrame = true;
    NoteObj* m_noteObj;
    QRectF m_rect;
    QRectF* m_hitRect = nullptr;   // owned
};
