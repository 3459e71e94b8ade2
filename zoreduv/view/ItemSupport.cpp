/*
 * Shared drawing and lookup helpers for scene items, plus a test for UTF-16 text. The guard here
 * saves a painter hint and restores it once. roundedOutlinePath() works in two passes, first the
 * offsets at each corner, then the lines and arcs between them. Selection bands take their colours
 * from the view found by viewImplOfItem(), and notifyItemChanged() reports changes to the same
 * view. isWideText() stands apart from the drawing code and gathers evidence as flags before it
 * decides.
 */
#include "view/ItemSupport.h"

#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineF>
#include <QLinearGradient>
#include <QStyleOptionGraphicsItem>

#include <cmath>

SmoothPixmapGuard::SmoothPixmapGuard(QPainter* painter, bool on)
    : m_painter(painter)
    , m_saved(painter->testRenderHint(QPainter::SmoothPixmapTransform))
{
    // The old hint was read in the initialiser list, before it is overwritten here.
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, on);
}

void SmoothPixmapGuard::release()
{
    if (!m_active)
        return;
    // Clearing the flag makes the destructor's call do nothing after an early release().
    m_active = false;
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, m_saved);
}

void drawLine(QPainter* painter, double x1, double y1, double x2, double y2)
{
    const QLineF line(x1, y1, x2, y2);
    painter->drawLines(&line, 1);
}

QColor mixColor(const QColor& from, const QColor& to, double t)
{
    // The negated test also turns a NaN into 0.
    if (!(t > 0.0))
        t = 0.0;
    else if (t >= 1.0)
        t = 1.0;
    const double alpha = to.alphaF() * t + from.alphaF() * (1.0 - t);
    // Colour is weighted by its share of the final alpha. From fully transparent to opaque red at
    // t = 0.5, alpha is 0.5 and d is 1, so the result is pure red at half opacity. With both
    // alphas 0, plain t avoids dividing by zero.
    const double d = alpha > 0.0 ? to.alphaF() * t / alpha : t;
    QColor result;
    result.setRgbF(to.redF() * d + from.redF() * (1.0 - d), to.greenF() * d + from.greenF() * (1.0 - d),
                   to.blueF() * d + from.blueF() * (1.0 - d), alpha);
    return result;
}

namespace {

double manhattan(const QPointF& p)
{
    // For an axis-parallel vector this is simply its length.
    return std::fabs(p.x()) + std::fabs(p.y());
}

QPointF limited(const QPointF& p, double r)
{
    // Clamping each coordinate shortens an axis-parallel vector to at most r and keeps its
    // direction.
    return QPointF(qBound(-r, p.x(), r), qBound(-r, p.y(), r));
}

} // namespace

QPainterPath roundedOutlinePath(const QVector<QPointF>& points, double radius, bool closed)
{
    QPainterPath path;
    const int n = points.size();
    if (n < 2)
        return path;
    // Offsets start as zero; the two ends of an open path keep them, so the path reaches those
    // points exactly.
    QVector<QPointF> in(n), out(n);
    for (int i = 0; i < n; ++i) {
        if (!closed && (i == 0 || i == n - 1))
            continue;
        const QPointF p = points.at(i);
        const QPointF a = (points.at((i + n - 1) % n) - p) / 2.0;
        const QPointF b = (points.at((i + 1) % n) - p) / 2.0;
        // Halving the edges keeps neighbouring arcs from overlapping: edges of 10 and 4 with
        // radius 3 give 2 here.
        const double r = qMin(radius, qMin(manhattan(a), manhattan(b)));
        in[i] = limited(a, r);
        out[i] = limited(b, r);
    }
    // A closed path starts just behind corner 0, and the loop comes back to that corner last, when
    // k equals n.
    path.moveTo(points.at(0) + out.at(0));
    const int last = closed ? n : n - 1;
    for (int k = 1; k <= last; ++k) {
        const int j = k % n;
        const QPointF p = points.at(j);
        const QPointF i = in.at(j);
        const QPointF o = out.at(j);
        path.lineTo(p + i);
        // A zero offset means an open end, a zero radius or a repeated point; the line has reached
        // the point and no arc follows.
        if (i.isNull())
            continue;
        const double f = manhattan(i);
        // Incoming and outgoing offsets span a square at the corner, and the arc's centre is the
        // square's inner corner. For p = (10, 0), i = (-3, 0) and o = (0, 3) it is (7, 3).
        const QPointF c = p + i + o;
        const QRectF square(c.x() - f, c.y() - f, 2 * f, 2 * f);
        double start = 0.0;
        double sweep = 0.0;
        // Qt counts angles anticlockwise from three o'clock. In the example above the arc starts
        // at 90 degrees, point (7, 0), and sweeps -90 to (10, 3), which is p + o. The other
        // branches follow the same rule for the other directions.
        if (i.y() == 0.0 && i.x() < 0.0) {
            start = o.y() < 0.0 ? 270.0 : 90.0;
            sweep = o.y() < 0.0 ? 90.0 : -90.0;
        } else if (i.y() == 0.0 && i.x() > 0.0) {
            start = o.y() < 0.0 ? 270.0 : 90.0;
            sweep = o.y() < 0.0 ? -90.0 : 90.0;
        } else if (i.x() == 0.0 && i.y() < 0.0) {
            start = o.x() < 0.0 ? 0.0 : 180.0;
            sweep = o.x() < 0.0 ? -90.0 : 90.0;
        } else if (i.x() == 0.0 && i.y() > 0.0) {
            start = o.x() < 0.0 ? 0.0 : 180.0;
            sweep = o.x() < 0.0 ? 90.0 : -90.0;
        } else {
            // An edge that is not axis-parallel gets no arc.
            continue;
        }
        path.arcTo(square, start, sweep);
    }
    if (closed)
        path.closeSubpath();
    return path;
}

SelItem::SelItem(const QPainterPath& outline, const QRectF& band, SelItem** backRef, QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , m_outline(outline)
    , m_band(band)
    , m_backRef(backRef)
    , m_bounds(outline.boundingRect())
{
}

SelItem::~SelItem()
{
    // The destructor writes through this address, so the creator's pointer variable must outlive
    // the item; null means nobody is told.
    if (m_backRef)
        *m_backRef = nullptr;
}

void SelItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Pen, brush and voice colour belong to the view, so an item without one draws nothing.
    ZoreduvViewImpl* view = viewImplOfItem(this);
    if (!view)
        return;
    PenGuard pen(painter, view->complSelPen());
    BrushGuard brush(painter, view->complSelBrush());
    painter->drawPath(m_outline);
    const QColor voiceColor = view->complSelVoiceColor();
    if (voiceColor.alpha() > 0 && m_band.isValid()) {
        // The band fades in over its top fifth and out over its bottom fifth: 10 units each at a
        // height of 50.
        QLinearGradient gradient(m_band.topLeft(), m_band.bottomLeft());
        gradient.setColorAt(0.0, Qt::transparent);
        gradient.setColorAt(0.2, voiceColor);
        gradient.setColorAt(0.8, voiceColor);
        gradient.setColorAt(1.0, Qt::transparent);
        painter->fillRect(m_band, gradient);
    }
}

GraphicsRectItemX::GraphicsRectItemX(double x, double y, double width, double height, QGraphicsItem* parent)
    : QGraphicsRectItem(x, y, width, height, parent)
{
}

void GraphicsRectItemX::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    QRectF r = rect();
    const QTransform t = painter->deviceTransform();
    // Dividing by the scale turns device pixels into item units: an offset of 3 at scale 2 moves
    // 1.5 units. The zero test avoids a division by zero, for instance under a quarter turn.
    if (m_offsetX != 0 && t.m11() != 0.0)
        r.translate(m_offsetX / t.m11(), 0.0);
    if (m_offsetY != 0 && t.m22() != 0.0)
        r.translate(0.0, m_offsetY / t.m22());
    PenGuard penGuard(painter, pen());
    BrushGuard brushGuard(painter, brush());
    painter->drawRect(r);
}

ZoreduvViewImpl* viewImplOfItem(const QGraphicsItem* item)
{
    if (!item || !item->scene())
        return nullptr;
    const QList<QGraphicsView*> views = item->scene()->views();
    // Views of other classes may show the same scene and are passed over.
    for (QGraphicsView* v : views) {
        if (ZoreduvView* view = qobject_cast<ZoreduvView*>(v))
            return ZoreduvView::impl(view);
    }
    return nullptr;
}

void notifyItemChanged(QGraphicsItem* item)
{
    if (ZoreduvViewImpl* view = viewImplOfItem(item))
        view->invalidateItem(item);
}

bool isWideText(const void* bytes, int length, int* flags)
{
    // Without flags every test counts.
    const int request = flags ? *flags : 0xFFFF;
    if (!bytes || length < 2) {
        if (flags)
            *flags = 0;
        return false;
    }
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    int result = 0;
    // The odd-length test has to come first, as the next step can shorten the length by one.
    if (length % 2 != 0)
        result |= WIDE_TEXT_ODD_LENGTH;
    if (b[length - 1] == 0)
        --length;
    const int count = qMin(length / 2, 256);
    int below256 = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned lo = b[2 * i];
        const unsigned hi = b[2 * i + 1];
        // Bytes are joined low byte first: 41 00 gives 0x0041, and a leading FF FE gives the
        // signature 0xFEFF.
        const unsigned c = lo | (hi << 8);
        if (i == 0 && c == 0xFEFF)
            result |= WIDE_TEXT_SIGNATURE;
        if (i == 0 && c == 0xFFFE)
            result |= WIDE_TEXT_REVERSE_SIGNATURE;
        if (c < 256)
            ++below256;
        if (lo == 0 || hi == 0)
            result |= WIDE_TEXT_NULL_BYTES;
        if (c == 0x000D || c == 0x000A || c == 0x0009 || c == 0x0020 || c == 0x3000)
            result |= WIDE_TEXT_CONTROLS;
        // These are the values of the test above with their two bytes swapped.
        if (c == 0x0D00 || c == 0x0A00 || c == 0x0900 || c == 0x2000 || c == 0x0030)
            result |= WIDE_TEXT_REVERSE_CONTROLS;
    }
    // More than half must be below 256: 6 of 10 units pass, 5 do not.
    if (count > 0 && below256 * 2 > count)
        result |= WIDE_TEXT_STATISTICS;
    // Results that were not requested are dropped here, before the verdict, so they can neither
    // support nor veto it.
    result &= request;
    if (flags)
        *flags = result;
    // Signs of swapped bytes or of other text win over evidence in favour.
    if (result & (WIDE_TEXT_REVERSE_MASK | WIDE_TEXT_NOT_UNICODE_MASK))
        return false;
    return (result & (WIDE_TEXT_NOT_ASCII_MASK | WIDE_TEXT_STATISTICS | WIDE_TEXT_SIGNATURE | WIDE_TEXT_CONTROLS)) != 0;
}
