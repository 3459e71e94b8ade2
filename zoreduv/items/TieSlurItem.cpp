/*
 * Turns a line style and four Bézier points into a filled band and draws it. lineStyleWidths and
 * stretchedDashPeriod convert the style into thicknesses and a dash period, and TieItem derives
 * the four points from a height and two x positions. TieSlurItem takes its outline from bandPath,
 * directly or through a per-thread cache when path operations are needed. The outline is fixed at
 * construction; afterwards only the colour changes. TieItem paints just the marks behind the
 * curve, and its child TieSlurItem paints the curve itself.
 */
#include "items/TieSlurItem.h"

#include "base/SlurTieShape.h"
#include "base/ZoreduvTools.h"
#include "items/ItemChangeAnswer.h"
#include "items/MusicGlyphs.h"
#include "view/ItemSupport.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QLineF>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

// Style widths count in 1/32 of ld, and adding 16 before dividing by 32 rounds to the nearest
// unit. The thickness in the middle is enlarged by 4/3 because a cubic curve reaches only 3/4 of
// its control points' offset there. With ld 32, endWidth 2 and midWidth 5 the results are 2 and 2
// + 4 = 6, and the drawn middle is 2/4 + 6 * 3/4 = 5.
LineStyleWidths lineStyleWidths(const SlurTieShape& style, int ld)
{
    LineStyleWidths w;
    w.endThickness = std::max(1, (ld * style.endWidth + 16) / 32);
    const int d = mulDivRound(ld * 4, style.midWidth - style.endWidth, 3);
    w.midThickness = w.endThickness + (d + 16) / 32;
    // Without a dash distance, or with dashes filling the whole period, there are no gaps to cut.
    w.solid = style.dotDist == 0 || style.dotWidth == 100;
    return w;
}

// Takes n steps over the length and spreads one gap over them, so that n periods cover the length
// plus a gap and the last period's gap falls past the end. With ld 32, dotDist 30, dotWidth 60 and
// length 100, n is int(4.33) = 4, the step 25, the gap 10 and the period 110 / 4 = 27.5. A length
// of 0 gives a period of 0, which bandPath draws undashed.
double stretchedDashPeriod(const SlurTieShape& style, int ld, double length)
{
    const double q = std::max(1, ld * style.dotDist);
    const int n = std::max(1, int(32.0 * length / q + 1.0));
    const double step = length / n;
    return ((100 - style.dotWidth) * step / 100.0 + n * step) / n;
}

namespace tieslurband {

// What a band's outline is made of: equal inputs give equal outlines.
struct BandKey
{
    QPointF p0, c1, c2, p3;
    int endThickness = 0;
    int midThickness = 0;
    bool dashed = false;
    double period = 0.0;
    int dashPercent = 0;
};

// QPointF's == is fuzzy; the key compares and hashes the exact coordinates.
bool sameExactly(double a, double b)
{
    // Comparing the bits matches hashKey, which hashes the same bytes. 0.0 and -0.0 count as
    // different, which costs a second entry but cannot return a wrong outline.
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

// Has to cover each field of BandKey: one left out here would let bands of different shape share
// an outline, while one left out of hashKey would merely cause more collisions.
bool sameKey(const BandKey& a, const BandKey& b)
{
    const double x[] = {a.p0.x(), a.p0.y(), a.c1.x(), a.c1.y(), a.c2.x(), a.c2.y(), a.p3.x(), a.p3.y(), a.period};
    const double y[] = {b.p0.x(), b.p0.y(), b.c1.x(), b.c1.y(), b.c2.x(), b.c2.y(), b.p3.x(), b.p3.y(), b.period};
    for (int i = 0; i < 9; ++i) {
        if (!sameExactly(x[i], y[i]))
            return false;
    }
    return a.endThickness == b.endThickness && a.midThickness == b.midThickness && a.dashed == b.dashed
           && a.dashPercent == b.dashPercent;
}

uint hashKey(const BandKey& k)
{
    const double v[] = {k.p0.x(), k.p0.y(), k.c1.x(), k.c1.y(), k.c2.x(), k.c2.y(), k.p3.x(), k.p3.y(), k.period};
    uint h = qHashBits(v, sizeof(v));
    h = h * 31u + uint(k.endThickness);
    h = h * 31u + uint(k.midThickness);
    h = h * 31u + uint(k.dashed ? 1 : 0);
    h = h * 31u + uint(k.dashPercent);
    return h;
}

// The outlines that needed the costly path operations (a union for a bent
// curve, an intersection for dashes), per thread. Bands of equal shape recur
// throughout a score and again each time a page is built; the cache forgets
// everything when it is full.
class BandCache
{
public:
    // Different keys can have the same hash, so the entries under it, which QMultiHash keeps
    // adjacent, are compared in full until the hash changes. On a miss path is left untouched.
    bool find(const BandKey& key, QPainterPath& path) const
    {
        const uint h = hashKey(key);
        for (auto it = m_entries.constFind(h); it != m_entries.constEnd() && it.key() == h; ++it) {
            if (sameKey(it.value().key, key)) {
                path = it.value().path;
                return true;
            }
        }
        return false;
    }
    // Does not look for an equal key, so call it only after find has failed; otherwise the entry
    // would be stored twice. With 1024 entries present, the next insert empties the cache and
    // leaves one.
    void insert(const BandKey& key, const QPainterPath& path)
    {
        if (m_entries.size() >= kCapacity)
            m_entries.clear();
        m_entries.insert(hashKey(key), Entry{key, path});
    }
    void clear() { m_entries.clear(); }
    int size() const { return m_entries.size(); }

private:
    static const int kCapacity = 1024;
    struct Entry
    {
        BandKey key;
        QPainterPath path;
    };
    QMultiHash<uint, Entry> m_entries;
};

BandCache& bandCache()
{
    // One cache per thread, built on first use there, so no lock is needed; clearing it or asking
    // its size concerns the calling thread alone.
    static thread_local BandCache cache;
    return cache;
}

// Whether the plain band outlines the curve: its control points lie between
// its ends and the handles at the two ends turn to opposite sides of the line
// between the ends. Otherwise a second outline is united with the band.
bool isRegular(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p3)
{
    // angleTo yields 0 to 360 degrees, so 180 separates the two sides. An arch with handles
    // (25,-20) and (75,-20) between (0,0) and (100,0) gives about 39 and 141, both below 180, and
    // is not regular; an S-shaped curve gives one angle on either side and passes.
    const double a = QLineF(p0, p3).angleTo(QLineF(p0, c1));
    const double b = QLineF(p0, p3).angleTo(QLineF(p3, c2));
    return p0.x() < c1.x() && c2.x() < p3.x() && p0.x() < c2.x() && c1.x() < p3.x()
           && (b - 180.0) * (a - 180.0) <= 0.0;
}

} // namespace tieslurband

QPainterPath TieSlurItem::bandPath(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p3,
                                   int endThickness, int midThickness, bool dashed, double period, int dashPercent)
{
    // Both halves are integer divisions: a thickness of 5 gives 2 on either side, and an end
    // thickness of 1 gives 0, a pointed end.
    const double f = endThickness / 2;
    const double m = midThickness / 2;
    QPainterPath path;
    // The upper edge runs left to right and the lower one back. They are displaced in y only, so
    // the band gets narrower where the curve is steep.
    path.moveTo(p0.x(), p0.y() - f);
    path.cubicTo(c1.x(), c1.y() - m, c2.x(), c2.y() - m, p3.x(), p3.y() - f);
    path.lineTo(p3.x(), p3.y() + f);
    path.cubicTo(c2.x(), c2.y() + m, c1.x(), c1.y() + m, p0.x(), p0.y() + f);
    path.closeSubpath();

    if (!tieslurband::isRegular(p0, c1, c2, p3)) {
        QPainterPath extra;
        // The second outline displaces the curve in x, which gives steep stretches their width.
        // The direction in which the curve leaves p0 and reaches p3 decides which corners the
        // slanted ends join.
        if (c1.y() <= p0.y()) {
            extra.moveTo(p0.x(), p0.y() + f);
            extra.lineTo(p0.x() + f, p0.y() - f);
        } else {
            extra.moveTo(p0.x(), p0.y() - f);
            extra.lineTo(p0.x() + f, p0.y() + f);
        }
        if (p3.y() <= c2.y()) {
            extra.cubicTo(c1.x() + m, c1.y(), c2.x() + m, c2.y(), p3.x() + f, p3.y() + f);
            extra.lineTo(p3.x(), p3.y() - f);
        } else {
            extra.cubicTo(c1.x() + m, c1.y(), c2.x() + m, c2.y(), p3.x() + f, p3.y() - f);
            extra.lineTo(p3.x(), p3.y() + f);
        }
        extra.cubicTo(c2.x(), c2.y() + m, c1.x(), c1.y() + m, p0.x(), p0.y() + f);
        extra.closeSubpath();
        // United rather than added: under the path's default odd-even fill, overlapping outlines
        // would leave holes.
        path = path.united(extra);
    }

    // A period of 0 has to be kept out, since the loops below would not advance.
    if (dashed && period > 0.0) {
        // A Bézier curve stays within the hull of its control points, so their extremes bound the
        // centre line without computing the curve.
        const double minY = std::min({p0.y(), c1.y(), c2.y(), p3.y()});
        double maxY = std::max({p0.y(), c1.y(), c2.y(), p3.y()});
        const double minX = std::min({p0.x(), c1.x(), c2.x(), p3.x()});
        const double maxX = std::max({p0.x(), c1.x(), c2.x(), p3.x()});
        const double h = std::max(1, std::max(midThickness, endThickness));
        double top = minY;
        // A nearly flat curve is first given a height of h. At y 10 with thickness 6 the range
        // becomes 7 to 13, and the margin of h below widens it to 4 - 3 = 1 up to 19.
        if (maxY - minY < h) {
            const double grow = (h - (maxY - minY)) / 2.0;
            top -= grow;
            maxY += grow;
        }
        // The band also covers the thickness of the outline.
        top -= h;
        maxY += h;
        const double u = dashPercent * period / 100.0;
        QPainterPath dashes;
        // Counting from x = 0 instead of the curve's start keeps the dashes aligned to the item's
        // origin; those beside the curve vanish in the intersection.
        for (double x = 0.0; x < maxX; x += period)
            dashes.addRect(QRectF(x, top, u, maxY - top));
        if (minX < 0.0) {
            // Continues the same pattern to the left until a dash would end before the curve. With
            // period 27.5, dash 16.5 and minX -30, the dash at -27.5 is added and the one at -55
            // is not.
            for (double x = -period; x + u > minX; x -= period)
                dashes.addRect(QRectF(x, top, u, maxY - top));
        }
        path = path.intersected(dashes);
    }
    return path;
}

void TieSlurItem::clearBandCache()
{
    tieslurband::bandCache().clear();
}

int TieSlurItem::bandCacheSize()
{
    return tieslurband::bandCache().size();
}

TieSlurItem::TieSlurItem(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p3,
                         const QColor& color, int endThickness, int midThickness, bool dashed, double period,
                         int dashPercent, QGraphicsItem* parent)
    : QGraphicsItem(parent), m_dashed(dashed), m_color(color)
{
    // A plain band is quickly drawn; the outlines that need path operations
    // are shared through the cache.
    QPainterPath path;
    // Repeats the two conditions under which bandPath does path operations; keep them in step, or
    // costly outlines bypass the cache.
    if (tieslurband::isRegular(p0, c1, c2, p3) && !(dashed && period > 0.0)) {
        path = bandPath(p0, c1, c2, p3, endThickness, midThickness, dashed, period, dashPercent);
    } else {
        // The values follow the order of BandKey's fields. The colour is not among them, so bands
        // of different colours share one outline.
        const tieslurband::BandKey key{p0, c1, c2, p3, endThickness, midThickness, dashed, period, dashPercent};
        tieslurband::BandCache& cache = tieslurband::bandCache();
        if (!cache.find(key, path)) {
            path = bandPath(p0, c1, c2, p3, endThickness, midThickness, dashed, period, dashPercent);
            cache.insert(key, path);
        }
    }
    m_path = path;
    m_rect = path.boundingRect();
}

void TieSlurItem::setColor(const QColor& color)
{
    // The outline stays as it is, so a repaint is enough and no geometry change has to be
    // announced.
    m_color = color;
    update();
}

void TieSlurItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // A pen's stroke would reach beyond m_rect, which is the exact bounds of the filled path.
    PenGuard pen(painter, QPen(Qt::NoPen));
    BrushGuard brush(painter, QBrush(m_color));
    painter->drawPath(m_path);
}

TieItem::TieItem(NChord* note, int ld, int y, int x1, int x2, bool above, const QColor& color,
                 const SlurTieShape& style, QGraphicsItem* parent)
    : BaseItem(parent), m_note(note)
{
    setAcceptHoverEvents(true);
    // y grows downwards, so a tie above its note gets negative offsets. With ld 32, y 0, x1 100
    // and x2 300, a tie above has p0 (124,-24), c1 (164,-48), c2 (260,-48) and p3 (300,-24), and
    // rises to -42 in the middle.
    const int s = above ? -1 : 1;
    const int d = mulDivRound(24, ld, 32);
    const int e = mulDivRound(48, ld, 32);
    const int g = mulDivRound(40, ld, 32);
    x1 += d;
    // On a short tie the handles shrink to a quarter of its width, which keeps c1 left of c2.
    const int k = std::min(g, (x2 - x1) / 4);
    const QPointF p0(x1, y + s * d);
    const QPointF c1(x1 + k, y + s * e);
    const QPointF c2(x2 - k, y + s * e);
    const QPointF p3(x2, y + s * d);
    const LineStyleWidths w = lineStyleWidths(style, ld);
    double period = style.dotDist;
    if (!w.solid) {
        const double length = std::max({p0.x(), c1.x(), c2.x(), p3.x()}) - std::min({p0.x(), c1.x(), c2.x(), p3.x()});
        period = stretchedDashPeriod(style, ld, length);
    }
    m_curve = new TieSlurItem(p0, c1, c2, p3, color, w.endThickness, w.midThickness, !w.solid, period,
                              style.dotWidth, this);
    // The child stays at this item's origin, so its rectangle holds here unchanged; the 20 units
    // around it leave room for the highlight.
    m_rect = m_curve->boundingRect().adjusted(-20, -20, 20, 20);
    setStatusInfo(QCoreApplication::translate("TieItem", "Haltebogen"), false);
}

void TieItem::setColor(const QColor& color)
{
    if (m_curve)
        m_curve->setColor(color);
}

// Paints the collision mark first, then selection, then hover, so later ones lie on top. Without a
// view it draws none of them, but the curve, a separate item, still appears.
void TieItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    ZoreduvViewImpl* v = viewImplOfItem(this);
    if (!v)
        return;
    if (collisionMarks() != 0) {
        const QColor mark = v->collisionColor(collisionMarks());
        if (mark.isValid())
            painter->fillRect(m_rect, mark);
    }
    const double r = highlightCornerRadius();
    if (isSelected()) {
        const QPen pen = v->selectionPen();
        // Insetting by half the pen width keeps the whole stroke inside the bounding rectangle.
        const double w = pen.widthF() / 2.0;
        PenGuard penGuard(painter, pen);
        BrushGuard brushGuard(painter, v->selectionBrush());
        painter->drawRoundedRect(m_rect.adjusted(w, w, -w, -w), r, r, Qt::AbsoluteSize);
    }
    if (m_hovered) {
        const QPen pen = v->hoverPen();
        const double w = pen.widthF() / 2.0;
        PenGuard penGuard(painter, pen);
        BrushGuard brushGuard(painter, v->hoverBrush());
        painter->drawRoundedRect(m_rect.adjusted(w, w, -w, -w), r, r, Qt::AbsoluteSize);
    }
}

// The status text pushed here is taken back by the pop in hoverLeaveEvent, so the two handlers
// have to stay paired.
void TieItem::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    ZoreduvViewImpl* v = viewImplOfItem(this);
    if (!v || !v->isHoverFeedbackActive())
        return;
    m_hovered = true;
    update();
    notifyItemChanged(this);
    pushStatusInfo();
}

void TieItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    ZoreduvViewImpl* v = viewImplOfItem(this);
    if (!v || !v->isHoverFeedbackActive())
        return;
    m_hovered = false;
    update();
    notifyItemChanged(this);
    popStatusInfo();
}

QVariant TieItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // This change arrives after the selection has switched, so isSelected() already gives the new
    // state to whoever is notified.
    if (change == ItemSelectedHasChanged)
        notifyItemChanged(this);
    return itemChangeAnswer(change, value);
}
