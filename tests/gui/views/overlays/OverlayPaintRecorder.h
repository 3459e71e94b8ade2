/*
 * A QPainter opened on a PaintRecorder gets its RecordingEngine from paintEngine() and reports
 * state changes to updateState() before the draw calls that rely on them. The engine caches that
 * state, and the draw functions end in add(), which stamps the cached values on a new PaintItem.
 * Because the engine declares all features, the painter leaves transforming to it, so the draw
 * functions map their own geometry. Items pile up in paint order, over several paintings if need
 * be, until clear() empties the list.
 */
#pragma once

// A paint device that records what is painted on it instead of rasterising:
// every filled or stroked shape with the pen, brush, opacity and
// antialiasing in force, its geometry mapped to device coordinates. Tests
// check painting through it, never through pixels.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QBrush>
#include <QTransform>
#include <QVector>

#include <memory>

namespace overlaypaint {

struct PaintItem
{
    enum Kind { Rect, Line, Ellipse, Path, Polygon, Image, Text };
    Kind kind = Rect;
    QRectF rect;   // Rect, Ellipse, Image, the bounds of Path and Polygon
    QLineF line;   // Line
    QPen pen;
    QBrush brush;
    double opacity = 1.0;
    bool antialiased = false;

    // The colour is compared with its alpha, but the painter's opacity is kept apart: opaque red
    // painted at opacity 0.5 still matches opaque red, with 0.5 in opacity.
    bool filledWith(const QColor& c) const { return brush.style() != Qt::NoBrush && brush.color() == c; }
    bool strokedWith(const QColor& c) const { return pen.style() != Qt::NoPen && pen.color() == c; }
};

class RecordingEngine : public QPaintEngine
{
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // Reads just what the dirty flags name; the rest keeps its last value, so the members must
    // live on between calls.
    void updateState(const QPaintEngineState& s) override
    {
        const QPaintEngine::DirtyFlags f = s.state();
        if (f & DirtyPen)
            m_pen = s.pen();
        if (f & DirtyBrush)
            m_brush = s.brush();
        if (f & DirtyOpacity)
            m_opacity = s.opacity();
        if (f & DirtyTransform)
            m_transform = s.transform();
        if (f & DirtyHints)
            m_aa = s.renderHints() & QPainter::Antialiasing;
    }

    // Under a rotation mapRect gives the bounding box of the turned rectangle, not its outline.
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            add(PaintItem::Rect, m_transform.mapRect(rects[i]));
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            add(PaintItem::Rect, m_transform.mapRect(QRectF(rects[i])));
    }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            // The rect stays null for lines; the reference from add() is used at once, before
            // another append can move the items.
            PaintItem& it = add(PaintItem::Line, QRectF());
            it.line = m_transform.map(lines[i]);
        }
    }
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            PaintItem& it = add(PaintItem::Line, QRectF());
            it.line = m_transform.map(QLineF(lines[i]));
        }
    }
    void drawEllipse(const QRectF& r) override { add(PaintItem::Ellipse, m_transform.mapRect(r)); }
    void drawEllipse(const QRect& r) override { drawEllipse(QRectF(r)); }
    void drawPath(const QPainterPath& path) override
    {
        add(PaintItem::Path, m_transform.map(path).boundingRect());
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        // The draw mode is not recorded, so polylines arrive as Polygon items too.
        add(PaintItem::Polygon, m_transform.map(QPolygonF(QVector<QPointF>(points, points + count))).boundingRect());
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        QVector<QPointF> pts;
        for (int i = 0; i < count; ++i)
            pts.append(points[i]);
        drawPolygon(pts.constData(), count, mode);
    }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override
    {
        add(PaintItem::Image, m_transform.mapRect(r));
    }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        add(PaintItem::Image, m_transform.mapRect(r));
    }
    void drawTiledPixmap(const QRectF& r, const QPixmap&, const QPointF&) override
    {
        add(PaintItem::Image, m_transform.mapRect(r));
    }
    void drawTextItem(const QPointF& p, const QTextItem&) override
    {
        // Keeps just the mapped position with an empty size; the string is dropped.
        add(PaintItem::Text, QRectF(m_transform.map(p), QSizeF(0, 0)));
    }

    QVector<PaintItem> items;

private:
    // The reference points into items and holds only until the next append or clear().
    PaintItem& add(PaintItem::Kind kind, const QRectF& r)
    {
        PaintItem it;
        it.kind = kind;
        it.rect = r;
        it.pen = m_pen;
        it.brush = m_brush;
        it.opacity = m_opacity;
        it.antialiased = m_aa;
        items.append(it);
        return items.last();
    }

    QPen m_pen;
    QBrush m_brush;
    double m_opacity = 1.0;
    QTransform m_transform;
    bool m_aa = false;
};

class PaintRecorder : public QPaintDevice
{
public:
    explicit PaintRecorder(QSize size) : m_size(size), m_engine(std::make_unique<RecordingEngine>()) {}
    ~PaintRecorder() override = default;

    QPaintEngine* paintEngine() const override { return m_engine.get(); }
    const QVector<PaintItem>& items() const { return m_engine->items; }
    // Drops the items but not the pen, brush or other state cached in the engine.
    void clear() { m_engine->items.clear(); }

    // Returns copies in paint order, which outlast a clear(), unlike the reference from items().
    QVector<PaintItem> ofKind(PaintItem::Kind kind) const
    {
        QVector<PaintItem> out;
        for (const PaintItem& it : items()) {
            if (it.kind == kind)
                out.append(it);
        }
        return out;
    }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Millimetres for the 96 dpi reported below, as 25.4 / 96 in whole numbers;
            // multiplying first keeps the precision: 900 pixels give 228600 / 960 = 238.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this ratio in its own fixed-point scale, so a ratio of 1 is passed as
            // that scale itself.
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    std::unique_ptr<RecordingEngine> m_engine;
};

} // namespace overlaypaint
