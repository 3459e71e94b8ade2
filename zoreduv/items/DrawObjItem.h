#pragma once

#include "zoreduv_global.h"

#include "items/NoteObjItem.h"

#include <QEvent>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QObject>
#include <QPainterPath>
#include <QPointer>

class CGroupObj;
class DrawObj;
class ItemBuildContext;
class TSelection;

// The thin line from a hovered or selected graphic-object item to the note it is anchored to.
class ZOREDUV_EXPORT DrawObjChainItem : public QObject, public QGraphicsLineItem
{
    Q_OBJECT

public:
    explicit DrawObjChainItem(const QLineF& line) : QGraphicsLineItem(line) {}
};

// The base of the graphic objects' items: a note-object item without a note
// object, showing its feedback as a rounded box; it selects its graphic
// object by mouse, forwards hover to the owner note's item and draws the
// chain line to it.
class ZOREDUV_EXPORT DrawObjItem : public NoteObjItem
{
public:
    DrawObjItem(DrawObj* drawObj, const ItemBuildContext& context);
    ~DrawObjItem() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void setHighlight(bool highlight) override;
    void updateColors(bool colorMode) override;
    void hoverOff() override;
    void setChildColor(const QColor& color, bool visible) override;

    DrawObj* drawObj() const { return m_drawObj; }
    void detachDrawObj() { m_drawObj = nullptr; }
    int part() const { return m_part; }
    bool isChainEnabled() const { return m_chainEnabled; }
    void setChainEnabled(bool on) { m_chainEnabled = on; }
    DrawObjChainItem* chainLine() const { return m_chainLine; }
    bool buildSelection(bool toggle, TSelection& sel, DrawObj** found) const;
    void updateChainLine();

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    // Whether the selection feedback is shown in the current display mode.
    bool showsSelection() const;
    void forwardHover(QGraphicsSceneHoverEvent* event, QEvent::Type type);

    DrawObj* m_drawObj;   // not owned
    int m_part;
    QObject* m_registryKey;   // the key the object keeps this item under (a view, or a caller's own key)
    bool m_chainEnabled = true;
    QPointer<DrawObjChainItem> m_chainLine;   // owned while shown
};

// A graphic-object item whose hit tests and feedback follow a shape path.
class ZOREDUV_EXPORT DrawObjItemS : public DrawObjItem
{
public:
    DrawObjItemS(DrawObj* drawObj, const ItemBuildContext& context);
    ~DrawObjItemS() override;

    QPainterPath shape() const override { return m_path; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    QPainterPath path() const { return m_path; }

protected:
    QPainterPath m_path;
};

// The item of a group: the parent of its members' items.
class ZOREDUV_EXPORT GroupObjItem : public DrawObjItem
{
public:
    GroupObjItem(CGroupObj* group, ItemBuildContext& context, const QPoint* offset = nullptr);
    ~GroupObjItem() override;
    CGroupObj* group() const { return m_group; }

private:
    CGroupObj* m_group;   // not owned
};

// A rectangle drawn with rounded corners (a text frame).
class ZOREDUV_EXPORT RoundedRectItem : public QGraphicsRectItem
{
public:
    using QGraphicsRectItem::QGraphicsRectItem;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    double radius() const { return m_radius; }
    void setRadius(double radius) { m_radius = radius; }

private:
    double m_radius = 0.0;
};

// Registers a graphic object's item for the context's view and part, hangs it
// under the context's parent item and gives it the next z value of its layer.
ZOREDUV_EXPORT void registerDrawObjItem(DrawObj* obj, QGraphicsItem* item, ItemBuildContext& context);
