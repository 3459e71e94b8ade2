#pragma once

#include "zoreduv_global.h"

#include "items/BaseItem.h"

#include <QColor>
#include <QGraphicsItem>
#include <QPoint>
#include <QRectF>

class QEvent;
class Stave;
class VozOvudo;
class ZoreduvViewImpl;

// The row of one stave in a view: draws the stave's lines (as NotelineItem
// children), is highlighted on hover and selection and shows "Zeile: " and
// the stave's name in the status line. Registered in the stave's item map
// under its view; removed from it when destroyed.
class ZOREDUV_EXPORT StaveItem : public BaseItem
{
public:
    StaveItem(Stave* stave, ZoreduvViewImpl* host, const QPoint& position, int x1, int x2);
    ~StaveItem() override;

    Stave* stave() const { return m_stave; }
    ZoreduvViewImpl* host() const { return m_host; }
    bool isHover() const { return m_hover; }
    bool isStrongHover() const { return m_strongHover; }
    // Forgets the model stave (and voice); the item then leaves the model alone.
    virtual void detachStave();

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void clearHover();
    void setStrongHover();
    void updateVoiceColors(bool on);

protected:
    // The row without stave lines (voice and verse rows).
    StaveItem(Stave* stave, ZoreduvViewImpl* host);
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    bool hoverAllowed() const;
    void paintRow(QPainter* painter);

    Stave* m_stave;                     // not owned
    bool m_hover = false;
    bool m_strongHover = false;
    QRectF m_rect;
    ZoreduvViewImpl* m_host;            // not owned
    bool m_staveRow = false;            // a stave row (not a voice or verse row)
};

// The row of one voice of a stave: its share of the stave's height.
class ZOREDUV_EXPORT VozOvudoItem : public StaveItem
{
public:
    VozOvudoItem(VozOvudo* voice, ZoreduvViewImpl* host);
    ~VozOvudoItem() override;

    VozOvudo* voice() const { return m_voice; }
    int voiceIndex() const { return m_voiceIndex; }
    bool isActive() const { return m_active; }
    // Makes the voice the stave's current one; in colour mode the note items
    // of its other voices then show their dimmed colours.
    void setActive(bool on);
    void highlightNoteItems(bool highlight);
    void updateNoteItemColors(bool colorMode);
    void detachStave() override;

protected:
    VozOvudoItem(VozOvudo* voice, ZoreduvViewImpl* host, bool verseRow);
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    QRectF staveRowRect() const;

    VozOvudo* m_voice;                  // not owned
    int m_voiceIndex = 0;
    bool m_active = false;
    bool m_verseRow = false;
};

// The row of one lyrics verse of a voice.
class ZOREDUV_EXPORT LyricsVerseItem : public VozOvudoItem
{
public:
    LyricsVerseItem(VozOvudo* voice, ZoreduvViewImpl* host, int verse);
    ~LyricsVerseItem() override;

    int verse() const { return m_verse; }
    void updateGeometry();
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    int m_verse;
};

// One staff line: a band of the line width from its left end.
class ZOREDUV_EXPORT NotelineItem : public QGraphicsItem
{
public:
    NotelineItem(double x1, double x2, double y, double width, double lineDist, const QColor& color,
                 QGraphicsItem* parent);
    double length() const { return m_length; }
    double lineWidth() const { return m_width; }
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // The colour the line is drawn with at a line distance of devLineDist device pixels on screen.
    static QColor fadedColor(const QColor& color, double devLineDist);

private:
    double m_length;
    double m_width;
    double m_lineDist;
    QColor m_color;
};

// Hands a scene event to the item (with includeItem) and to every ancestor
// that is a stave row: nearest first, or from the outermost down.
ZOREDUV_EXPORT void deliverToStaveAncestors(QGraphicsItem* item, QEvent* event, bool nearestFirst, bool includeItem);
