#pragma once

#include "clef/sceneNotelines.h"

#include <QGraphicsItem>

namespace VezEdaviv {

// One line position of the staff-line editor: double click cycles none,
// dashed, solid; the right button offers them in a menu.
class LineItemH : public QGraphicsItem
{
public:
    LineItemH(sceneNotelines* scene, int position);
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    int position() const { return m_position; }
    char character() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void setCharacter(char c);

    sceneNotelines* m_scene;
    double m_width;
    double m_height;
    char* m_character;
    int m_position;
};

// The two markers of the bar-line extent, dragged by the mouse.
class BarLineItemH : public QGraphicsItem
{
public:
    explicit BarLineItemH(sceneNotelines* scene);
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // The marker square of marker 0 or 1, in item coordinates.
    QRectF markerRect(int marker) const;
    int draggedMarker() const { return m_dragged; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    sceneNotelines* m_scene;
    double m_width;
    double m_height;
    int m_space;
    NotelinesBarEnd* m_ends;
    double m_dragStartY = 0;
    int m_dragged = -1;
    NotelinesBarEnd m_saved{0, 0};
};

// The clef's area: only a tool tip.
class ClefItemH : public QGraphicsItem
{
public:
    explicit ClefItemH(int space);
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    int m_width;
    int m_height;
};

// The handle of one range note, dragged vertically.
class NoteHoverItem : public QGraphicsItem
{
public:
    NoteHoverItem(sceneNotelines* scene, qint8* pitch, qint8* range);
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    bool isDragging() const { return m_pressStep != 9999; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    sceneNotelines* m_scene;
    double m_width;
    double m_height;
    double m_dragStartY = 0;
    int m_pressStep = 9999;
    qint8* m_pitch;
    int* m_transposition;
    int m_pressPitch = 0;
    qint8* m_range;
};

} // namespace VezEdaviv
