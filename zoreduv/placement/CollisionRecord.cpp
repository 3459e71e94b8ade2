#include "placement/CollisionRecord.h"

#include "drawobj/DrawObj.h"
#include "items/BarNumberItem.h"
#include "items/BaseItem.h"
#include "items/BeamItem.h"
#include "items/DrawObjItem.h"
#include "items/NoteObjItem.h"
#include "items/SignatureItems.h"
#include "items/TempoItem.h"
#include "items/TieSlurItem.h"
#include "model/DurationalObj.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "view/PageItem.h"
#include "view/StaveItem.h"

#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QTransform>
#include <QVarLengthArray>

#include <typeinfo>

namespace {

// The frame rectangles with which key and time signatures frame themselves.
bool isSignatureFrame(const QGraphicsItem* parent, const QGraphicsItem* child)
{
    return child->type() == QGraphicsRectItem::Type
        && (dynamic_cast<const MeterItem*>(parent) || dynamic_cast<const KeyItem*>(parent));
}

// QLineF's == is fuzzy: the coordinates compared as they are.
bool sameLine(const QLineF& a, const QLineF& b)
{
    return a.x1() == b.x1() && a.y1() == b.y1() && a.x2() == b.x2() && a.y2() == b.y2();
}

// An item's scene bounding rectangle as the scene's rectangle query tests
// it: a side of length 0 counts as a tiny one.
QRectF sceneRectAsQueried(const QGraphicsItem* item, CollisionQueryCache* cache = nullptr)
{
    QRectF r = cache ? cache->localRect(item) : item->boundingRect();
    if (r.width() == 0.0)
        r.adjust(-0.00001, 0.0, 0.00001, 0.0);
    if (r.height() == 0.0)
        r.adjust(0.0, -0.00001, 0.0, 0.00001);
    return item->sceneTransform().mapRect(r);
}

bool collidesByShape(const QGraphicsItem* a, const QGraphicsItem* b)
{
    return a->collidesWithItem(b, Qt::IntersectsItemShape);
}

// The note object's voice and that voice's stave.
void fillFromNoteObj(CollisionRecord& record, NoteObj* obj)
{
    record.noteObj = obj;
    record.voice = obj ? obj->voice : nullptr;
    record.stave = record.voice ? record.voice->stave : nullptr;
}

// Fills record for a candidate item; false when the candidate is left out.
bool classify(QGraphicsItem* item, QGraphicsItem* candidate, CollisionRecord& record)
{
    // Every kind is a scene item of the library's base; glyphs, lines and
    // frames are not, and leave after one test.
    if (!dynamic_cast<BaseItem*>(candidate))
        return false;
    record.item = candidate;
    if (auto* drawItem = dynamic_cast<DrawObjItem*>(candidate)) {
        // Only an item standing directly on a page, for an object its owner still lists.
        if (!dynamic_cast<PageItem*>(candidate->parentItem()))
            return false;
        DrawObj* obj = drawItem->drawObj();
        NoteObj* owner = obj ? obj->owner : nullptr;
        if (!owner)
            return false;
        const int index = owner->DrawObjMatching(obj);
        if (index < 0)
            return false;
        DrawObj* listed = owner->GetDrawObj(index);
        if (!listed || listed->IsBehindNotes() || !collidesByShape(item, candidate))
            return false;
        record.kind = 4;
        record.drawObj = listed;
        if (!listed->IsPageObject())
            fillFromNoteObj(record, owner);
        return true;
    }
    if (auto* barNumber = dynamic_cast<BarNumberItem*>(candidate)) {
        if (!collidesByShape(item, candidate))
            return false;
        record.kind = 6;
        if (System* system = barNumber->system()) {
            const int first = system->StaveNotSuppressedNext(0);
            if (first >= 0 && first < system->NStaves())
                record.stave = system->GetStave(first);
        }
        return true;
    }
    if (auto* noteItem = dynamic_cast<NoteObjItem*>(candidate)) {
        if (!noteItem->noteObj() || !collidesWithItemOrChildren(item, candidate))
            return false;
        record.kind = 0;
        fillFromNoteObj(record, noteItem->noteObj());
        return true;
    }
    if (auto* beam = dynamic_cast<BeamItem*>(candidate)) {
        if (!collidesByShape(item, candidate))
            return false;
        record.kind = 1;
        fillFromNoteObj(record, beam->firstNote());
        return true;
    }
    if (auto* tie = dynamic_cast<TieItem*>(candidate)) {
        if (!collidesByShape(item, candidate))
            return false;
        record.kind = 2;
        fillFromNoteObj(record, tie->note());
        return true;
    }
    if (auto* verse = dynamic_cast<LyricsVerseItem*>(candidate)) {
        if (!collidesByShape(item, candidate))
            return false;
        record.kind = 5;
        record.voice = verse->voice();
        record.stave = record.voice ? record.voice->stave : nullptr;
        record.verse = verse->verse();
        return true;
    }
    if (auto* row = dynamic_cast<StaveItem*>(candidate)) {
        if (dynamic_cast<VozOvudoItem*>(candidate) || !collidesByShape(item, candidate))
            return false;
        record.kind = 3;
        record.stave = row->stave();
        return true;
    }
    return false;
}

// A rectangle as the scene's rectangle query adjusts it: a side of length 0
// counts as a tiny one.
QRectF adjustedAsQueried(QRectF r)
{
    if (r.width() == 0.0)
        r.adjust(-0.00001, 0.0, 0.00001, 0.0);
    if (r.height() == 0.0)
        r.adjust(0.0, -0.00001, 0.0, 0.00001);
    return r;
}

bool opacityIsNull(qreal opacity)
{
    return opacity < qreal(0.001);
}

bool childrenCombineOpacity(const QGraphicsItem* item, const QList<QGraphicsItem*>& children)
{
    if (children.isEmpty())
        return true;
    if (item->flags() & QGraphicsItem::ItemDoesntPropagateOpacityToChildren)
        return false;
    for (const QGraphicsItem* child : children) {
        if (child->flags() & QGraphicsItem::ItemIgnoresParentOpacity)
            return false;
    }
    return true;
}

// The scene's walk of the bounding-rectangle query over one item and its
// children, in ascending stacking order. Under a voice row (still), the
// cache's areas stand in for the items' rectangles, and a subtree whose area
// lies outside rect is passed over. False when an item asks for what this
// walk does not do (clipping, untransformable items): the caller then asks
// the scene.
bool walkAsQueried(QGraphicsItem* item, QRectF rect, qreal parentOpacity, bool parentPropagates, bool still,
                   bool underStaveRow, CollisionQueryCache& cache, QVarLengthArray<QGraphicsItem*, 64>& found)
{
    if (!item->isVisible())
        return true;
    const QGraphicsItem::GraphicsItemFlags flags = item->flags();
    if (flags & QGraphicsItem::ItemIgnoresTransformations)
        return false;
    // Voice rows hang under stave rows; nothing else is asked whether it is one.
    still = still || (underStaveRow && cache.isStillRowKept(item));
    CollisionQueryCache::Area area;
    if (still) {
        area = cache.area(item);
        if (area.bounded && !rect.intersects(area.covered))
            return true;
    }
    const bool clips = flags & (QGraphicsItem::ItemClipsChildrenToShape | QGraphicsItem::ItemContainsChildrenInShape);
    const qreal opacity = (item->parentItem() && !(flags & QGraphicsItem::ItemIgnoresParentOpacity) && parentPropagates)
                              ? parentOpacity * item->opacity()
                              : item->opacity();
    const QList<QGraphicsItem*> children = item->childItems();
    const bool transparent = opacityIsNull(opacity);
    if (transparent && (children.isEmpty() || childrenCombineOpacity(item, children)))
        return true;
    bool take = !transparent;
    if (take) {
        take = rect.intersects(still ? area.own : sceneRectAsQueried(item, &cache));
        if (!take && (children.isEmpty() || clips))
            return true;
    }
    // Children of a clipping item are asked within its shape only.
    if (clips && !children.isEmpty())
        rect &= item->sceneTransform().map(item->shape()).controlPointRect();
    const bool propagates = !(flags & QGraphicsItem::ItemDoesntPropagateOpacityToChildren);
    const bool staveRow = !still && !children.isEmpty() && cache.isStaveRowKept(item);
    int i = 0;
    for (; i < children.size(); ++i) {
        QGraphicsItem* child = children.at(i);
        if (!(child->flags() & QGraphicsItem::ItemStacksBehindParent))
            break;
        if (transparent && !(child->flags() & QGraphicsItem::ItemIgnoresParentOpacity))
            continue;
        if (!walkAsQueried(child, rect, opacity, propagates, still, staveRow, cache, found))
            return false;
    }
    if (take)
        found.append(item);
    for (; i < children.size(); ++i) {
        QGraphicsItem* child = children.at(i);
        if (transparent && !(child->flags() & QGraphicsItem::ItemIgnoresParentOpacity))
            continue;
        if (!walkAsQueried(child, rect, opacity, propagates, still, staveRow, cache, found))
            return false;
    }
    return true;
}

} // namespace

bool CollisionQueryCache::isStillRow(const QGraphicsItem* item)
{
    return dynamic_cast<const VozOvudoItem*>(item) && !dynamic_cast<const LyricsVerseItem*>(item);
}

bool CollisionQueryCache::isStillRowKept(const QGraphicsItem* item)
{
    int& kind = m_kinds[item];
    if (!(kind & 4))
        kind |= 4 | (isStillRow(item) ? 8 : 0);
    return kind & 8;
}

bool CollisionQueryCache::isStaveRowKept(const QGraphicsItem* item)
{
    int& kind = m_kinds[item];
    if (!(kind & 1))
        kind |= 1 | (dynamic_cast<const StaveItem*>(item) ? 2 : 0);
    return kind & 2;
}

QRectF CollisionQueryCache::localRect(const QGraphicsItem* item)
{
    if (item->type() != QGraphicsLineItem::Type || typeid(*item) != typeid(QGraphicsLineItem))
        return item->boundingRect();
    const auto* lineItem = static_cast<const QGraphicsLineItem*>(item);
    const QLineF line = lineItem->line();
    const QPen pen = lineItem->pen();
    auto it = m_lines.find(item);
    if (it != m_lines.end() && sameLine(it->line, line) && it->pen == pen)
        return it->rect;
    const QRectF r = lineItem->boundingRect();
    m_lines.insert(item, LineRect{line, pen, r});
    return r;
}

CollisionQueryCache::Area CollisionQueryCache::area(QGraphicsItem* item)
{
    auto it = m_areas.constFind(item);
    if (it != m_areas.constEnd())
        return it.value();
    Area a;
    a.own = sceneRectAsQueried(item, this);
    a.covered = a.own;
    a.bounded = !(item->flags() & QGraphicsItem::ItemIgnoresTransformations);
    for (QGraphicsItem* child : item->childItems()) {
        const Area c = area(child);
        a.covered |= c.covered;
        a.bounded = a.bounded && c.bounded;
    }
    m_areas.insert(item, a);
    return a;
}

QList<CollisionRecord> collidingItems(QGraphicsItem* item, QGraphicsItem* exclude, CollisionQueryCache* cache)
{
    if (!cache || !item || !item->scene())
        return collidingItems(item, exclude);
    // Only the item's page holds what it can touch while it stands inside the page.
    QGraphicsItem* page = item->topLevelItem();
    const QRectF rect = adjustedAsQueried(item->sceneBoundingRect());
    if (!dynamic_cast<PageItem*>(page) || !page->sceneBoundingRect().contains(rect))
        return collidingItems(item, exclude);
    QVarLengthArray<QGraphicsItem*, 64> found;
    if (!walkAsQueried(page, rect, 1.0, true, false, false, *cache, found))
        return collidingItems(item, exclude);
    QList<CollisionRecord> records;
    for (int i = found.size() - 1; i >= 0; --i) {
        QGraphicsItem* candidate = found[i];
        if (candidate == item || candidate == exclude)
            continue;
        CollisionRecord record;
        if (classify(item, candidate, record))
            records.append(record);
    }
    return records;
}

bool collidesWithItemOrChildren(QGraphicsItem* a, QGraphicsItem* b)
{
    const QList<QGraphicsItem*> children = b->childItems();
    if (children.isEmpty())
        return collidesByShape(a, b);
    const QRectF area = a->sceneBoundingRect();
    for (QGraphicsItem* child : children) {
        if (dynamic_cast<TempoItem*>(child) || dynamic_cast<TieItem*>(child) || isSignatureFrame(b, child))
            continue;
        if (!child->sceneBoundingRect().intersects(area))
            continue;
        if (collidesByShape(a, child))
            return true;
    }
    return false;
}

QList<CollisionRecord> collidingItems(QGraphicsItem* item, QGraphicsItem* exclude)
{
    QList<CollisionRecord> records;
    QGraphicsScene* scene = item ? item->scene() : nullptr;
    if (!scene)
        return records;
    const QList<QGraphicsItem*> candidates =
        scene->items(item->sceneBoundingRect(), Qt::IntersectsItemBoundingRect, Qt::DescendingOrder, QTransform());
    for (QGraphicsItem* candidate : candidates) {
        if (candidate == item || candidate == exclude)
            continue;
        CollisionRecord record;
        if (classify(item, candidate, record))
            records.append(record);
    }
    return records;
}

QList<CollisionRecord> collidingItemsOfTree(QGraphicsItem* item)
{
    if (!item)
        return {};
    const QList<QGraphicsItem*> children = item->childItems();
    if (children.isEmpty())
        return collidingItems(item, nullptr);
    QList<CollisionRecord> records;
    QGraphicsScene* scene = item->scene();
    if (!scene)
        return records;
    // The children asked, and the area they cover together.
    QVarLengthArray<QGraphicsItem*, 32> asked;
    QVarLengthArray<QRectF, 32> askedRects;
    QRectF area;
    for (QGraphicsItem* child : children) {
        if (dynamic_cast<TempoItem*>(child) || isSignatureFrame(item, child))
            continue;
        const QRectF r = child->sceneBoundingRect();
        asked.append(child);
        askedRects.append(r);
        if (!r.isEmpty())
            area |= r;
    }
    if (area.isEmpty())
        return records;
    // One scene query for all children: the candidates of a child are the
    // items of the common query whose bounding rectangles meet the child's,
    // in the query's order, as the scene would give them for the child alone.
    const QList<QGraphicsItem*> candidates =
        scene->items(area, Qt::IntersectsItemBoundingRect, Qt::DescendingOrder, QTransform());
    QVarLengthArray<QRectF, 128> candidateRects;
    for (QGraphicsItem* candidate : candidates)
        candidateRects.append(sceneRectAsQueried(candidate));
    for (int c = 0; c < asked.size(); ++c) {
        QGraphicsItem* child = asked[c];
        const QRectF& r = askedRects[c];
        for (int i = 0; i < candidates.size(); ++i) {
            QGraphicsItem* candidate = candidates.at(i);
            if (candidate == child || candidate == item || !r.intersects(candidateRects[i]))
                continue;
            CollisionRecord record;
            if (classify(child, candidate, record))
                records.append(record);
        }
    }
    return records;
}
