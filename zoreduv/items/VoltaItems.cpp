/*
 * Builds the scene items for voltas and octave lines from their drawing objects. Both constructors
 * place the item at the left end of the range, then work in local coordinates with the line along
 * y = 0 from 0 to L, and prepare the outline, the texts and the dashes once. Texts and a solid
 * volta's lines are child items, while dashes are kept in m_dashPath and stroked by paint. A
 * colour change therefore has to reach both the children and m_pen.
 */
#include "items/VoltaItems.h"

#include "base/MusicFontRegistry.h"
#include "drawobj/CVoltaObj.h"
#include "items/GraphicItemSupport.h"
#include "items/MusicGlyphs.h"
#include "layout/TLogFont.h"
#include "scoredoc/Score.h"
#include "view/GraphicsCharsItem.h"
#include "view/ItemBuildContext.h"
#include "view/ItemSupport.h"
#include "view/StaveItem.h"

#include <QGraphicsLineItem>
#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace {

// The left x, right x and height of a volta or octave line in scene units:
// moved by the group offset, or the height by the minimum distance.
void spanPlacement(const CVoltaObj* obj, const QPoint* offset, int& x1, int& x2, int& y)
{
    if (!graphicitem::rangeEnds(obj, offset, x1, x2, y))
        obj->ApplyMinDistY(y, obj->y < 0);
}

// Dashes of length dash with gaps of gap from a towards b; a dash the end
// falls into is drawn up to the end.
void addDashes(QPainterPath& path, const QPointF& a, const QPointF& b, double dash, double gap)
{
    const QPointF v = b - a;
    const double length = std::hypot(v.x(), v.y());
    // A zero length would divide by zero below, and a dash of 0 without a gap would keep the loop
    // from advancing.
    if (length <= 0 || dash <= 0)
        return;
    const QPointF u = v / length;
    // A length of 10 with dash and gap 4 gives strokes from 0 to 4 and from 8 to 10, the last one
    // cut at the end.
    for (double s = 0; s < length; s += dash + gap) {
        path.moveTo(a + u * s);
        path.lineTo(a + u * qMin(s + dash, length));
    }
}

} // namespace

// ---- volta --------------------------------------------------------------------------------------

VoltaItem::VoltaItem(CVoltaObj* volta, const ItemBuildContext& context, const QPoint* offset)
    : DrawObjItemS(volta, context), m_volta(volta), m_dotted(volta->dotted)
{
    int x1 = 0, x2 = 0, y = 0;
    spanPlacement(volta, offset, x1, x2, y);
    setPos(x1 - 1, y);
    // A range that is empty or runs backwards still gets a length of 1, so L stays positive for
    // the geometry below.
    const double L = qMax(x2, x1 + 1) - x1;
    m_length = L;

    graphicitem::objectColors(quint32(volta->color), context, m_fgColor, m_bgColor);
    const QColor colour = childColor();
    const int l = graphicitem::lineDistance(volta);
    // A tenth of the line distance, but at least 1: Qt treats a pen of width 0 as cosmetic and
    // would not scale it with the view.
    const int w1 = qMax(1, l / 10);
    // Negative is upwards, so the sign of hy tells the outline code below on which side the hooks
    // lie.
    const double hy = volta->upBent ? -volta->ScaleValue(64) : volta->ScaleValue(64);
    const bool continuation = graphicitem::isContinuation(volta);
    // A continued piece has no hook at its start and an overrunning one none at its end, so an
    // open end shows that the volta runs on.
    m_leftHook = volta->leftBent && !continuation;
    m_rightHook = volta->rightBent && !volta->NoteRangeOverruns();

    if (!m_dotted) {
        const QPen pen(colour, w1);
        if (m_leftHook)
            (new QGraphicsLineItem(QLineF(0, 0, 0, hy), this))->setPen(pen);
        if (m_rightHook)
            (new QGraphicsLineItem(QLineF(L, 0, L, hy), this))->setPen(pen);
        new NotelineItem(0, L, 0, w1, l, colour, this);
    } else {
        m_pen = QPen(colour, w1);
        // A fifth of the hook makes it start and end with a dash: a hook of 64 gets dashes of 13,
        // at 0 to 13, 26 to 39 and 52 to 64.
        const double dash = qMax(1, int((std::abs(hy) + 2) / 5));
        // Runs from the hook's free end towards the line, so a dash begins at the tip.
        if (m_leftHook)
            addDashes(m_dashPath, QPointF(0, hy), QPointF(0, 0), dash, dash);
        if (m_rightHook)
            addDashes(m_dashPath, QPointF(L, hy), QPointF(L, 0), dash, dash);
        addDashes(m_dashPath, QPointF(0, 0), QPointF(L, 0), dash, dash);
    }

    // The outline: a band around the line and its hooks.
    const double o = l * 0.25 + 50;
    // One closed walk around the shape: the left end, the edge at -o towards the right, the right
    // end, and back along +o. Each of the three left variants ends on the -o edge, where the next
    // line picks up. With a line distance of 200, o is 100.
    QPainterPath out;
    if (!m_leftHook) {
        out.moveTo(-o, o);
        out.lineTo(-o, -o);
    } else if (hy > 0) {
        out.moveTo(o, o);
        out.lineTo(o, hy + o);
        out.lineTo(-o, hy + o);
        out.lineTo(-o, -o);
    } else {
        out.moveTo(-o, o);
        out.lineTo(-o, hy - o);
        out.lineTo(o, hy - o);
        out.lineTo(o, -o);
    }
    // With an upward right hook this edge stops at L - o, the hook's inner side, since the outline
    // turns up there.
    out.lineTo(volta->upBent && volta->rightBent ? L - o : L + o, -o);
    if (m_rightHook && hy < 0) {
        out.lineTo(L - o, hy - o);
        out.lineTo(L + o, hy - o);
        out.lineTo(L + o, o);
    } else if (m_rightHook) {
        out.lineTo(L + o, hy + o);
        out.lineTo(L - o, hy + o);
        out.lineTo(L - o, o);
    } else {
        out.lineTo(L + o, o);
    }
    out.closeSubpath();

    if (volta->ShowsNumbers() && !continuation) {
        m_numbers = volta->NumberLabel();
        const Score* score = graphicitem::scoreOf(volta);
        TLogFont logFont(TLogFont::TextFont, score ? &score->layout.style : nullptr);
        logFont.weight = 400;
        logFont.italic = 0;
        // The height follows the line distance: 12000 at 200, 6000 at 100. Without an owner it
        // stays at 12000.
        logFont.SetHeight(volta->Owner() ? 12000 * l / 200 : 12000);
        const double ty = volta->upBent ? -int(o) : volta->ScaleValue(64);
        auto* run = new GraphicsCharsItem(m_numbers, volta->ScaleValue(16), ty, logFont.ToQFont(true), colour,
                                          Qt::AlignLeft, this, true);
        // The box is mapped into this item's coordinates because it is merged with the outline,
        // which is given in them.
        const QRectF box = run->mapRectToParent(run->boundingRect());
        addRect(box);
        QPainterPath boxPath;
        boxPath.addRect(box);
        out = out.united(boxPath);
    }
    m_path = out;
    m_rect = out.boundingRect().adjusted(-50, -50, 50, 50);
    setFlag(ItemClipsToShape, true);
}

VoltaItem::~VoltaItem() = default;

void VoltaItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // The lines of a solid volta are child items that the scene paints itself, so just the dotted
    // form is stroked here.
    if (m_dotted) {
        PenGuard pen(painter, m_pen);
        BrushGuard brush(painter, Qt::NoBrush);
        painter->drawPath(m_dashPath);
    }
    // A dotted volta shows its feedback (collision marks included) only while hovered or selected.
    if (!m_dotted || isHovered() || isSelected())
        DrawObjItemS::paint(painter, option, widget);
}

void VoltaItem::setChildColor(const QColor& color, bool)
{
    // The dashes take their colour from m_pen and not from a child, so the pen is changed
    // separately and the item repainted.
    m_pen.setColor(color);
    graphicitem::recolourChildren(this, color);
    update();
}

// ---- octave line --------------------------------------------------------------------------------

OctaveClefItem::OctaveClefItem(COctaveClefObj* octave, const ItemBuildContext& context, const QPoint* offset)
    : DrawObjItemS(octave, context), m_octave(octave)
{
    int x1 = 0, x2 = 0, y = 0;
    spanPlacement(octave, offset, x1, x2, y);
    setPos(x1 - 1, y);
    const double L = qMax(x2, x1 + 1) - x1;
    m_length = L;

    graphicitem::objectColors(quint32(octave->color), context, m_fgColor, m_bgColor);
    const QColor colour = childColor();
    const int l = graphicitem::lineDistance(octave);
    const int w1 = qMax(1, l / 10);
    const int k = octave->ScaleValue(48);
    // The hook points up for a negative octave value and down otherwise.
    const int hy = octave->octave < 0 ? -k : k;
    const int size = octave->ScaleValue(32);
    const bool continuation = graphicitem::isContinuation(octave);
    const bool overruns = octave->NoteRangeOverruns();
    const MusicGlyphs glyphs(graphicitem::scoreOf(octave));

    double x = 0;
    QRectF textRect;
    // A continued piece repeats the sign only as a courtesy, and then in brackets.
    if (!continuation || octave->courtesyRepeat) {
        const bool smufl = glyphs.isSmufl();
        // With k 48 and size 32, a font that is not SMuFL puts the text at y 32; a SMuFL font puts
        // it at 44, or at 0 for a negative octave value.
        const int ty = !smufl ? (2 * k) / 3 : (octave->octave >= 0 ? k - size / 8 : 0);
        const bool twoOctaves = std::abs(octave->octave) == 2;
        const int code = twoOctaves ? 0xBA : (!octave->showSuffix ? 0x48 : 0x76);
        QFont glyphFont;
        QString sign = glyphs.text(graphicitem::musicFont(octave), glyphCode(code), glyphFont);
        // Replaces the sign in three cases. Two octaves with a positive value, and one octave with
        // a suffix and a positive value, keep the glyph chosen by code.
        if (smufl) {
            if (twoOctaves && octave->octave < 0)
                sign = QString(QChar(0xE516));
            else if (!twoOctaves && !octave->showSuffix)
                sign = QString(QChar(0xE510));
            else if (!twoOctaves && octave->octave < 0)
                sign = QString(QChar(0xE512));
            // Integer arithmetic, 40 becoming 30; the lower bound is needed because setPixelSize
            // requires a value above 0.
            glyphFont.setPixelSize(qMax(1, glyphFont.pixelSize() * 3 / 4));
        }
        QFont bracketFont;
        const bool courtesy = continuation && octave->courtesyRepeat;
        if (courtesy) {
            TLogFont logFont(TLogFont::TextFont);
            logFont.SetFaceName(L"Arial");
            logFont.SetHeight(octave->Owner() ? 6000 * l / 100 : 6000);
            bracketFont = logFont.ToQFont(true);
        }
        // Advances x by the width of the text, so the calls must follow reading order, and the
        // final x also fixes where the dashes begin.
        const auto addRun = [&](const QString& text, const QFont& font) {
            auto* run = new GraphicsCharsItem(text, x, ty, font, colour, Qt::AlignLeft, this, true);
            const QRectF box = run->mapRectToParent(run->boundingRect());
            addRect(box);
            textRect = textRect.isNull() ? box : textRect.united(box);
            x += textSize(text, font).width();
        };
        if (courtesy)
            addRun(QStringLiteral("("), bracketFont);
        addRun(sign, glyphFont);
        if (courtesy)
            addRun(QStringLiteral(")"), bracketFont);
    }
    // Leaves half of size after the text. On a continued piece without a sign x is still 0, so
    // with size 32 the dashes begin at 16.
    const double o = x + size / 2;
    m_dashStart = o;

    // The outline: the texts' rectangle and a band along the line and the hook.
    const QRectF R = textRect.adjusted(-50, -50, 50, 50);
    // A quarter of the hook's height, rounded, serves as both dash and gap: k 48 gives h 12, and
    // the band reaches u = 37 to either side of the line.
    const int h = qMax(1, (k + 2) / 4);
    const double u = h + 25;
    // Starts the band at the right edge of the text rectangle, or at the first dash if that lies
    // further right.
    const double m = qMax(R.right(), o);
    QPainterPath band;
    band.moveTo(m, -u);
    band.lineTo(m, u);
    if (overruns) {
        band.lineTo(L + u, u);
        band.lineTo(L + u, -u);
    } else if (octave->rightBent && hy > 0) {
        band.lineTo(L - u, u);
        band.lineTo(L - u, hy);
        band.lineTo(L + u, hy);
        band.lineTo(L + u, -u);
    } else if (octave->rightBent) {
        band.lineTo(L + u, u);
        band.lineTo(L + u, hy);
        band.lineTo(L - u, hy);
        band.lineTo(L - u, -u);
    } else {
        band.lineTo(L + u, u);
        band.lineTo(L + u, -u);
    }
    band.closeSubpath();
    QPainterPath box;
    box.addRect(R);
    m_path = box.united(band);
    m_rect = R.united(band.boundingRect());

    // The dashes, then (unless the line runs on) a solid last stretch and the hook.
    m_pen = QPen(colour, w1);
    double at = o;
    if (overruns) {
        // A line that runs on gets whole dashes only. From 16 with h 12 and L 100 they start at
        // 16, 40, 64 and 88, the last ending exactly at L.
        for (; at + h <= L; at += 2 * h) {
            m_dashPath.moveTo(at, 0);
            m_dashPath.lineTo(at + h, 0);
        }
    } else {
        // Stops early to leave a solid end of roughly twice size. With L 200 and size 32 the limit
        // is 136: dashes start at 16 up to 112, and the solid stretch runs from 136 to 200.
        for (; at + h <= L - 2 * size; at += 2 * h) {
            m_dashPath.moveTo(at, 0);
            m_dashPath.lineTo(at + h, 0);
        }
        // On a short line the text may already reach past L; the stretch would then be drawn
        // backwards.
        if (at < L) {
            m_dashPath.moveTo(at, 0);
            m_dashPath.lineTo(L, 0);
        }
        if (octave->rightBent) {
            m_dashPath.moveTo(L, 0);
            m_dashPath.lineTo(L, hy);
        }
    }
    setFlag(ItemClipsToShape, true);
}

OctaveClefItem::~OctaveClefItem() = default;

void OctaveClefItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    {
        // The block ends the guards before the base class paints. Unlike a dotted volta, the
        // octave line calls the base class in any state.
        PenGuard pen(painter, m_pen);
        BrushGuard brush(painter, Qt::NoBrush);
        painter->drawPath(m_dashPath);
    }
    DrawObjItemS::paint(painter, option, widget);
}

void OctaveClefItem::setChildColor(const QColor& color, bool)
{
    // The sign and its brackets are children, while the line and the hook depend on m_pen, so both
    // are updated.
    m_pen.setColor(color);
    graphicitem::recolourChildren(this, color);
    update();
}
