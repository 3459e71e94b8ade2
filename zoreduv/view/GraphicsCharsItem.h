#pragma once

#include "zoreduv_global.h"

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QRectF>
#include <QSize>
#include <QString>

class QGraphicsScene;

// The size of a one-line text's layout extent, each side to the nearest integer.
ZOREDUV_EXPORT QSize textSize(const QString& text, const QFont& font);
// The layout rectangle of a one-line text (moved left by its width for
// Qt::AlignRight, by half its width for Qt::AlignHCenter) and the same
// rectangle with the top and bottom of the text's ink.
ZOREDUV_EXPORT void textRects(const QString& text, const QFont& font, QRectF& layoutRect, QRectF& inkRect, int alignment);

// One string of the music or text font, anchored on its baseline at the
// item's position; left-aligned, right-aligned or centred on it.
class ZOREDUV_EXPORT GraphicsCharsItem : public QGraphicsItem
{
public:
    GraphicsCharsItem(const QString& text, double x, double y, const QFont& font, const QColor& color,
                      int alignment, QGraphicsItem* parent, bool realExtent);

    QString text() const { return m_text; }
    QFont font() const { return m_font; }
    QColor color() const { return m_color; }
    int alignment() const { return m_alignment; }
    void setAlignment(int alignment);
    void setColor(const QColor& color);

    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    void computeBounds();

    QString m_text;
    QFont m_font;
    QColor m_color;
    int m_alignment;
    bool m_realExtent;
    QRectF m_bounds;
};

// The lines of a multi-line label (carriage returns dropped, split at line
// feeds), one item each, centred as a block on y; rect is united with every
// line's rectangle; with a scene the items are added to it.
ZOREDUV_EXPORT void addTextLines(const QString& text, double x, double y, double lineHeight, const QFont& font, int alignment,
                  const QColor& color, QRectF& rect, QGraphicsItem* parent, QGraphicsScene* scene);
