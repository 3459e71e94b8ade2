/*
 * Builds a free slur from its four control points as one visible curve child. The points are
 * either shifted by a given offset or moved vertically to keep the slur's minimum distance, then
 * made relative to the first one, where the item is placed. A second, thicker curve is never shown
 * and only supplies the item's rectangle and hit path. Later colour changes reach the visible
 * curve through the child list.
 */
#include "items/SlurItem.h"

#include "drawobj/CSlurObj.h"
#include "items/MusicGlyphs.h"
#include "items/TieSlurItem.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"
#include "view/ItemBuildContext.h"

#include <algorithm>

SlurItem::SlurItem(CSlurObj* slur, const ItemBuildContext& context, const QPoint* offset)
    : DrawObjItemS(slur, context), m_slur(slur)
{
    QPoint points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = slur->AbsolutePoint(i);
    if (offset) {
        for (QPoint& p : points)
            p += *offset;
    } else {
        // Without an offset the fitted copy of the bounds shows how far the slur must move. Only
        // the difference of the tops is applied, so all four points shift alike and the curve
        // keeps its form.
        QRect bounds;
        slur->BoundingRect(bounds, context.host);
        QRect fitted = bounds;
        slur->ApplyMinDistY(fitted, bounds.center().y() < slur->AnchorPoint(false).y());
        const int dy = fitted.top() - bounds.top();
        for (QPoint& p : points)
            p.ry() += dy;
    }
    setPos(points[0]);
    QPointF curve[4];
    for (int i = 0; i < 4; ++i)
        curve[i] = QPointF(points[i] - points[0]);

    NoteObj* owner = slur->Owner();
    const Stave* stave = owner && owner->voice ? owner->voice->stave : nullptr;
    const int ld = stave ? stave->LineDist() : 100;
    const SlurTieShape style = slur->EffectiveForm();
    const LineStyleWidths w = lineStyleWidths(style, ld);

    m_fgColor = objectColor(quint32(slur->color));
    m_bgColor = context.colorMode ? libraryColor(3) : m_fgColor;
    const QColor curveColor = (context.colorMode && !isHighlighted()) ? libraryColor(3) : m_fgColor;

    // A temporary without a parent, read for its shape only. At line distance 100 it is 100 units
    // thicker than the drawn curve, at the ends and in the middle.
    const TieSlurItem outline(curve[0], curve[1], curve[2], curve[3], Qt::black, w.endThickness + ld / 2 + 50,
                              w.midThickness + ld / 2 + 50, false, 0.0, 100);
    double period = style.dotDist;
    if (!w.solid) {
        double minX = curve[0].x();
        double maxX = minX;
        for (const QPointF& p : curve) {
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
        }
        // A broken line gets its dash period from the curve's horizontal extent, taken over all
        // four control points.
        period = stretchedDashPeriod(style, ld, maxX - minX);
    }
    new TieSlurItem(curve[0], curve[1], curve[2], curve[3], curveColor, w.endThickness, w.midThickness, !w.solid,
                    period, style.dotWidth, this);
    m_rect = outline.boundingRect().adjusted(-m_hitMargin / 2, -m_hitMargin / 2, m_hitMargin / 2, m_hitMargin / 2);
    m_path = outline.path();
    setFlag(ItemClipsToShape, true);
}

SlurItem::~SlurItem() = default;

void SlurItem::setChildColor(const QColor& color, bool)
{
    // No pointer to the curve is kept, so it is found by type; other children stay as they are.
    for (QGraphicsItem* child : childItems()) {
        if (auto* curve = dynamic_cast<TieSlurItem*>(child))
            curve->setColor(color);
    }
}
