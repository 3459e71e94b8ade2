/*
 * Keeps the scene side of one page: it paints the paper and frames, owns an anchor handle as a
 * child item, and collects page objects and stave collisions. Markers come in a second step, since
 * addStaveCollision only records what showCollisionMarkers later draws, and addDrawObj feeds
 * placeLostObjectMarkers in the same way. The recording therefore has to be done before the marker
 * calls. The stored rectangles are in item coordinates while the view answers in scene
 * coordinates, and pos() converts between the two.
 */
#include "view/PageItem.h"

#include "pdf/PdfPageItem.h"

#include "base/LibraryContext.h"
#include "drawobj/DrawObj.h"
#include "interact/LostDrawObjItem.h"
#include "items/CollisionItem.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "view/ItemSupport.h"
#include "view/StaveItem.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QSvgGenerator>

#include <cmath>

namespace {

// The fallback serves only while no library context exists. The index goes to the colour table as
// it is, so a caller must pass one that the table has.
QColor libraryColor(int index, const QColor& fallback)
{
    if (LibraryContext* impl = LibraryContext::instance())
        return impl->colors()[index];
    return fallback;
}

bool fuzzyEqual(const QRectF& a, const QRectF& b)
{
    // qFuzzyCompare is relative, so nothing but 0 itself equals 0: it tells 0 and 1e-13 apart.
    // With 1.0 added to both sides they count as equal.
    return qFuzzyCompare(a.x() + 1.0, b.x() + 1.0) && qFuzzyCompare(a.y() + 1.0, b.y() + 1.0)
           && qFuzzyCompare(a.width() + 1.0, b.width() + 1.0) && qFuzzyCompare(a.height() + 1.0, b.height() + 1.0);
}

// The selection of the page objects of a page: both ends on the page's background.
TSelection pageObjectsSelection(int page)
{
    TSelection sel;
    sel.cursor = TPos(-1, 0, 0, 0, 0, 0, page);
    sel.anchor = sel.cursor;
    return sel;
}

} // namespace

// ---- PageAnchorItem

PageAnchorItem::PageAnchorItem(ZoreduvViewImpl* view, int page, double z, PageItem* parent)
    : MouseHandleItem(view, parent)
    , m_page(page)
{
    setPos(0.0, 0.0);
    setAnchor(QPointF(0.0, 0.0));
    setSizeMode(2);
    const QString text = QCoreApplication::translate("PageAnchorItem", "Ankerpunkt für Seitenobjekte");
    setToolTip(text);
    setCursor(Qt::PointingHandCursor);
    setZValue(z);
    // Reads the parent's flags during the parent's own construction, so PageItem has to set
    // m_flags before it makes the handle.
    setVisible((parent->decorFlags() & PageItem::DECOR_ANCHOR) != 0);
}

void PageAnchorItem::paintHandle(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->fillRect(boundingRect(), libraryColor(2, QColor(192, 192, 192)));
}

// An ignored press goes on to the item below the handle. That happens for other buttons, and when
// bit 0x4 of the interaction flags is off.
void PageAnchorItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    ZoreduvViewImpl* view = viewImpl();
    if (event->button() != Qt::LeftButton || !view || !(view->interactionFlags() & 0x4)) {
        event->ignore();
        return;
    }
    event->accept();
    view->setSelection(pageObjectsSelection(m_page), true, false);
}

void PageAnchorItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // Accepted before the view is looked up, so the event stops at the handle even without a view.
    event->accept();
    if (ZoreduvViewImpl* view = viewImpl())
        view->contextClick(ZoreduvView::CLICK_STAVELABEL, pageObjectsSelection(m_page), event->screenPos(), nullptr);
}

// ---- PageItem

PageItem::PageItem(ZoreduvViewImpl* view, int page, double anchorZ, const QPointF& pos, const QRectF& pageRect,
                   const QRectF& printRect, double extraWidth, int flags, QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , m_view(view)
    , m_page(page)
    , m_pageRect(pageRect)
    , m_printRect(printRect)
    , m_extraWidth(extraWidth)
    , m_flags(flags)
{
    // Without this flag Qt passes the whole bounding rectangle as exposedRect, and the clip in
    // paint() would no longer narrow the drawing to the exposed part.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption, true);
    setPos(pos);
    m_anchor = new PageAnchorItem(view, page, anchorZ, this);
}

PageItem::~PageItem() = default;

// The extra width extends the page on the right only: a page 600 wide with an extra width of 40
// gives bounds 640 wide.
QRectF PageItem::boundingRect() const
{
    return m_pageRect.adjusted(0.0, 0.0, m_extraWidth, 0.0);
}

// Leaves out the extra width. As pos() is relative to the parent, the result is in scene
// coordinates only while no parent item shifts the page.
QRectF PageItem::sceneRect() const
{
    return m_pageRect.translated(pos());
}

void PageItem::setPageRect(const QRectF& rect)
{
    // A difference within rounding error keeps the old rectangle, which spares the scene a
    // geometry change and a repaint.
    if (fuzzyEqual(rect, m_pageRect))
        return;
    // Has to come before the member changes, because the scene still needs the old bounds to
    // update its index and clear the old area.
    prepareGeometryChange();
    m_pageRect = rect;
    update();
}

void PageItem::setPrintRect(const QRectF& rect)
{
    if (rect == m_printRect)
        return;
    // The print rectangle is not part of boundingRect(), so a repaint is enough and no geometry
    // change is announced.
    m_printRect = rect;
    update();
}

void PageItem::setExtraWidth(double width)
{
    if (width == m_extraWidth)
        return;
    prepareGeometryChange();
    m_extraWidth = width;
    update();
}

void PageItem::setDecorFlags(int flags)
{
    if (flags == m_flags)
        return;
    m_flags = flags;
    m_anchor->setVisible((flags & DECOR_ANCHOR) != 0);
    // A PDF item made later misses this call; createPdfPageItem() reads the flag from m_flags for
    // it instead.
    if (m_pdfItem)
        m_pdfItem->showJumpTargets((flags & DECOR_GOTO) != 0);
    update();
}

// The page number counts only on the first call; later calls return the existing item whatever
// page they name.
PdfPageItem* PageItem::createPdfPageItem(int page)
{
    if (!m_pdfItem) {
        m_pdfItem = new PdfPageItem(m_view, page, this);
        m_pdfItem->createJumpTargets((m_flags & DECOR_GOTO) != 0);
    }
    return m_pdfItem;
}

QRectF PageItem::anchorRect() const
{
    // Qt also reports a child as invisible while its parent is hidden, so a hidden page gives an
    // empty rectangle whatever its flags say.
    if (!m_anchor->isVisible())
        return QRectF();
    return m_anchor->mapRectToParent(m_anchor->boundingRect());
}

void PageItem::addDrawObj(DrawObj* obj)
{
    m_pageObjects.append(obj);
}

// Records are keyed by the upper stave, and further collisions below the same stave only widen the
// reaches to their maximum. With the upper stave at y 100 and its item ending at page y 130, the
// upper reach is 30. With the lower stave at 200 and its item starting at 180, the lower reach is
// 20. The result is the largest lower reach so far.
int PageItem::addStaveCollision(Stave* upper, Stave* lower, QGraphicsItem* upperItem, QGraphicsItem* lowerItem)
{
    ScoreStaveCollision& entry = m_staveCollisions[upper];
    if (!entry.isValid()) {
        // A stave without a system is stored as -1, and showCollisionMarkers() skips such a
        // record.
        entry.upperSystem = upper->system ? upper->system->FindIndex() : -1;
        entry.upperStave = upper->FindIndex();
        entry.lowerSystem = lower->system ? lower->system->FindIndex() : -1;
        entry.lowerStave = lower->FindIndex();
    }
    const double pageY = scenePos().y();
    const int below = qRound(upperItem->sceneBoundingRect().bottom() - pageY) - upper->Pos().y();
    const int above = lower->Pos().y() - qRound(lowerItem->sceneBoundingRect().top() - pageY);
    entry.upperReach = qMax(entry.upperReach, below);
    entry.lowerReach = qMax(entry.lowerReach, above);
    return entry.lowerReach;
}

int PageItem::showCollisionMarkers(bool visible)
{
    Score* score = m_view ? m_view->score() : nullptr;
    // The old markers go before the score is checked, so a page without a score ends up with none.
    qDeleteAll(m_collisionMarkers);
    m_collisionMarkers.clear();
    if (!score)
        return 0;
    int made = 0;
    for (auto it = m_staveCollisions.cbegin(); it != m_staveCollisions.cend(); ++it) {
        const ScoreStaveCollision& c = it.value();
        // The records hold indexes, not pointers, so they are checked against the score as it is
        // now before anything is looked up.
        if (c.upperSystem < 0 || c.upperSystem >= score->NSystems() || c.lowerSystem < 0
            || c.lowerSystem >= score->NSystems())
            continue;
        const ::System* sysA = score->System(c.upperSystem);
        const ::System* sysB = score->System(c.lowerSystem);
        if (c.upperStave < 0 || c.upperStave >= sysA->NStaves() || c.lowerStave < 0 || c.lowerStave >= sysB->NStaves())
            continue;
        // Halfway between the two staves: positions 100 and 200 put the marker at 150.
        const double y = (sysA->GetStave(c.upperStave)->Pos().y() + sysB->GetStave(c.lowerStave)->Pos().y()) / 2.0;
        auto* marker = new CollisionItem(m_view, c.upperSystem, c.upperStave, this);
        marker->setPos(0.0, y);
        marker->setVisible(visible);
        m_collisionMarkers.append(marker);
        ++made;
    }
    return made;
}

void PageItem::setCollisionMarkersVisible(bool visible)
{
    for (CollisionItem* marker : qAsConst(m_collisionMarkers))
        marker->setVisible(visible);
}

QPointF PageItem::freeMarkerPlace(const QVector<QPointF>& taken, QPointF p, double height)
{
    // A height of 0 would make the step below 0, and the loop would not end on a taken place.
    if (height <= 0.0)
        return p;
    // With height 10 and a taken place at y 100, the marker tries 88, then 76. Only the same point
    // counts as taken, so markers at clearly different x stay at their height.
    while (taken.contains(p))
        p.ry() -= 1.2 * height;
    return p;
}

QGraphicsItem* PageItem::lostObjectAnchorItem(const DrawObj* obj) const
{
    if (!obj)
        return nullptr;
    if (obj->IsPageObject())
        return m_anchor;
    return obj->owner ? obj->owner->findItem(m_view) : nullptr;
}

int PageItem::placeLostObjectMarkers(bool visible)
{
    if (!m_view)
        return 0;
    const QRectF pageArea = sceneBoundingRect();
    QVector<QPointF> taken;
    int made = 0;
    for (DrawObj* obj : qAsConst(m_pageObjects)) {
        QGraphicsItem* item = obj ? obj->ItemAt(m_view, m_page) : nullptr;
        if (!item)
            continue;
        const QRectF r = item->sceneBoundingRect();
        if (!r.isValid())
            continue;
        // Growing the page by half the object's size on each side makes the object's centre
        // decide. An object 40 wide on a page from 0 to 600 may span -20 to 620, and counts as
        // lost once its centre leaves the page.
        const QRectF grown = pageArea.adjusted(-r.width() / 2, -r.height() / 2, r.width() / 2, r.height() / 2);
        if (grown.contains(r))
            continue;
        QGraphicsItem* anchorItem = lostObjectAnchorItem(obj);
        if (!anchorItem)
            continue;
        auto* marker = new LostDrawObjItem(m_view, m_page, obj, this);
        const QRectF a = anchorItem->sceneBoundingRect();
        // The marker stands at the middle of the anchor item's top edge, mapped into page
        // coordinates because it is a child of the page.
        const QPointF place = freeMarkerPlace(taken, mapFromScene(QPointF(a.center().x(), a.top())),
                                              marker->boundingRect().height());
        taken.append(place);
        marker->setPos(place);
        marker->setVisible(visible);
        ++made;
    }
    return made;
}

void PageItem::clearHover()
{
    // Only direct children are looked at, so a stave item nested deeper would keep its hover
    // state.
    const QList<QGraphicsItem*> children = childItems();
    for (QGraphicsItem* child : children) {
        if (StaveItem* stave = dynamic_cast<StaveItem*>(child))
            stave->clearHover();
    }
}

QRectF PageItem::paperRect() const
{
    if (!m_view)
        return QRectF();
    // Outside page mode 0 the view supplies the frame in scene coordinates, and subtracting pos()
    // brings it into the item's own.
    if (m_view->pageMode() != 0)
        return m_view->pageFrameSceneRect(m_page, 0.0).translated(-pos());
    return m_pageRect;
}

QColor PageItem::paperColor() const
{
    // The view's colour wins, then library colour 0, then white when there is no library context.
    QColor color = m_view ? m_view->paperColor() : QColor();
    if (!color.isValid())
        color = libraryColor(0, Qt::white);
    return color;
}

void PageItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    if (!m_view)
        return;
    const bool pageView = m_view->pageMode() != 0;
    const QRectF paper = paperRect();

    QPaintDevice* device = painter->device();
    // SVG files and paged devices such as PDF writers and printers get no paper fill, only what is
    // drawn on the page.
    const bool output = dynamic_cast<QSvgGenerator*>(device) || dynamic_cast<QPagedPaintDevice*>(device);
    if (!output)
        painter->fillRect(paper, paperColor());

    // Slots connected to the signal draw with this same painter. Saving and restoring keeps their
    // changes, and the clip, away from the frames drawn afterwards.
    painter->save();
    painter->setClipRect(option->exposedRect, Qt::IntersectClip);
    emit m_view->view()->si_paintPageUserBkgr(painter, m_page, boundingRect(), m_pageRect, m_printRect);
    painter->restore();

    if (pageView && (m_flags & DECOR_PAGEFRAME)) {
        const QRectF frame = m_view->pageFrameSceneRect(m_page, 0.5).translated(-pos());
        QPen pen(libraryColor(1, QColor(192, 192, 192)));
        // The pen is centred on the frame line, so twice the inset makes the stroke reach the
        // paper's edge. A frame 2 units inside the paper gets a pen 4 wide, covering 0 to 4.
        pen.setWidthF(2.0 * (frame.left() - paper.left()));
        PenGuard penGuard(painter, pen);
        BrushGuard brushGuard(painter, Qt::NoBrush);
        painter->drawRect(frame);
    }
    if (m_flags & DECOR_PRINTFRAME) {
        QPen pen(libraryColor(2, QColor(192, 192, 192)), 0.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        // A cosmetic pen keeps its width on the device at any zoom.
        pen.setCosmetic(true);
        PenGuard penGuard(painter, pen);
        BrushGuard brushGuard(painter, Qt::NoBrush);
        painter->drawRect(m_printRect);
        // Short marks show the middle of the print area, crossing its top and bottom edges by 50
        // units each way.
        const double cx = m_printRect.center().x();
        drawLine(painter, cx, m_printRect.top() - 50, cx, m_printRect.top() + 50);
        drawLine(painter, cx, m_printRect.bottom() - 50, cx, m_printRect.bottom() + 50);
    }
}
