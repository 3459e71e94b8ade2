#pragma once

#include "zoreduv_global.h"

#include "paint/PainterSavers.h"

#include <QColor>
#include <QGraphicsItem>
#include <QGraphicsRectItem>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QVector>

class ZoreduvViewImpl;

// Painter guards of the scene items: each changes one painter setting for a
// scope and puts it back exactly once (release() early, else at the end of
// the scope). Guards on one painter end in reverse order of creation.
class AntialiasGuard : public CPainterAntialiasSaver
{
public:
    AntialiasGuard(QPainter* painter, bool on) : CPainterAntialiasSaver(painter, on) {}
    void release() { restore(); }
};

class BrushGuard : public CPainterBrushSaver
{
public:
    BrushGuard(QPainter* painter, const QBrush& brush) : CPainterBrushSaver(painter, brush) {}
    void release() { restore(); }
};

class OpacityGuard : public CPainterOpacitySaver
{
public:
    OpacityGuard(QPainter* painter, double opacity) : CPainterOpacitySaver(painter, opacity) {}
    void release() { restore(); }
};

class PenGuard : public CPainterPenSaver
{
public:
    PenGuard(QPainter* painter, const QPen& pen) : CPainterPenSaver(painter, pen) {}
    PenGuard(QPainter* painter, const QColor& color, double width) : CPainterPenSaver(painter, color, width) {}
    void release() { restore(); }
};

class FontGuard : public CPainterFontSaver
{
public:
    FontGuard(QPainter* painter, const QFont& font) : CPainterFontSaver(painter, font) {}
    void release() { restore(); }
};

// The smooth-pixmap hint; the toolkit has no saver of its own for it.
class ZOREDUV_EXPORT SmoothPixmapGuard
{
public:
    SmoothPixmapGuard(QPainter* painter, bool on);
    ~SmoothPixmapGuard() { release(); }
    void release();

private:
    Q_DISABLE_COPY(SmoothPixmapGuard)
    QPainter* m_painter;
    bool m_saved;
    bool m_active = true;
};

// One line as a one-element line array.
ZOREDUV_EXPORT void drawLine(QPainter* painter, double x1, double y1, double x2, double y2);

// Alpha-correct blend from `from` (t = 0) to `to` (t = 1); t limited to 0..1.
ZOREDUV_EXPORT QColor mixColor(const QColor& from, const QColor& to, double t);

// The outline of an axis-parallel polygon with its corners rounded by up to
// radius (each corner by at most half of its shorter neighbouring edge).
ZOREDUV_EXPORT QPainterPath roundedOutlinePath(const QVector<QPointF>& points, double radius, bool closed);

// The band of a selection over several staves: its outline drawn with the
// view's complete-selection pen and brush, and an optional voice band. The
// destructor clears the creator's pointer to it.
class ZOREDUV_EXPORT SelItem : public QGraphicsItem
{
public:
    SelItem(const QPainterPath& outline, const QRectF& band, SelItem** backRef, QGraphicsItem* parent);
    ~SelItem() override;

    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPainterPath m_outline;
    QRectF m_band;
    SelItem** m_backRef;
    QRectF m_bounds;
};

// A rectangle item drawn shifted by a fixed number of device pixels.
class ZOREDUV_EXPORT GraphicsRectItemX : public QGraphicsRectItem
{
public:
    GraphicsRectItemX(double x, double y, double width, double height, QGraphicsItem* parent);
    void setPixelOffsetX(int dx, int dy = 0)
    {
        m_offsetX = dx;
        m_offsetY = dy;
        update();
    }
    int pixelOffsetX() const { return m_offsetX; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    int m_offsetX = 0;
    int m_offsetY = 0;
};

// The implementation of the first score view that shows the item's scene;
// null without scene or view.
ZOREDUV_EXPORT ZoreduvViewImpl* viewImplOfItem(const QGraphicsItem* item);
// Tells that view that the item's area changed (repaint and stale tiles).
ZOREDUV_EXPORT void notifyItemChanged(QGraphicsItem* item);

// Results and tests of isWideText (the values of the platform's text test).
enum WideTextFlag {
    WIDE_TEXT_ASCII = 0x0001,
    WIDE_TEXT_REVERSE = 0x0010,
    WIDE_TEXT_STATISTICS = 0x0002,
    WIDE_TEXT_REVERSE_STATISTICS = 0x0020,
    WIDE_TEXT_CONTROLS = 0x0004,
    WIDE_TEXT_REVERSE_CONTROLS = 0x0040,
    WIDE_TEXT_SIGNATURE = 0x0008,
    WIDE_TEXT_REVERSE_SIGNATURE = 0x0080,
    WIDE_TEXT_ILLEGAL_CHARS = 0x0100,
    WIDE_TEXT_ODD_LENGTH = 0x0200,
    WIDE_TEXT_DBCS_LEADBYTE = 0x0400,
    WIDE_TEXT_NULL_BYTES = 0x1000,
    WIDE_TEXT_UNICODE_MASK = 0x000F,
    WIDE_TEXT_REVERSE_MASK = 0x00F0,
    WIDE_TEXT_NOT_UNICODE_MASK = 0x0F00,
    WIDE_TEXT_NOT_ASCII_MASK = 0xF000
};
// Whether a buffer holds UTF-16 text (the XML reader's encoding guess).
// With flags the requested tests run and their results are written back.
ZOREDUV_EXPORT bool isWideText(const void* bytes, int length, int* flags);
