/*
 * Finds where the items of two vertically adjacent visible staves touch, then marks and reports
 * the pairs without moving anything. The constructor looks for the upper stave and leaves it null
 * when there is none, in which case run() does nothing. run() compares the vertical extents of
 * both staves and then walks each against the other, so that the scene is queried just for items
 * reaching past the other's edge. One obstacle test serves the walked objects and the note objects
 * they touch.
 */
#include "placement/NoteStaveOverlapCheck.h"

#include "items/BaseItem.h"
#include "items/NoteObjItem.h"
#include "model/ExplicitBarline.h"
#include "model/ModelLayoutAccess.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/TNoteObjIterator.h"
#include "model/VozOvudo.h"
#include "placement/CollisionRecord.h"
#include "scoredoc/Score.h"
#include "view/ItemBuildContext.h"
#include "view/PageItem.h"

namespace {

void addMark(QGraphicsItem* item)
{
    if (auto* base = dynamic_cast<BaseItem*>(item))
        base->addCollisionMarks(4);
}

// An implicit barline stands in the way unless the stave draws no internal
// barlines or draws them through to the stave below.
bool barlineCounts(const Stave* stave)
{
    if (!stave)
        return true;
    return (ModelLayout::barlineMode(stave) & 1) != 0 && !stave->ExternalBarsToNext();
}

} // namespace

NoteStaveOverlapCheck::NoteStaveOverlapCheck(Stave* lower, ItemBuildContext* context)
    : m_lower(lower), m_context(context)
{
    System* system = lower ? lower->system : nullptr;
    if (!system)
        return;
    const int index = lower->FindIndex();
    const int above = system->StaveNotSuppressedPrev(index - 1);
    if (above >= 0 && above < system->NStaves()) {
        m_upper = system->GetStave(above);
        return;
    }
    // The stave is the first visible one of its system: the last visible stave
    // of the systems before it on the same page, going back over systems that
    // show none of their staves.
    const Score* score = system->score;
    if (!score)
        return;
    for (int s = system->FindIndex() - 1; s >= 0; --s) {
        System* previous = score->System(s);
        if (!previous || previous->page != system->page)
            return;
        const int last = previous->StaveNotSuppressedPrev(previous->NStaves() - 1);
        if (last >= 0 && last < previous->NStaves()) {
            m_upper = previous->GetStave(last);
            return;
        }
    }
}

bool NoteStaveOverlapCheck::countsAsObstacle(const NoteObj* obj)
{
    if (!obj)
        return false;
    const Stave* stave = obj->voice ? obj->voice->stave : nullptr;
    switch (obj->Type()) {
    case NoteObj::TypeImplicitBarline:
        return barlineCounts(stave);
    case NoteObj::TypeExplicitBarline: {
        const auto* barline = static_cast<const ExplicitBarline*>(obj);
        if (barline->range == ExplicitBarline::RangeInternal)
            return true;
        // A full-range barline bypasses the internal barline setting that barlineCounts() tests;
        // being drawn through to the next stave is what exempts it.
        if (barline->range == ExplicitBarline::RangeFull)
            return !stave || !stave->ExternalBarsToNext();
        return barlineCounts(stave);
    }
    case NoteObj::TypeChord: {
        const auto* chord = static_cast<const NChord*>(obj);
        // Both values must be 0: a chord whose heads alone are notated on another staff is no
        // obstacle.
        return chord->NotationStaff() == 0 && chord->headNotationStaff() == 0;
    }
    case NoteObj::TypeRest:
        return static_cast<const Rest*>(obj)->NotationStaff() == 0;
    default:
        return true;
    }
}

void NoteStaveOverlapCheck::run()
{
    if (!m_upper || !m_lower || !m_context)
        return;
    const int a = m_upper->Pos().y();
    const int b = m_lower->Pos().y();
    const int c = a + m_upper->ContentBottom();
    const int t = b + m_lower->ContentTopWithSystemItems(*m_context);
    // Page y grows downwards. An upper stave at 1000 with content bottom 900 gives c = 1900; a
    // lower stave at 2000 with content top -200 gives t = 1800. 1800 lies above 1900, so the bands
    // overlap.
    if (t >= c)
        return;
    walk(m_upper, m_lower, a, t, true);
    walk(m_lower, m_upper, b, c, false);
}

void NoteStaveOverlapCheck::walk(Stave* stave, Stave* other, int staveY, int bandEdge, bool reachingDown)
{
    PageItem* page = m_context->pageItem;
    for (int v = 0; v < stave->NVoices(); ++v) {
        if (stave->IsVoiceSuppressed(v))
            continue;
        TNoteObjIterator it;
        it.Init(stave->GetVoice(v), 1);
        for (; !it.IsDone(); it.Advance()) {
            NoteObj* obj = it.Item();
            if (!countsAsObstacle(obj))
                continue;
            auto* item = dynamic_cast<NoteObjItem*>(obj->findItem(m_context->host));
            if (!item)
                continue;
            const QRectF hit = item->hitRect();
            // QRectF treats a rectangle of zero width or height as invalid, so such items drop out
            // before the scene query.
            if (!hit.isValid())
                continue;
            // The hit rectangle is relative to the stave, and staveY brings it to the level of
            // bandEdge. With the edge at 1800 and the upper stave at 1000, an item's bottom must
            // exceed 800; just meeting the edge is not enough.
            if (reachingDown ? hit.bottom() + staveY <= bandEdge : bandEdge <= hit.top() + staveY)
                continue;
            const QList<CollisionRecord> records = collidingItemsOfTree(item);
            for (const CollisionRecord& record : records) {
                if (record.stave != other)
                    continue;
                // Records that carry no note object skip this test and count as collisions.
                if (record.noteObj && !countsAsObstacle(record.noteObj))
                    continue;
                item->addCollisionMarks(4);
                addMark(record.item);
                if (!page)
                    continue;
                // The upper stave's item goes first, so the two walks pass the pair in opposite
                // order.
                if (reachingDown)
                    page->addStaveCollision(m_upper, m_lower, item, record.item);
                else
                    page->addStaveCollision(m_upper, m_lower, record.item, item);
            }
        }
    }
}
