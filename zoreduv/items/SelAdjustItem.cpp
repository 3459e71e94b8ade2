/*
 * Builds the pentagon marker once in the constructor, with a wider hit shape around it, and
 * afterwards just repaints it with or without the hover shade. Colours and interaction flags are
 * read from the parent's view at construction, so later changes there do not reach an existing
 * marker. The mouse handlers accept events without moving anything, and the destructor clears the
 * owner's pointer.
 */
#include "items/SelAdjustItem.h"

#include "base/LibraryContext.h"
#include "utility/GuiToolFunctions.h"
#include "view/ItemSupport.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QFont>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPolygonF>

namespace {

// The view that shows the item's scene, taken before the item joins it: the
// parent's scene.
ZoreduvViewImpl* selAdjustViewOf(const QGraphicsItem* parent)
{
    return parent ? viewImplOfItem(parent) : nullptr;
}

} // namespace

SelAdjustItem::SelAdjustItem(int end, int downwards, int voice, const QPointF& anchor, SelAdjustItem** ownerSlot,
                             QGraphicsItem* parent)
    : BaseItem(parent), m_end(end), m_downwards(downwards), m_voice(voice), m_anchor(anchor), m_ownerSlot(ownerSlot)
{
    setFlag(QGraphicsItem::ItemClipsToShape, true);
    setFlag(QGraphicsItem::ItemIsMovable, true);
    ZoreduvViewImpl* view = selAdjustViewOf(parent);
    if (view) {
        m_pen = view->selAdjustPen();
        m_brush = view->selAdjustBrush();
        m_numberColor = view->selAdjustNumberColor();
    }

    // A pointed flag 800 wide whose tip touches the anchor.
    const double f = downwards == 0 ? 1.0 : -1.0;
    // With downwards 0 and the anchor at (1000, 2000), the tip is there, the shoulders lie at y
    // 1600 and the flat edge at y 1200, from x 600 to 1400. Any other value mirrors this to y 2400
    // and 2800.
    const double x = anchor.x();
    const double y = anchor.y();
    QPolygonF polygon;
    polygon << QPointF(x, y) << QPointF(x - 400, y - f * 400) << QPointF(x - 400, y - f * 800)
            << QPointF(x + 400, y - f * 800) << QPointF(x + 400, y - f * 400);
    m_outline.addPolygon(polygon);
    m_outline.closeSubpath();
    QPainterPathStroker stroker;
    // The stroke straddles the outline, so a width of 40 adds 20 units of grab margin outside. It
    // must not be narrower than the pen, because the item clips its painting to this shape.
    stroker.setWidth(qMax(m_pen.widthF(), 40.0));
    m_hitShape = stroker.createStroke(m_outline).united(m_outline);
    m_bounds = m_hitShape.boundingRect();

    const int flags = view ? view->interactionFlags() : 0;
    // All three bits of 0x15 must be set: 0x17 passes, 0x11 does not. Without a view the flags are
    // 0, and the marker gets neither cursor, hover events nor tooltip.
    const bool grabbing = (flags & 0x15) == 0x15;
    QString status = QCoreApplication::translate("SelAdjustItem", "Selektionsmarker");
    if (grabbing) {
        if (const LibraryContext* library = LibraryContext::instance())
            setCursor(library->selectionCursor());
        setAcceptHoverEvents(true);
        const QString alt = VezEdaviv::modifierKeyName(Qt::AltModifier);
        status += QCoreApplication::translate("SelAdjustItem",
                                              ". Taste %1 beim Ziehen drücken, um ALLE Stimmen/Zeilen zu markieren")
                      .arg(alt.toUpper());
        if (flags & 0x2) {
            setToolTip(QCoreApplication::translate(
                           "SelAdjustItem", "<p style='white-space:pre'>Taste <b>%1</b> für <b>alle</b> Stimmen/Zeilen</p>")
                           .arg(alt));
        }
    }
    if (voice >= 0)
        status += QStringLiteral(". ")
                  + QCoreApplication::translate("SelAdjustItem", "Die Zahl im Kreis zeigt die Stimme des Markers an.");
    setStatusInfo(status, false);
}

SelAdjustItem::~SelAdjustItem()
{
    // The slot may already hold another marker, whose pointer must survive. The slot itself has to
    // outlive this item, since it is read here.
    if (m_ownerSlot && *m_ownerSlot == this)
        *m_ownerSlot = nullptr;
}

bool SelAdjustItem::voiceCircle(QPointF& centre, double& radius) const
{
    // Without a voice both output arguments stay untouched, so callers must check the result.
    if (m_voice < 0)
        return false;
    // Moved away from the tip: down for a hanging marker, up for a standing one.
    const double shift = 0.1 * m_bounds.height() * (m_downwards == 0 ? -1.0 : 1.0);
    centre = m_bounds.center() + QPointF(0.0, shift);
    // With a pen of at most 40 the bounds are 840 wide, which gives a radius of 210.
    radius = m_bounds.width() / 4.0;
    return true;
}

void SelAdjustItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    painter->setPen(m_pen);
    painter->setBrush(m_brush);
    painter->drawPath(m_outline);
    QPointF centre;
    double radius = 0.0;
    if (voiceCircle(centre, radius)) {
        painter->setPen(QPen(m_numberColor));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(centre, radius, radius);
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(qMax(1.0, m_bounds.width() / 4.0));
        painter->setFont(font);
        const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        // Voices count from 0 but are shown from 1. The text may run past the circle's box without
        // being cut.
        painter->drawText(box, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, QString::number(m_voice + 1));
    }
    if (m_hovered && viewImplOfItem(this)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 0, 40));
        painter->drawPath(m_outline);
    }
    painter->restore();
}

void SelAdjustItem::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    m_hovered = true;
    update();
    notifyItemChanged(this);
    pushStatusInfo();
}

void SelAdjustItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    m_hovered = false;
    update();
    notifyItemChanged(this);
    popStatusInfo();
}

void SelAdjustItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Accepting the press makes this item the mouse grabber, so the moves and the release follow
    // it. The base handler is not called, which keeps the movable flag from shifting the marker by
    // itself.
    event->accept();
}

void SelAdjustItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
}

void SelAdjustItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
}
