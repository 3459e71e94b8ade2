/*
 * Manages the scene items of drawing objects: their registration, highlighting, hover and
 * selection. registerDrawObjItem() enters an item in its object's registry under host and page,
 * and the destructor of DrawObjItem takes it out again. Mouse presses and context menus go through
 * buildSelection(), which turns the item into a TSelection for the view. Changes of hover or
 * selection end in updateChainLine(), which creates or deletes the line to the owner's anchor.
 * GroupObjItem creates the items of its members first and then adopts them as children.
 */
#include "items/DrawObjItem.h"

#include "drawobj/CGroupObj.h"
#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "items/ItemBuildFlags.h"
#include "items/MusicGlyphs.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoreedit/TSelection.h"
#include "view/GraphicsCharsItem.h"
#include "view/ItemBuildContext.h"
#include "view/ItemSupport.h"
#include "view/StaveItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <algorithm>

// The registry entry is made in both modes. A standalone item gets no parent, scene or z value
// here, so its caller has to place it and keep track of it.
void registerDrawObjItem(DrawObj* obj, QGraphicsItem* item, ItemBuildContext& context)
{
    obj->RegisterItem(context.host, context.page, item);
    if (context.standalone)
        return;
    if (context.parentItem)
        item->setParentItem(context.parentItem);
    else if (context.scene)
        context.scene->addItem(item);
    item->setZValue(context.nextZValue(obj->IsBehindNotes()));
}

// The cast yields null for a host that is not a ZoreduvViewImpl, which is why the methods test
// view(). m_registryKey keeps the host itself, so the destructor can still find the registry
// entry.
DrawObjItem::DrawObjItem(DrawObj* drawObj, const ItemBuildContext& context)
    : NoteObjItem(nullptr, qobject_cast<ZoreduvViewImpl*>(context.host)), m_drawObj(drawObj), m_part(context.page),
      m_registryKey(context.host)
{
    m_highlighted = ItemBuildFlags::isCurrentVoice(context);
    if (drawObj)
        setStatusInfo(drawObj->description(), true);
}

DrawObjItem::~DrawObjItem()
{
    // The chain line is a top-level item of the scene, not a child of this one, so it would
    // outlive the item without this delete.
    delete m_chainLine.data();
    if (m_drawObj) {
        auto view = m_drawObj->itemRegistry.find(m_registryKey);
        if (view != m_drawObj->itemRegistry.end()) {
            auto entry = view->find(m_part);
            // Another item may have been registered since for the same host and page; its entry
            // must survive the death of this one.
            if (entry != view->end() && entry.value() == this)
                view->erase(entry);
        }
    }
}

bool DrawObjItem::showsSelection() const
{
    if (!isSelected())
        return false;
    if (!m_selFollowsDisplay)
        return true;
    ZoreduvViewImpl* v = view();
    // This compares the whole value and does not test a bit: flags of 3 hide the selection just as
    // 0 does.
    return v && v->selectionDisplayFlags() == 1;
}

// The layers go from bottom to top: collision mark, selection frame, hover. Without a view nothing
// is drawn, as the colours and pens come from there.
void DrawObjItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    ZoreduvViewImpl* v = view();
    if (collisionMarks() != 0 && v) {
        const QColor mark = v->collisionColor(collisionMarks());
        if (mark.isValid())
            painter->fillRect(m_rect, mark);
    }
    if (showsSelection() && v)
        paintFrame(painter, m_rect, v->selectionPen(), v->selectionBrush());
    if (m_hovered && v) {
        const QPen pen = (m_noFrameOutline && isSelected()) ? QPen(Qt::NoPen) : v->hoverPen();
        // The outline is centred on its path, so the rectangle shrinks by half the pen width to
        // keep the stroke inside m_rect. A pen 2 wide gives w = 1 and turns 100 x 40 into 98 x 38.
        const double w = pen.widthF() / 2.0;
        PenGuard penGuard(painter, pen);
        BrushGuard brushGuard(painter, v->hoverBrush());
        const double r = highlightCornerRadius();
        painter->drawRoundedRect(m_rect.adjusted(w, w, -w, -w), r, r, Qt::AbsoluteSize);
    }
}

void DrawObjItem::setHighlight(bool highlight)
{
    m_highlighted = highlight;
    // With equal colours the switch would not be visible, so only the flag is stored and the
    // repaint is saved.
    if (m_fgColor != m_bgColor) {
        applyColors();
        notifyItemChanged(this);
    }
}

void DrawObjItem::updateColors(bool colorMode)
{
    // Outside colour mode both colours become equal, which makes later setHighlight() calls skip
    // their repaint.
    m_bgColor = colorMode ? libraryColor(3) : m_fgColor;
    applyColors();
}

void DrawObjItem::hoverOff()
{
    // The base class goes first because updateChainLine() decides by the hover state.
    NoteObjItem::hoverOff();
    updateChainLine();
}

// Reaches direct children of type GraphicsCharsItem only; other children and deeper levels keep
// their colour.
void DrawObjItem::setChildColor(const QColor& color, bool)
{
    for (QGraphicsItem* child : childItems()) {
        if (auto* chars = dynamic_cast<GraphicsCharsItem*>(child))
            chars->setColor(color);
    }
}

// Brings the chain line in step with the state: it exists while the item is hovered or selected.
// It may be called repeatedly, since an existing line is kept and a missing one is not removed
// twice.
void DrawObjItem::updateChainLine()
{
    ZoreduvViewImpl* v = view();
    if (!m_chainEnabled || !m_drawObj || !m_drawObj->Owner() || !v)
        return;
    if (!m_hovered && !isSelected()) {
        if (m_chainLine) {
            // The change is announced while the line is still in the scene, before it is taken out
            // and deleted.
            notifyItemChanged(m_chainLine);
            if (m_chainLine->scene())
                m_chainLine->scene()->removeItem(m_chainLine);
            delete m_chainLine.data();
        }
        return;
    }
    if (m_chainLine || !scene())
        return;
    const QPointF from = scenePos();
    const QPointF top = topLevelItem()->scenePos();
    // A page object is tied to the origin of the top-level item, others to their anchor relative
    // to it: with top at (100, 50) and an anchor of (20, 30) the line ends at (120, 80).
    const QPointF to = m_drawObj->IsPageObject() ? top : top + QPointF(m_drawObj->AnchorPointForNote(m_drawObj->Owner()));
    auto* line = new DrawObjChainItem(QLineF(from, to));
    scene()->addItem(line);
    line->setZValue(0);
    // Width 0 makes the pen cosmetic, so the line stays one pixel wide at every zoom; alpha 64 of
    // 255 leaves it about a quarter opaque.
    line->setPen(QPen(QBrush(QColor(0, 0, 0, 64)), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    m_chainLine = line;
    notifyItemChanged(line);
}

// Sends the owner's item a hover event of its own. Scene and screen positions are copied, but the
// local position must be mapped anew, as it refers to the receiving item.
void DrawObjItem::forwardHover(QGraphicsSceneHoverEvent* event, QEvent::Type type)
{
    NoteObj* owner = m_drawObj ? m_drawObj->Owner() : nullptr;
    QGraphicsItem* ownerItem = owner ? owner->findItem(m_key) : nullptr;
    if (!ownerItem || !scene())
        return;
    QGraphicsSceneHoverEvent forwarded(type);
    forwarded.setScenePos(event->scenePos());
    forwarded.setScreenPos(event->screenPos());
    forwarded.setModifiers(event->modifiers());
    forwarded.setPos(ownerItem->mapFromScene(event->scenePos()));
    deliverToStaveAncestors(ownerItem, &forwarded, type == QEvent::GraphicsSceneHoverEnter, true);
}

void DrawObjItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    ZoreduvViewImpl* v = view();
    if (!v || !v->isHoverFeedbackActive())
        return;
    // The owner is entered before this item and, in hoverLeaveEvent(), left after it, so the two
    // hover states nest.
    forwardHover(event, QEvent::GraphicsSceneHoverEnter);
    NoteObjItem::hoverEnterEvent(event);
    updateChainLine();
}

void DrawObjItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    ZoreduvViewImpl* v = view();
    if (!v || !v->isHoverFeedbackActive())
        return;
    NoteObjItem::hoverLeaveEvent(event);
    updateChainLine();
    forwardHover(event, QEvent::GraphicsSceneHoverLeave);
}

// Works out the selection a click here would give, without changing the view. Returns false
// without a view or an owner, or when the owner does not list the object; sel must not be used
// then.
bool DrawObjItem::buildSelection(bool toggle, TSelection& sel, DrawObj** found) const
{
    ZoreduvViewImpl* v = view();
    if (!m_drawObj || !v)
        return false;
    NoteObj* owner = m_drawObj->Owner();
    if (!owner)
        return false;
    const int objectIndex = owner->FindIndex();
    VozOvudo* voice = owner->voice;
    const Stave* stave = voice ? voice->stave : nullptr;
    const System* system = stave ? stave->system : nullptr;
    // A missing link in the chain from voice to system gives -1 instead of a crash; a negative
    // system index then selects the page branch below.
    const int voiceIndex = voice ? voice->FindIndex() : -1;
    const int staveIndex = stave ? stave->FindIndex() : -1;
    const int systemIndex = system ? system->FindIndex() : -1;
    const int drawIndex = owner->DrawObjMatching(m_drawObj);
    if (drawIndex < 0)
        return false;
    if (found)
        *found = owner->GetDrawObj(drawIndex);
    sel = v->selection();
    TPos pos = sel.cursor;
    if (systemIndex < 0) {
        // An object outside any system is addressed by its page alone, with the remaining indices
        // at fixed values so that equal positions compare equal.
        pos.system = -1;
        pos.stave = pos.voice = pos.object = pos.column = pos.extra = 0;
        pos.page = m_part;
    } else {
        pos.system = systemIndex;
        pos.stave = staveIndex;
        pos.voice = voiceIndex;
        pos.object = objectIndex;
        pos.column = 0;
    }
    const SelDrawObjEntry entry{pos, drawIndex};
    // Toggling makes sense only within a selection of drawing objects; in other cases the
    // selection starts over with this single entry.
    if (!toggle || !sel.IsDrawObj()) {
        sel.cursor = pos;
        sel.Reset();
        sel.lyricsMode = false;
        sel.drawObjs.append(entry);
        return true;
    }
    // A second toggling click takes the object out again, which may leave the list empty.
    if (sel.drawObjs.contains(entry)) {
        sel.drawObjs.removeAll(entry);
    } else {
        auto less = [](const SelDrawObjEntry& a, const SelDrawObjEntry& b) {
            return a.pos < b.pos || (a.pos == b.pos && a.index < b.index);
        };
        // Inserting at the lower bound keeps the list sorted by position, then index: with indices
        // 0 and 3 at one position, index 2 lands between them. The search relies on that order.
        sel.drawObjs.insert(std::lower_bound(sel.drawObjs.begin(), sel.drawObjs.end(), entry, less), entry);
    }
    return true;
}

void DrawObjItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    ZoreduvViewImpl* v = view();
    if (event->button() == Qt::LeftButton && m_drawObj && v && (v->interactionFlags() & 0x10)) {
        TSelection sel;
        const bool toggle = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
        // The view is asked about the finished selection before it is applied. If it refuses, the
        // press goes on to the base class.
        if (buildSelection(toggle, sel, nullptr) && v->queryDrawObjOpAllowed(sel, ZoreduvView::DRAWOBJ_SELECT_CLICK)) {
            v->setSelection(sel, false, false);
            event->accept();
            return;
        }
    }
    NoteObjItem::mousePressEvent(event);
}

void DrawObjItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    NoteObjItem::mouseReleaseEvent(event);
}

void DrawObjItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    ZoreduvViewImpl* v = view();
    if (!v || v->isPassThroughItem(this) || !m_drawObj) {
        event->ignore();
        return;
    }
    TSelection sel;
    DrawObj* found = nullptr;
    // Toggle is off whatever the modifiers, so the menu refers to this object alone.
    if (!buildSelection(false, sel, &found)) {
        event->ignore();
        return;
    }
    event->accept();
    // The object found in the owner's list may have its own item for this page, which is then
    // passed on; otherwise this item stands in.
    QGraphicsItem* item = found ? found->ItemAt(m_key, m_part) : nullptr;
    v->contextClick(ZoreduvView::CLICK_DRAWOBJ, sel, event->screenPos(), item ? item : this);
}

QVariant DrawObjItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // This notice comes after the change, so isSelected() already returns the new state when the
    // line is updated.
    if (change == ItemSelectedHasChanged)
        updateChainLine();
    return NoteObjItem::itemChange(change, value);
}

DrawObjItemS::DrawObjItemS(DrawObj* drawObj, const ItemBuildContext& context) : DrawObjItem(drawObj, context)
{
}

DrawObjItemS::~DrawObjItemS() = default;

// Same layers as in the base class, but filled along m_path, so the marks follow the shape instead
// of its rectangle.
void DrawObjItemS::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    ZoreduvViewImpl* v = view();
    if (collisionMarks() != 0 && v) {
        const QColor mark = v->collisionColor(collisionMarks());
        if (mark.isValid())
            painter->fillPath(m_path, mark);
    }
    if (showsSelection() && v)
        painter->fillPath(m_path, v->selectionBrush());
    if (m_hovered && v) {
        painter->fillPath(m_path, v->hoverBrush());
        // The second pass deepens a translucent brush: at 25% opacity the two together cover about
        // 44%.
        painter->fillPath(m_path, v->hoverBrush());
    }
}

GroupObjItem::GroupObjItem(CGroupObj* group, ItemBuildContext& context, const QPoint* offset)
    : DrawObjItem(group, context), m_group(group)
{
    m_selFollowsDisplay = false;
    QPoint shift;
    // An offset comes from the caller, as when an enclosing group passes its shift to its members.
    // Only a group without one works out its own placement.
    if (offset) {
        shift = *offset;
    } else {
        QRect bounds;
        group->BoundingRect(bounds, context.host);
        QRect fitted = bounds;
        const QPoint anchor = group->AnchorPoint(false);
        group->ApplyMinDistY(fitted, bounds.center().y() < anchor.y());
        // Only the vertical move counts: a top edge going from 100 to 90 gives a shift of (0,
        // -10), which all members share and so keep their relative positions.
        shift = QPoint(0, fitted.top() - bounds.top());
    }
    const DrawObjList members = group->Members();
    QRectF rect;
    for (DrawObj* member : members) {
        member->createItem(context, &shift);
        if (QGraphicsItem* item = member->ItemAt(context.host, context.page)) {
            // Members draw no chain line of their own.
            if (auto* memberItem = dynamic_cast<DrawObjItem*>(item))
                memberItem->setChainEnabled(false);
            // Members are not children of this item yet, so their rectangles are united in the
            // coordinates of their present parent.
            const QRectF r = item->mapRectToParent(item->boundingRect());
            rect = rect.isNull() ? r : rect.united(r);
        }
    }
    if (!offset) {
        // The margins are symmetric: the horizontal one is the left, the vertical one the top.
        const QRect margins = group->PlacementMargins();
        rect.adjust(-margins.left(), -margins.top(), margins.left(), margins.top());
    }
    // The item takes the corner of the united rectangle as its position, so m_rect can start at
    // (0, 0).
    setPos(rect.topLeft());
    m_rect = QRectF(QPointF(0, 0), rect.size());
    for (DrawObj* member : members) {
        if (QGraphicsItem* item = member->ItemAt(context.host, context.page)) {
            const QPointF old = item->pos();
            item->setParentItem(this);
            // Reparenting keeps the local position, so the group's position is subtracted to leave
            // the member where it was: (130, 70) in a group at (120, 60) becomes (10, 10). This
            // needs the final pos(), hence the second loop.
            item->setPos(old - pos());
        }
    }
}

GroupObjItem::~GroupObjItem() = default;

void RoundedRectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    PenGuard pen(painter, this->pen());
    BrushGuard brush(painter, this->brush());
    // AbsoluteSize takes the radius in item units, not as a percentage of the rectangle, so
    // corners look alike on rectangles of different sizes.
    painter->drawRoundedRect(rect(), m_radius, m_radius, Qt::AbsoluteSize);
}
