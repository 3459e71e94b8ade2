#pragma once

#include "zoreduv_global.h"
#include "items/FifthsGraphicsScene.h"

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QSize>

class GraphicsCharsItem;
class QGraphicsEllipseItem;
class QGraphicsScene;

// One key of the circle of fifths: a ring segment of 30 degrees with the
// number of accidentals on a white disc and, for keys of at most four
// accidentals, the major and the minor key name. C major sits at the top and
// every fifth up moves one segment clockwise; the keys of five to seven
// sharps take the outer half of their sector, those of five to seven flats
// the inner half. Selecting the segment (Qt's item selection) makes it the
// scene's chosen key and fills its disc with the highlight colour.
class ZOREDUV_EXPORT FifthsSegmentItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    // negFifths: the negated key (-7 is 7 sharps, 7 is 7 flats); outer and
    // inner: the ring's diameters; labelSize: the size of "B" in the label
    // font (the labels' baseline offset). The item is not added to scene.
    FifthsSegmentItem(QGraphicsScene* scene, int negFifths, QFont font, QColor highlight, double outer,
                      double inner, QSize labelSize, bool shortNames, QGraphicsItem* parent = nullptr);
    ~FifthsSegmentItem() override;

    // The segment's key as a number of fifths (positive for sharps).
    int fifths() const { return m_fifths; }
    QColor fillColor() const { return m_fillColor; }
    QColor highlightColor() const { return m_highlightColor; }
    QGraphicsEllipseItem* disc() const { return m_disc; }
    GraphicsCharsItem* label() const { return m_label; }

    QRectF boundingRect() const override { return m_rect; }
    QPainterPath shape() const override { return m_path; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The fill colour of the segment of negFifths: light grey for C major,
    // deepening towards blue with the sharps and towards red with the flats.
    static QColor segmentColor(int negFifths);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    int m_fifths;
    QPointer<FifthsGraphicsScene> m_scene;   // receives the selection; null in another scene
    QRectF m_rect;
    QPainterPath m_path;
    QColor m_fillColor;
    QColor m_highlightColor;
    QGraphicsEllipseItem* m_disc = nullptr;
    GraphicsCharsItem* m_label = nullptr;
};
