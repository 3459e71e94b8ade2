/*
 * Builds two items that span a horizontal range: staff lines at chosen heights, and a sign
 * followed by repeated wave glyphs. Both constructors get the ends and the height from
 * rangePlacement, put the item at the first end and work in coordinates relative to it. The
 * colours must be set before childColor is read, since the children receive their colour on
 * creation; each child then enlarges the item's rectangle.
 */
#include "items/NotelinesItem.h"

#include "drawobj/CTrillObj.h"
#include "items/GraphicItemSupport.h"
#include "items/MusicGlyphs.h"
#include "view/GraphicsCharsItem.h"
#include "view/ItemBuildContext.h"
#include "view/StaveItem.h"

#include <QCoreApplication>
#include <QGraphicsLineItem>
#include <QPen>

namespace {

// The left x, right x and height of a horizontal range object, scene units:
// moved by the group offset, or the height by the minimum distance of its
// bounding rectangle.
void rangePlacement(const CHorizontalRangeObj* obj, const QPoint* offset, int& x1, int& x2, int& y)
{
    if (graphicitem::rangeEnds(obj, offset, x1, x2, y))
        return;
    // Reached only when rangeEnds returns false. ApplyMinDistY changes a copy, so the difference
    // of the two tops is the shift for y: a top moved from 100 to 80 gives -20.
    QRect bounds;
    obj->BoundingRect(bounds, nullptr);
    QRect fitted = bounds;
    obj->ApplyMinDistY(fitted, bounds.center().y() < obj->AnchorPoint(false).y());
    y += fitted.top() - bounds.top();
}

} // namespace

// ---- note lines ---------------------------------------------------------------------------------

NotelinesItem::NotelinesItem(CNotelinesObj* lines, const ItemBuildContext& context, const QPoint* offset)
    : DrawObjItem(lines, context), m_lines(lines)
{
    int x1 = 0, x2 = 0, y = 0;
    rangePlacement(lines, offset, x1, x2, y);
    setPos(x1, y);
    graphicitem::objectColors(quint32(lines->color), context, m_fgColor, m_bgColor);
    const QColor colour = childColor();
    const int l = graphicitem::lineDistance(lines);
    const int w1 = qMax(1, l / 10);
    // Relative to x1, where the item sits. A reversed range works too: x1 = 300 and x2 = 100 give
    // -200 to 0.
    const double left = qMin(x1, x2) - x1;
    const double right = qMax(x1, x2) - x1;

    for (int i = Notelines::FIRST; i <= Notelines::LAST; ++i) {
        const int kind = lines->lines.Line(i);
        const double at = -i * l;
        QGraphicsItem* child = nullptr;
        if (kind == 0)
            continue;
        if (kind == 2) {
            // Qt counts dashes in pen widths: l = 64 gives w1 = 6 and a pen of 3, so dashes of 6
            // and gaps of 12.
            QPen pen(colour, w1 / 2 >= 2 ? w1 / 2 : 1);
            pen.setDashPattern({2, 4});
            auto* dashed = new QGraphicsLineItem(QLineF(left, at, right, at), this);
            dashed->setPen(pen);
            child = dashed;
        } else {
            child = new NotelineItem(left, right, at, w1, l, colour, this);
        }
        addRect(child->mapRectToParent(child->boundingRect()));
    }
    m_rect.adjust(-50, -50, 50, 50);
    setStatusInfo(lines->description() + QLatin1Char(' ')
                      + QCoreApplication::translate("NotelinesItem", "(Grafikobjekt)"),
                  true);
}

NotelinesItem::~NotelinesItem() = default;

void NotelinesItem::setChildColor(const QColor& color, bool)
{
    // Its children are dashed lines and stave lines only.
    graphicitem::recolourChildren(this, color);
}

// ---- trill --------------------------------------------------------------------------------------

TrillItem::TrillItem(CTrillObj* trill, const ItemBuildContext& context, const QPoint* offset)
    : DrawObjItem(trill, context), m_trill(trill)
{
    int x1 = 0, x2 = 0, y = 0;
    rangePlacement(trill, offset, x1, x2, y);
    setPos(x1, y);
    const int length = x2 - x1;
    graphicitem::objectColors(quint32(trill->color), context, m_fgColor, m_bgColor);
    const QColor colour = childColor();
    const int l = graphicitem::lineDistance(trill);
    const MusicGlyphs glyphs(graphicitem::scoreOf(trill));
    const QFont font = graphicitem::musicFont(trill);
    const bool continuation = graphicitem::isContinuation(trill);

    const auto addRun = [&](int code, int x) {
        QFont drawFont;
        const QString text = glyphs.text(font, glyphCode(code), drawFont);
        auto* run = new GraphicsCharsItem(text, x, 0, drawFont, colour, Qt::AlignLeft, this, true);
        addRect(run->mapRectToParent(run->boundingRect()));
    };
    int x = 0;
    if (trill->tr && !continuation) {
        addRun(0x74, 0);
        m_sign = true;
        x = trill->ScaleValue(24);
    }
    // Waves start after the scaled 24 + 48 behind a sign, after 48 for manual placement without
    // one, and at 0 on a continuation.
    if (!continuation && (trill->tr || trill->IsManualPlacement()))
        x += trill->ScaleValue(48);
    // At least 1, or the loop below would not end.
    const int step = qMax(1, glyphs.isSmufl() ? l * 528 / 256 : trill->ScaleValue(64));
    // The last wave is added only if more than half of it fits: from x = 0 with step 100, a length
    // of 340 gives three waves and 360 gives four.
    while (x < length - step / 2) {
        addRun(0x6C, x);
        ++m_waves;
        x += step;
    }
    m_rect.adjust(-50, -50, 50, 50);
}

TrillItem::~TrillItem() = default;
