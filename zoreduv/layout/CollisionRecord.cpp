/*
 * Finds the items of a graphics scene that a given item touches and describes each in a
 * CollisionRecord with a kind number and the model objects behind it. collidingItemsOfTree splits
 * a composite item into its children and passes each to collidingItems. That asks the scene for
 * candidates by bounding rectangle, and classify then sorts each one by class, tests the shapes
 * and fills the record. The records hold plain pointers, so they are of use only while the scene
 * and the model stay unchanged.
 */
#include "layout/CollisionRecord.h"

#include "drawobj/DrawObj.h"
#include "items/BarNumberItem.h"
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

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QTransform>

namespace {

// The frame rectangles with which key and time signatures frame themselves.
bool isSignatureFrame(const QGraphicsItem* parent, const QGraphicsItem* child)
{
    return child->type() == QGraphicsRectItem::Type
        && (dynamic_cast<const MeterItem*>(parent) || dynamic_cast<const KeyItem*>(parent));
}

bool collidesByShape(const QGraphicsItem* a, const QGraphicsItem* b)
{
    return a->collidesWithItem(b, Qt::IntersectsItemShape);
}

// The note object's voice and that voice's stave.
void fillFromNoteObj(CollisionRecord& record, NoteObj* obj)
{
    // A null object leaves all three pointers null, so a beam or tie that yields no note still
    // gives a record.
    record.noteObj = obj;
    record.voice = obj ? obj->voice : nullptr;
    record.stave = record.voice ? record.voice->stave : nullptr;
}

// Fills record for a candidate item; false when the candidate is left out.
bool classify(QGraphicsItem* item, QGraphicsItem* candidate, CollisionRecord& record)
{
    // Set even for a candidate that is refused below, so the caller has to drop the record on
    // false. The kinds are 0 note object, 1 beam, 2 tie, 3 stave, 4 draw object, 5 lyrics verse
    // and 6 bar number.
    record.item = candidate;
    if (auto* drawItem = dynamic_cast<DrawObjItem*>(candidate)) {
        // Only an item standing directly on a page, for an object its owner still lists.
        if (!dynamic_cast<PageItem*>(candidate->parentItem()))
            return false;
        DrawObj* obj = drawItem->drawObj();
        NoteObj* owner = obj ? obj->owner : nullptr;
        if (!owner)
            return false;
        // The record gets the entry found in the owner's list, which need not be the pointer the
        // item holds.
        const int index = owner->DrawObjMatching(obj);
        if (index < 0)
            return false;
        DrawObj* listed = owner->GetDrawObj(index);
        if (!listed || listed->IsBehindNotes() || !collidesByShape(item, candidate))
            return false;
        record.kind = 4;
        record.drawObj = listed;
        // Page objects are reported without note object, voice or stave.
        if (!listed->IsPageObject())
            fillFromNoteObj(record, owner);
        return true;
    }
    if (auto* barNumber = dynamic_cast<BarNumberItem*>(candidate)) {
        if (!collidesByShape(item, candidate))
            return false;
        record.kind = 6;
        if (System* system = barNumber->system()) {
            // The record names the stave at the index found here; an index outside the system
            // leaves the stave unset, but the collision is still reported.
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
        // A candidate that is also a VozOvudoItem would otherwise be reported as a stave.
        if (dynamic_cast<VozOvudoItem*>(candidate) || !collidesByShape(item, candidate))
            return false;
        record.kind = 3;
        record.stave = row->stave();
        return true;
    }
    return false;
}

} // namespace

// Tests a against the direct children of b, and against b itself only when it has none. Ties,
// tempo items and signature frames are passed over, so touching just the tie of a note is no
// collision with the note. The children of a play no part, so swapping the arguments can change
// the result.
bool collidesWithItemOrChildren(QGraphicsItem* a, QGraphicsItem* b)
{
    const QList<QGraphicsItem*> children = b->childItems();
    if (children.isEmpty())
        return collidesByShape(a, b);
    const QRectF area = a->sceneBoundingRect();
    for (QGraphicsItem* child : children) {
        if (dynamic_cast<TempoItem*>(child) || dynamic_cast<TieItem*>(child) || isSignatureFrame(b, child))
            continue;
        // A cheap rectangle test that spares most distant children the shape comparison.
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
    // Descending order lists the topmost items first, and the records keep that order.
    const QList<QGraphicsItem*> candidates =
        scene->items(item->sceneBoundingRect(), Qt::IntersectsItemBoundingRect, Qt::DescendingOrder, QTransform());
    for (QGraphicsItem* candidate : candidates) {
        // The search area is the item's own rectangle, so the item can find itself; exclude keeps
        // out the parent whose children are being queried.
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
    for (QGraphicsItem* child : children) {
        if (dynamic_cast<TempoItem*>(child) || isSignatureFrame(item, child))
            continue;
        // The lists are joined without removing duplicates: a beam touched by two children appears
        // twice. Ties among the children are queried too, unlike in collidesWithItemOrChildren.
        records += collidingItems(child, item);
    }
    return records;
}
