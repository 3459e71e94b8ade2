/*
 * Turns lines, hairpins, numbered brackets and wavy lines into scene items. Each constructor asks
 * its object for two scene end points, sits at the first and works with the difference d, so the
 * geometry is relative to p1. It then makes the visible strokes and, separately, a wider outline
 * in m_path, from which m_rect is derived. The first three draw through child line items and
 * recolour those; the wavy line paints a filled path of its own and has to recolour its pen and
 * brush instead.
 */
#include "items/LineItems.h"

#include "base/ZoreduvTools.h"
#include "drawobj/CBracketObj.h"
#include "drawobj/CLineObj.h"
#include "drawobj/CWavyLineObj.h"
#include "drawobj/CWedgeObj.h"
#include "items/GraphicItemSupport.h"
#include "items/MusicGlyphs.h"
#include "view/GraphicsCharsItem.h"
#include "view/ItemBuildContext.h"
#include "view/ItemSupport.h"

#include <QGraphicsLineItem>
#include <QPainter>

#include <cmath>

namespace {

// The parent item owns the new line and deletes it along with its other children.
QGraphicsLineItem* addLine(QGraphicsItem* parent, const QPointF& a, const QPointF& b, const QPen& pen)
{
    auto* line = new QGraphicsLineItem(QLineF(a, b), parent);
    line->setPen(pen);
    return line;
}

void recolourLines(const QGraphicsItem* item, const QColor& color)
{
    for (QGraphicsItem* child : item->childItems()) {
        if (auto* line = dynamic_cast<QGraphicsLineItem*>(child)) {
            // The pen is copied and changed in colour alone, so width and cap style survive.
            QPen pen = line->pen();
            pen.setColor(color);
            line->setPen(pen);
        }
    }
}

// Half of v to the nearest integer.
int halved(int v)
{
    // For lengths of zero or more a half is rounded up: 5 gives 3, 4 gives 2.
    return (v + 1) / 2;
}

// One wave figure from a to b (integer frame arithmetic, products to the nearest unit).
void addWaveFigure(QPainterPath& path, const QPoint& a, const QPoint& b)
{
    const QPoint v = b - a;
    const int B = int(std::hypot(double(v.x()), double(v.y())));
    // Coinciding points would make B a zero divisor in the products below, so they add nothing to
    // the path.
    if (B == 0)
        return;
    // Maps figure coordinates to the path: x runs along a to b, y at right angles to it. For a
    // horizontal figure running to the right, at(x, y) is simply a + (x, y).
    const auto at = [&](int x, int y) {
        return QPointF(a.x() + mulDivRound(x, v.x(), B) - mulDivRound(y, v.y(), B),
                       a.y() + mulDivRound(y, v.x(), B) + mulDivRound(x, v.y(), B));
    };
    // For B = 160, C is 80, D is 60 and E is 10. The curve goes out from (0, 0) to (160, 0), steps
    // down to (160, 10) and returns to (0, 10) with different control points, enclosing a band
    // that the brush fills.
    const int C = (B + 1) / 2;
    const int D = (3 * B + 4) / 8;
    const int E = (B + 8) / 16;
    path.moveTo(at(0, 0));
    path.cubicTo(at(C, -C), at(C, C), at(B, 0));
    path.lineTo(at(B, E));
    path.cubicTo(at(D, B + E - D), at(D, E - D), at(0, E));
    path.closeSubpath();
}

} // namespace

// ---- line ---------------------------------------------------------------------------------------

LineItem::LineItem(CLineObj* line, const ItemBuildContext& context, const QPoint* offset)
    : DrawObjItemS(line, context), m_line(line)
{
    QPoint p1, p2;
    line->SceneEndPoints(p1, p2, offset);
    // Every coordinate from here on is relative to p1, so the line starts at (0, 0) and ends at d.
    setPos(p1);
    const QPointF d = p2 - p1;
    graphicitem::objectColors(quint32(line->color), context, m_fgColor, m_bgColor);
    const int w = line->ScaleLength(line->lineWidth);
    addLine(this, QPointF(0, 0), d, QPen(childColor(), w, Qt::SolidLine, Qt::FlatCap));
    line->HitPath(m_path, QPointF(0, 0), d);
    m_rect = m_path.boundingRect().adjusted(-75, -75, 75, 75);
    setFlag(ItemClipsToShape, true);
}

LineItem::~LineItem() = default;

void LineItem::setChildColor(const QColor& color, bool)
{
    recolourLines(this, color);
}

// ---- hairpin ------------------------------------------------------------------------------------

WedgeItem::WedgeItem(CWedgeObj* wedge, const ItemBuildContext& context, const QPoint* offset)
    : DrawObjItemS(wedge, context), m_wedge(wedge)
{
    QPoint p1, p2;
    wedge->SceneEndPoints(p1, p2, offset);
    setPos(p1);
    const QPointF d = p2 - p1;
    graphicitem::objectColors(quint32(wedge->color), context, m_fgColor, m_bgColor);
    const int l = graphicitem::lineDistance(wedge);
    const int w = wedge->ScaleLength(wedge->lineWidth);

    // A part that continues on the next system ends half open; its continuation starts half open.
    int h = wedge->Span() / 2;
    // n is the half opening at the narrow end and h that at the wide end. A decrescendo has its
    // wide end on the left, so continuation and overrun change roles there.
    int n = 0;
    const bool continuation = graphicitem::isContinuation(wedge);
    const bool overruns = wedge->NoteRangeOverruns();
    if (!wedge->IsDecrescendo()) {
        // n has to be taken before h is halved. With a span of 32, h is 16; a crescendo part that
        // both continues and overruns gets n = 8 and h = 8, hence parallel lines. The other order
        // would make n 4.
        if (continuation)
            n = halved(h);
        if (overruns)
            h = halved(h);
    } else {
        if (overruns)
            n = halved(h);
        if (continuation)
            h = halved(h);
    }
    // The wide end keeps at least one unit of opening after scaling, while the narrow end may
    // close to 0.
    h = qMax(1, wedge->ScaleValue(h));
    n = wedge->ScaleValue(n);
    m_narrow = n;
    m_wide = h;

    const QPen pen(childColor(), w);
    QLineF upper, lower;
    if (!wedge->IsDecrescendo()) {
        upper = QLineF(0, -n, d.x(), d.y() - h);
        lower = QLineF(0, n, d.x(), d.y() + h);
    } else {
        upper = QLineF(0, -h, d.x(), d.y() - n);
        lower = QLineF(0, h, d.x(), d.y() + n);
    }
    addLine(this, upper.p1(), upper.p2(), pen);
    addLine(this, lower.p1(), lower.p2(), pen);
    const double side = qMax(l / 4, w / 2 + 50);
    // The outline consists of a thick band around each stroke, not the whole area between them.
    m_path = thickLinePath(upper.p1(), upper.p2(), side).united(thickLinePath(lower.p1(), lower.p2(), side));
    m_rect = m_path.boundingRect().adjusted(-50, -50, 50, 50);
    setFlag(ItemClipsToShape, true);
}

WedgeItem::~WedgeItem() = default;

void WedgeItem::setChildColor(const QColor& color, bool)
{
    recolourLines(this, color);
}

// ---- bracket ------------------------------------------------------------------------------------

BracketItem::BracketItem(CBracketObj* bracket, const ItemBuildContext& context, const QPoint* offset)
    : DrawObjItemS(bracket, context), m_bracket(bracket)
{
    QPoint p1, p2;
    bracket->SceneEndPoints(p1, p2, offset);
    setPos(p1);
    const QPointF d = p2 - p1;
    graphicitem::objectColors(quint32(bracket->color), context, m_fgColor, m_bgColor);
    const int l = graphicitem::lineDistance(bracket);
    const int w = bracket->ScaleLength(bracket->lineWidth);
    const QString number = QString::number(bracket->number);
    const double side = qMax(l / 4, w / 2 + 75);
    const QPointF mid((p1.x() + p2.x()) / 2.0 - p1.x(), (p1.y() + p2.y()) / 2.0 - p1.y());

    if (bracket->orientation != CBracketObj::OrientationNone) {
        // g is half the gap left for the number: 32 stored units per digit, but no more than half
        // the horizontal extent, so that the two pieces do not overlap.
        const int g = qMin((p2.x() - p1.x()) / 2, bracket->ScaleValue(number.size() * 32));
        int s = 0;
        if (p1.x() != p2.x()) {
            // s is the line's rise over g, rounded to the nearest unit, which keeps both gap ends
            // on a sloping bracket. With 1000 across, 100 down and g = 180, s is 18.
            const double slope = double(p2.y() - p1.y()) * g / double(p2.x() - p1.x());
            s = int(slope < 0 ? slope - 0.5 : slope + 0.5);
        }
        // Orientation 1 turns the hooks upwards, as scene y grows downwards; other values with a
        // line turn them down.
        const int hook = bracket->ScaleValue(32) * (bracket->orientation == 1 ? -1 : 1);
        const QPen pen(childColor(), w);
        // The number 1 is not printed, so its line needs no gap.
        if (bracket->number == 1) {
            addLine(this, QPointF(0, 0), d, pen);
            m_path = thickLinePath(QPointF(0, 0), d, side);
        } else {
            const QPointF gapStart(mid.x() - g, mid.y() - s);
            const QPointF gapEnd(mid.x() + g, mid.y() + s);
            addLine(this, QPointF(0, 0), gapStart, pen);
            addLine(this, gapEnd, d, pen);
            m_path = thickLinePath(QPointF(0, 0), gapStart, side).united(thickLinePath(gapEnd, d, side));
        }
        addLine(this, QPointF(0, 0), QPointF(0, hook), pen);
        addLine(this, d, d + QPointF(0, hook), pen);
        m_path = m_path.united(thickLinePath(QPointF(0, 0), QPointF(0, hook), side / 2, side));
        m_path = m_path.united(thickLinePath(d, d + QPointF(0, hook), side / 2, side));
    }

    if (bracket->number != 1) {
        // The digits of the music font: each character's code plus 198.
        QString codes;
        // The digit 3 has the code 51 and becomes 249.
        for (QChar c : number)
            codes.append(QChar(ushort(c.unicode() + 198)));
        const MusicGlyphs glyphs(graphicitem::scoreOf(bracket));
        QPointF at = mid;
        // The offset counts in 1/256 of a line distance. The first digit's offset moves the whole
        // run.
        if (glyphs.isSmufl())
            at += QPointF(glyphs.symbolOffset(codes.at(0).unicode())) * (l / 256.0);
        QFont drawFont;
        const QString text =
            glyphs.text(graphicitem::musicFont(bracket, graphicitem::ownerIsSmall(bracket)), codes, drawFont);
        auto* run = new GraphicsCharsItem(text, at.x(), at.y(), drawFont, childColor(), Qt::AlignHCenter, this, true);
        const double grow = bracket->ScaleValue(4);
        // The number's box joins the outline, so the gap in the line still belongs to the bracket.
        QPainterPath box;
        box.addRect(run->mapRectToParent(run->boundingRect()).adjusted(-grow, -grow, grow, grow));
        m_path = m_path.united(box);
    }
    m_rect = m_path.boundingRect().adjusted(-75, -75, 75, 75);
    setFlag(ItemClipsToShape, true);
}

BracketItem::~BracketItem() = default;

void BracketItem::setChildColor(const QColor& color, bool visible)
{
    // This reaches line children alone; the number is a glyph run and is skipped here.
    recolourLines(this, color);
    DrawObjItemS::setChildColor(color, visible);
}

// ---- wavy line ----------------------------------------------------------------------------------

WavyLineItem::WavyLineItem(CWavyLineObj* wavy, const ItemBuildContext& context, const QPoint* offset)
    : DrawObjItemS(wavy, context), m_wavy(wavy)
{
    QPoint p1, p2;
    wavy->SceneEndPoints(p1, p2, offset);
    setPos(p1);
    graphicitem::objectColors(quint32(wavy->color), context, m_fgColor, m_bgColor);
    const int l = graphicitem::lineDistance(wavy);
    QPoint d = p2 - p1;

    // Distances in stored units (32 to a line distance), as the wave length is.
    const int waveLen = qBound(8, int(wavy->waveLen), 240);
    // Scene length is converted back to stored units so that it can be divided by waveLen. The
    // lower bound of 1 on dist below keeps it usable as a divisor when both ends coincide.
    const double unscaled = std::hypot(double(d.x()), double(d.y())) * 32.0 / wavy->StaveScale();
    const int dist = qMax(1, int(unscaled));
    // Rounds to the nearest whole count: a distance of 100 with waves of 24 gives 112 / 24 = 4.
    // With fullWaves the segment shrinks to 96; without it the four figures stretch to 25 each.
    const int waves = qMax(1, (dist + waveLen / 2) / waveLen);
    if (wavy->fullWaves)
        d = QPoint(mulDivRound(d.x(), waveLen * waves, dist), mulDivRound(d.y(), waveLen * waves, dist));
    m_waves = waves;

    m_pen = QPen(childColor());
    m_brush = QBrush(childColor());
    // Each end is computed from d instead of adding up steps, so neighbouring figures share a
    // point and the last one ends exactly on d. For 100 in 3 waves the x values are 0, 33, 66 and
    // 100.
    for (int k = 1; k <= waves; ++k)
        addWaveFigure(m_wavePath, QPoint((k - 1) * d.x() / waves, (k - 1) * d.y() / waves),
                      QPoint(k * d.x() / waves, k * d.y() / waves));

    QPainterPath axis;
    axis.moveTo(0, 0);
    axis.lineTo(d);
    // The outline follows the straight axis and widens with the wave length: l = 180 and waveLen =
    // 24 give 90 + 75 = 165.
    m_path = graphicitem::strokeOf(axis, QPen(Qt::black, l * waveLen / 48 + 75, Qt::SolidLine, Qt::SquareCap));
    m_rect = m_path.boundingRect().united(m_wavePath.boundingRect());
    setFlag(ItemClipsToShape, true);
}

WavyLineItem::~WavyLineItem() = default;

void WavyLineItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    {
        PenGuard pen(painter, m_pen);
        BrushGuard brush(painter, m_brush);
        painter->drawPath(m_wavePath);
    }
    // The base class paints second, so whatever it draws lies over the wave.
    DrawObjItemS::paint(painter, option, widget);
}

void WavyLineItem::setChildColor(const QColor& color, bool)
{
    m_pen.setColor(color);
    m_brush.setColor(color);
    update();
}
