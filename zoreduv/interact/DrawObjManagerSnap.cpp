// Snapping and guide lines of the graphic-object manager: the snap targets of
// the current selection, the snap correction of a drag step, the mode chosen
// from the modifier keys and the guide items shown over the page.
#include "interact/DrawObjManager.h"

#include "base/ZoreduvTools.h"
#include "drawobj/DrawObj.h"
#include "interact/SnapElem.h"
#include "interact/SnapItems.h"
#include "items/DrawObjItem.h"
#include "items/trackers/TrackerItem.h"
#include "layout/CStaveLayout.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QBrush>
#include <QGuiApplication>
#include <QMap>
#include <QPainter>
#include <QPen>
#include <QSet>

#include <cmath>

namespace {

// Without this bit in the interaction flags both modes are held at zero, so neither snapping nor
// guide lines appear.
const int kSnapGuideFlag = 0x800;

// A closed interval that starts empty; widening an empty one replaces it.
struct SnapGuideRange
{
    double lo = 0.0;
    double hi = -1.0;
    bool isEmpty() const { return hi < lo; }
    // An empty range widened by 3 to 8 becomes 3 to 8, and then by 1 to 5 becomes 1 to 8. A
    // reversed pair is ignored, while equal ends count as a range of one point.
    void widen(double a, double b)
    {
        if (b < a)
            return;
        if (isEmpty()) {
            lo = a;
            hi = b;
        } else {
            lo = qMin(lo, a);
            hi = qMax(hi, b);
        }
    }
};

QPen snapGuidePen(const QColor& color, double width, Qt::PenStyle style)
{
    QPen pen(color, width, style, Qt::SquareCap, Qt::BevelJoin);
    return pen;
}

double snapSceneWidthOfPixels(const ZoreduvViewImpl* view, int pixels)
{
    // Converting from pixels keeps tolerances, margins and pen widths the same on the screen at
    // different zoom levels.
    return viewSizeToScene(view->view(), QSize(pixels, 0)).width();
}

bool snapHasKind(const QList<SnapLine>& lines, int kind, bool rect)
{
    for (const SnapLine& l : lines) {
        if (l.kind == kind && l.bRect == rect)
            return true;
    }
    return false;
}

} // namespace

void DrawObjManager::initSnapElems()
{
    // Gathers the targets once per selection: other graphic objects, the page content area and the
    // staff lines. findSnap and the guide lines then read this list at each step of a drag without
    // building it again.
    m_snapElems.clear();
    if (m_trackers.isEmpty() || m_objects.isEmpty() || !m_view)
        return;
    // The first object stands for the whole selection when targets are fitted to the grid; the
    // staff lines below use the object that led to their stave.
    DrawObj* grid = m_objects.first();

    // The items of the dragged objects are left out, otherwise the selection would snap to itself.
    QSet<const QGraphicsItem*> dragItems;
    bool anyFree = false;
    for (int i = 0; i < m_objects.size(); ++i) {
        DrawObj* o = m_objects.at(i);
        if (QGraphicsItem* item = o->ItemAt(m_view, m_pages.value(i)))
            dragItems.insert(item);
        anyFree = anyFree || o->SnapsToPage();
    }
    QList<int> distinctPages;
    for (int p : qAsConst(m_pages)) {
        if (!distinctPages.contains(p))
            distinctPages.append(p);
    }

    // The other graphic objects on the pages of the dragged ones.
    for (int page : qAsConst(distinctPages)) {
        PageItem* pageItem = m_view->pageItem(page);
        if (!pageItem)
            continue;
        const QList<QGraphicsItem*> children = pageItem->childItems();
        for (QGraphicsItem* child : children) {
            auto* item = dynamic_cast<DrawObjItem*>(child);
            if (!item || dragItems.contains(item))
                continue;
            const DrawObj* shown = item->drawObj();
            NoteObj* owner = shown ? shown->Owner() : nullptr;
            if (!owner)
                continue;
            // The target is looked up through the owner, by the entry that matches the shown
            // object; if there is none, the item yields no target.
            const DrawObj* target = owner->GetDrawObj(owner->DrawObjMatching(shown));
            if (target)
                m_snapElems.append(SnapElem(target, grid, m_view));
        }
    }

    // The content area of the pages, for page objects and free graphics.
    Score* score = m_view->score();
    // The content area serves selected page objects, or a selection in which at least one object
    // snaps to the page; page mode 0 has no such targets.
    if (score && (m_pageObjectsSelected || anyFree) && m_view->pageMode() != 0) {
        for (int page : qAsConst(distinctPages)) {
            const QRectF r = score->PageContentRect(page, true);
            SnapElem e;
            e.rect = r;
            e.addRectLines(r, r.center().x(), r.center().y(), false);
            e.addRectLines(r, r.center().x(), r.center().y(), true);
            e.alignToGrid(grid);
            m_snapElems.append(e);
        }
    }

    // The staff lines of the staves that carry the dragged objects, and the
    // spaces between them.
    if (!m_pageObjectsSelected) {
        // Several dragged objects may sit on one stave, which is entered just once.
        QSet<const Stave*> met;
        for (DrawObj* o : qAsConst(m_objects)) {
            NoteObj* owner = o->Owner();
            const Stave* stave = owner && owner->voice ? owner->voice->stave : nullptr;
            if (!stave || met.contains(stave))
                continue;
            met.insert(stave);
            const CStaveLayout* layout = stave->Layout();
            if (!layout)
                continue;
            const int d = stave->LineDist();
            const QPoint sp = stave->Pos();
            SnapElem e;
            bool any = false;
            double top = 0.0, bottom = 0.0;
            auto addLines = [&e](double y) {
                e.yLines << SnapLine(0, y, false) << SnapLine(0, y, true) << SnapLine(3, y, false)
                         << SnapLine(3, y, true) << SnapLine(2, y, false);
            };
            for (int i = -5; i <= 5; ++i) {
                if (layout->notelines.Line(i) == 0)
                    continue;
                const double y = sp.y() - i * d;
                addLines(y);
                // A space counts only between two neighbouring lines that both exist; the first
                // test keeps the lookup from going below line -5.
                if (i - 1 >= -5 && layout->notelines.Line(i - 1) != 0)
                    addLines(y + d / 2);
                if (!any) {
                    top = bottom = y;
                    any = true;
                } else {
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                }
            }
            // A stave on which no line is drawn gives no target, and its top and bottom would have
            // no meaning.
            if (!any)
                continue;
            const int width = stave->system ? stave->system->finalWidth : 0;
            e.rect = QRectF(sp.x(), top, width, bottom - top);
            e.alignToGrid(o);
            m_snapElems.append(e);
        }
    }
}

bool DrawObjManager::snapElemHasLines(DrawObj* obj, TrackerItem* ti, int nHandle)
{
    if (!obj)
        return false;
    // Built only for this question and dropped again; the filter leaves the lines that matter for
    // the given handle.
    SnapElem e(obj, obj, m_view);
    e.filterForHandle(ti, nHandle);
    return e.hasLines();
}

void DrawObjManager::findSnap(DrawObj* obj, TrackerItem* ti, int nHandle, int& dx, int& dy)
{
    // Both corrections start at zero, so a caller sees no snap if the mode is off or nothing is
    // near enough. The two directions are searched independently and can snap to different
    // targets.
    dx = dy = 0;
    if (m_snapMode == 0 || !obj || !m_view)
        return;
    // A target must be closer than five screen pixels. The limit then shrinks to the best distance
    // found, so for distances 7, -4 and 4 within the tolerance the result is -4: the later 4 is
    // not smaller and the first hit stays.
    const double tol = snapSceneWidthOfPixels(m_view, 5);
    double bestX = tol;
    double bestY = tol;
    SnapElem e(obj, obj, m_view);
    e.filterForHandle(ti, nHandle);
    for (const SnapElem& s : qAsConst(m_snapElems)) {
        for (const SnapLine& l : qAsConst(e.xLines)) {
            for (const SnapLine& m : s.xLines) {
                if (!l.matches(m, m_snapMode))
                    continue;
                // Target minus own line, so adding the result to the object's position brings its
                // line onto the target. A distance that rounds to zero still sets the limit and so
                // keeps farther targets out.
                const double d = m.value - l.value;
                if (std::fabs(d) < bestX) {
                    bestX = std::fabs(d);
                    dx = SnapElem::roundHalfUp(d);
                }
            }
        }
        for (const SnapLine& l : qAsConst(e.yLines)) {
            for (const SnapLine& m : s.yLines) {
                if (!l.matches(m, m_snapMode))
                    continue;
                const double d = m.value - l.value;
                if (std::fabs(d) < bestY) {
                    bestY = std::fabs(d);
                    dy = SnapElem::roundHalfUp(d);
                }
            }
        }
    }
}

void DrawObjManager::updateCrossSnapMode(int nHandle)
{
    Q_UNUSED(nHandle);
    if (!m_view || !(m_view->interactionFlags() & kSnapGuideFlag)) {
        m_crossMode = m_snapMode = 0;
        return;
    }
    // Without keys both guides and snapping are on; Ctrl switches off snapping, Shift both. The
    // keys are queried afresh at each call, so pressing one in mid-drag takes effect with the next
    // step.
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    bool usesCtrl = false;
    bool usesShift = false;
    // One tracker that uses a key for its handle is enough. That case is tested first, so Shift
    // then keeps the guide lines and only stops the snapping.
    for (TrackerItem* t : qAsConst(m_trackers)) {
        usesCtrl = usesCtrl || t->handleUsesCtrl();
        usesShift = usesShift || t->handleUsesShift();
    }
    if ((ctrl && usesCtrl) || (shift && usesShift)) {
        m_crossMode = 1;
        m_snapMode = 0;
    } else if (shift) {
        m_crossMode = m_snapMode = 0;
    } else {
        m_crossMode = 1;
        m_snapMode = ctrl ? 0 : 1;
    }
}

void DrawObjManager::calcSnapLineXArea(QRectF rect0, QRectF rect1, bool bLarge, QList<double>& x0, QList<double>& x1)
{
    Q_UNUSED(bLarge);
    const double m = m_view ? snapSceneWidthOfPixels(m_view, 12) : 0.0;
    // Gives one piece per rectangle, each reaching twelve pixels beyond both ends. With a margin
    // of 5, the spans 10 to 50 and 80 to 120 become 5 to 55 and 75 to 125.
    x0 = {rect0.left() - m, rect1.left() - m};
    x1 = {rect0.right() + m, rect1.right() + m};
}

void DrawObjManager::calcSnapLineYArea(QRectF rect0, QRectF rect1, bool bLarge, QList<double>& y0, QList<double>& y1)
{
    Q_UNUSED(bLarge);
    const double m = m_view ? snapSceneWidthOfPixels(m_view, 12) : 0.0;
    y0 = {rect0.top() - m, rect1.top() - m};
    y1 = {rect0.bottom() + m, rect1.bottom() + m};
}

void DrawObjManager::delCrossSnapItems()
{
    // Also runs as the slot for a guide item being destroyed, for instance together with its page
    // item. Clearing the whole list leaves no pointer to a dead item; the items themselves are not
    // deleted here.
    m_crossSnapItems.clear();
}

void DrawObjManager::updateCrossSnapItems(int nHandle, TrackerItem* trackerClicked, DrawObj* objClicked)
{
    // The loop needs its own copy, because deleting the first item triggers delCrossSnapItems,
    // which empties the member list while the others are still to be deleted.
    const QList<QObject*> old = m_crossSnapItems;
    for (QObject* item : old)
        delete item;
    m_crossSnapItems.clear();

    if (m_trackers.isEmpty() || !m_view)
        return;
    // Without a clicked tracker the guides belong to a single selected object; for a multiple
    // selection they are shown only during a drag.
    if (!trackerClicked || !objClicked) {
        if (!m_view->selection().IsDrawObj1())
            return;
        trackerClicked = m_trackers.first();
        objClicked = m_objects.first();
    }
    const int index = m_trackers.indexOf(trackerClicked);
    if (index < 0)
        return;
    PageItem* pageItem = m_view->pageItem(m_pages.value(index));
    if (!pageItem)
        return;

    const double w = snapSceneWidthOfPixels(m_view, 1);
    const QPen crossPen = snapGuidePen(QColor(0, 0, 0, 200), w, Qt::DotLine);
    const QPen rangePen = snapGuidePen(QColor(0, 0, 0, 200), w, Qt::DashLine);
    const QPen alignPen = snapGuidePen(QColor(0, 63, 255, 255), 2 * w, Qt::DotLine);
    // Width 0 is a cosmetic pen, one pixel wide at any zoom, while the other pens have widths in
    // scene units.
    const QPen framePen = snapGuidePen(QColor(0, 0, 0, 64), 0, Qt::SolidLine);
    const QBrush frameBrush(QColor(255, 234, 0, 64), Qt::SolidPattern);

    SnapElem e(objClicked, objClicked, m_view);
    e.filterForHandle(trackerClicked, nHandle);
    const QRectF pageRect = pageItem->boundingRect();
    // Filled by the snap pass and read by the cross-line pass, so the two have to run in this
    // order. The key is the kind of the object's own line.
    QMap<int, SnapGuideRange> rangeX;
    QMap<int, SnapGuideRange> rangeY;
    // The same items seen as graphics items. Both lists grow only through the two helpers below,
    // so that the final loop can pair them by index.
    QList<QGraphicsItem*> made;   // in the order of m_crossSnapItems

    // Guides of equal height are drawn in list order. Frames and cross lines go to the front of
    // the list and therefore lie beneath the blue alignment lines, which are appended.
    auto prepend = [&](QObject* o, QGraphicsItem* g) {
        m_crossSnapItems.prepend(o);
        made.prepend(g);
    };
    auto append = [&](QObject* o, QGraphicsItem* g) {
        m_crossSnapItems.append(o);
        made.append(g);
    };
    auto frame = [&](const QRectF& r) {
        auto* item = new SnapRectItem(r);
        item->setPen(framePen);
        item->setBrush(frameBrush);
        prepend(item, item);
    };

    if (m_snapMode > 0) {
        QList<double> a, b;
        for (const SnapElem& s : qAsConst(m_snapElems)) {
            bool matched = false;
            for (const SnapLine& l : qAsConst(e.xLines)) {
                for (const SnapLine& m : s.xLines) {
                    // The correction was rounded to whole units, so lines that snapped may still
                    // differ by a fraction. Up to 1.5 units count as aligned, and the guide is
                    // drawn midway between the two.
                    if (!l.matches(m, m_snapMode) || std::fabs(m.value - l.value) > 1.5)
                        continue;
                    const double x = (l.value + m.value) / 2;
                    calcSnapLineYArea(e.rect, s.rect, false, a, b);
                    for (int k = 0; k < a.size(); ++k) {
                        auto* item = new SnapLineItem(x, a.at(k), x, b.at(k), alignPen);
                        append(item, item);
                    }
                    // The range takes in both rectangles, and further matches of the same kind
                    // stretch it to cover all partners.
                    rangeX[l.kind].widen(e.rect.top(), e.rect.bottom());
                    rangeX[l.kind].widen(s.rect.top(), s.rect.bottom());
                    matched = true;
                }
            }
            for (const SnapLine& l : qAsConst(e.yLines)) {
                for (const SnapLine& m : s.yLines) {
                    if (!l.matches(m, m_snapMode) || std::fabs(m.value - l.value) > 1.5)
                        continue;
                    const double y = (l.value + m.value) / 2;
                    calcSnapLineXArea(e.rect, s.rect, l.kind == 2, a, b);
                    for (int k = 0; k < a.size(); ++k) {
                        auto* item = new SnapLineItem(a.at(k), y, b.at(k), y, alignPen);
                        append(item, item);
                    }
                    rangeY[l.kind].widen(e.rect.left(), e.rect.right());
                    rangeY[l.kind].widen(s.rect.left(), s.rect.right());
                    matched = true;
                }
            }
            if (matched)
                frame(s.rect);
        }
        // The list was emptied above, so an entry at this point means at least one match; only
        // then is the dragged object framed too.
        if (!m_crossSnapItems.isEmpty())
            frame(e.rect);
    }

    if (m_crossMode > 0) {
        const bool rect = m_crossMode == 2;
        // If lines of kinds 0 and 2 are both there, the one of kind 1 is left out. For the
        // horizontal lines the deciding pair is 0 and 3.
        const bool bothX = snapHasKind(e.xLines, 0, rect) && snapHasKind(e.xLines, 2, rect);
        for (const SnapLine& l : qAsConst(e.xLines)) {
            if (l.bRect != rect || (l.kind == 1 && bothX))
                continue;
            auto* cross = new SnapLineItem(l.value, pageRect.top(), l.value, pageRect.bottom(), crossPen);
            prepend(cross, cross);
            // A kind without a match yields the default range, which is empty, and so gets no
            // dashed line on top of the dotted one.
            const SnapGuideRange r = rangeX.value(l.kind);
            if (!r.isEmpty()) {
                auto* range = new SnapLineItem(l.value, r.lo, l.value, r.hi, rangePen);
                prepend(range, range);
            }
        }
        const bool bothY = snapHasKind(e.yLines, 0, rect) && snapHasKind(e.yLines, 3, rect);
        for (const SnapLine& l : qAsConst(e.yLines)) {
            if (l.bRect != rect || (l.kind == 1 && bothY))
                continue;
            auto* cross = new SnapLineItem(pageRect.left(), l.value, pageRect.right(), l.value, crossPen);
            prepend(cross, cross);
            const SnapGuideRange r = rangeY.value(l.kind);
            if (!r.isEmpty()) {
                auto* range = new SnapLineItem(r.lo, l.value, r.hi, l.value, rangePen);
                prepend(range, range);
            }
        }
    }

    const bool tiles = m_view->isTilesShown();
    for (int i = 0; i < made.size(); ++i) {
        QGraphicsItem* g = made.at(i);
        // The coordinates above are those of the page, so the items must become its children; that
        // also ties their life to the page item.
        g->setZValue(0);
        g->setParentItem(pageItem);
        // While tiles cover the scene the items stay hidden and serve only as data for
        // paintCrossSnapItems. Hidden items cause no repaint, hence the update of the viewport
        // below.
        if (tiles)
            g->setVisible(false);
        connect(m_crossSnapItems.at(i), &QObject::destroyed, this, &DrawObjManager::delCrossSnapItems);
    }
    if (tiles && !made.isEmpty())
        m_view->view()->viewport()->update();
}

void DrawObjManager::showCrossSnapItems()
{
    if (m_trackers.isEmpty() || !m_view)
        return;
    TrackerItem* first = m_trackers.first();
    if (first->currentHandle() >= 0 || first->currentAnchor() >= 0)
        return;
    if (!(m_view->interactionFlags() & kSnapGuideFlag)) {
        m_crossMode = m_snapMode = 0;
        return;
    }
    // A keyboard move has no drag whose modifier keys could choose the modes, so both are simply
    // switched on. They stay so until a later call sets or clears them.
    m_crossMode = m_snapMode = 1;
    updateCrossSnapItems(0);
}

void DrawObjManager::paintCrossSnapItems(QPainter* painter)
{
    // Needed only while tiles are shown; otherwise the scene draws the guide items itself.
    if (!painter || !m_view || !m_view->isTilesShown() || m_crossSnapItems.isEmpty())
        return;
    QGraphicsView* gv = m_view->view();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // The painter works in view pixels, so pen widths have to be converted. The fraction is cut
    // off: 1.9 becomes 1, and 0.8 becomes 0, which still draws a line one pixel wide.
    auto viewPen = [gv](QPen pen) {
        pen.setWidth(int(sceneSizeToView(gv, QSizeF(pen.widthF(), 0)).width()));
        return pen;
    };
    for (QObject* o : qAsConst(m_crossSnapItems)) {
        if (auto* line = qobject_cast<SnapLineItem*>(o)) {
            // The geometry of an item is relative to its page, so its scene position is added
            // before mapping to the view.
            const QPointF at = line->scenePos();
            const QPoint p1 = gv->mapFromScene(line->line().p1() + at);
            const QPoint p2 = gv->mapFromScene(line->line().p2() + at);
            painter->setPen(viewPen(line->pen()));
            painter->drawLine(p1, p2);
        } else if (auto* rect = qobject_cast<SnapRectItem*>(o)) {
            const QPointF at = rect->scenePos();
            const QPoint tl = gv->mapFromScene(rect->rect().topLeft() + at);
            const QPoint br = gv->mapFromScene(rect->rect().bottomRight() + at);
            painter->setPen(viewPen(rect->pen()));
            painter->setBrush(rect->brush());
            // QRect counts both corner points as inside. Corners at 10 and 20 would give a width
            // of 11; taking one off gives 10 to 19 and the true width of 10.
            painter->drawRect(QRect(tl, br - QPoint(1, 1)));
        }
    }
    painter->restore();
}
