// The stave placement pass: manual objects examined, the automatic ones placed
// class by class from the stave outward (with the group passes and the lyrics
// at their places in that order), and what changed reported to the build
// context.
#include "placement/StavePlacement.h"

#include "drawobj/DrawObj.h"
#include "items/BaseItem.h"
#include "items/ItemBuildFlags.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"
#include "view/ItemBuildContext.h"
#include "view/PageItem.h"

#include <QElapsedTimer>
#include <QGraphicsItem>

#include <algorithm>
#include <climits>

namespace {

// The member filters of the group passes.
bool isStroke(DrawObj* obj)
{
    const int hint = obj->EffectivePlacementHint();
    return hint == 1 || hint == 3;
}

bool isDynamicOrHairpin(DrawObj* obj)
{
    // Hairpins are recognised by their type and not by their hint, so both kinds end up in the
    // same chains.
    return obj->EffectivePlacementHint() == 4 || obj->effObjType() == DrawObj::TypeWedge;
}

bool isChordSymbol(DrawObj* obj)
{
    return obj->EffectivePlacementHint() == 11;
}

bool isChordDiagram(DrawObj* obj)
{
    return obj->EffectivePlacementHint() == 16;
}

bool isPedal(DrawObj* obj)
{
    return obj->EffectivePlacementHint() == 5;
}

bool isVolta(DrawObj* obj)
{
    return obj->effObjType() == DrawObj::TypeVolta;
}

bool isTempoOrRehearsal(DrawObj* obj)
{
    const int hint = obj->EffectivePlacementHint();
    return hint == 12 || hint == 13;
}

} // namespace

// Objects of these classes are only built when their turn comes and are moved later by a group
// pass. Class 19, for example, has no pass of its own; the next one comes with class 20. A class
// added here needs a pass in run() that collects it, or its objects stay unmoved.
bool StavePlacement::isGroupClass(int placementClass)
{
    switch (placementClass) {
    case 17: case 19: case 20: case 24: case 25: case 27: case 28: case 30: case 31: case 34: case 35: case 36:
        return true;
    default:
        return false;
    }
}

void StavePlacement::buildItems(DrawObj* object)
{
    if (!m_context)
        return;
    const NoteObj* owner = object->owner;
    const VozOvudo* voice = owner ? owner->voice : nullptr;
    // An object without an owner, or whose voice is not in this stave, gives -1 and is built as if
    // it belonged to the active voice.
    const int v = voice ? m_stave->voices.indexOf(const_cast<VozOvudo*>(voice)) : -1;
    ItemBuildFlags::setCurrentVoice(*m_context, v < 0 || v == m_stave->activeVoice);
    object->createItem(*m_context);
    if (m_context->pageItem)
        m_context->pageItem->addDrawObj(object);
}

// Serves manual objects and manual lyrics alike. The item gets the mark passed in, everything it
// touches gets mark 4, and nothing moves. The page is told only about the stave directly above or
// below, with the upper stave always first.
void StavePlacement::examineManual(QGraphicsItem* item, const QList<CollisionRecord>& records, int mark)
{
    if (auto* base = dynamic_cast<BaseItem*>(item))
        base->addCollisionMarks(mark);
    PageItem* page = m_context ? m_context->pageItem : nullptr;
    for (const CollisionRecord& record : records) {
        if (auto* touched = dynamic_cast<BaseItem*>(record.item))
            touched->addCollisionMarks(4);
        if (!page || !record.stave)
            continue;
        if (record.stave == m_staveAbove)
            page->addStaveCollision(m_staveAbove, m_stave, record.item, item);
        else if (record.stave == m_staveBelow)
            page->addStaveCollision(m_stave, m_staveBelow, item, record.item);
    }
}

// Manual objects come first so that their extents already count when the automatic ones look for
// room. The classes then follow in rising order, each placed around what the earlier ones have
// taken.
void StavePlacement::run()
{
    QElapsedTimer timer;
    timer.start();
    QObject* key = m_context ? m_context->host : nullptr;
    // Manual objects: examined where they stand, never moved.
    if (m_pass == 1) {
        for (int i = 0; i < m_objects.size(); ++i) {
            DrawObj* obj = m_objects.at(i);
            if (!StavePlacement::manualFixed(obj))
                continue;
            buildItems(obj);
            if (QGraphicsItem* item = obj->Item(key)) {
                ++statistics().sceneQueries;
                QList<CollisionRecord> records = collidingItems(item, nullptr, queryCache());
                filterObjectCollisions(obj, records);
                if (!records.isEmpty())
                    examineManual(item, records, 2);
                int top = 0;
                int bottom = 0;
                itemExtent(item, top, bottom);
                // Widens the outer edge by the manual object as well, so the title stacks keep
                // clear of it.
                growOuter(top, bottom);
            }
            if (obj->anchorMode.scope == AnchorMode::ScopeBrace) {
                const int side = obj->yStaveHintFromCoord() == 1 ? 1 : -1;
                if (side == 1 ? m_sharedAbove : m_sharedBelow) {
                    // A manual object shared across the brace is entered with its present
                    // positions. An object without a range gets a null second point.
                    deferredEntries.append({obj, side, obj->GetPos1(), obj->HasNoteRange() ? obj->GetPos2() : QPoint()});
                    m_deferred[i] = true;
                }
            }
        }
    }

    // Buckets by class, each in a stable order of the notes spanned.
    const int classCount = DrawObj::AutoPlacementClassCount();
    QVector<QVector<int>> buckets(classCount);
    for (int i = 0; i < m_objects.size(); ++i) {
        DrawObj* obj = m_objects.at(i);
        if (StavePlacement::manualFixed(obj))
            continue;
        // Classes outside the valid range are clamped into the first or last bucket, so no object
        // is lost and no index runs over.
        const int c = qBound(0, obj->AutoPlacementClass(), classCount - 1);
        buckets[c].append(i);
    }
    auto span = [this](int i) {
        DrawObj* obj = m_objects.at(i);
        return obj->HasNoteRange() ? obj->NoteRange() : 0;
    };
    // Shorter spans are placed first and so stay nearer to the stave. The sort is stable, so
    // objects of equal span keep their order in m_objects and the result is repeatable.
    for (QVector<int>& bucket : buckets)
        std::stable_sort(bucket.begin(), bucket.end(), [&span](int a, int b) { return span(a) < span(b); });

    for (int j = 0; j < classCount; ++j) {
        for (int i : qAsConst(buckets.at(j))) {
            DrawObj* obj = m_objects.at(i);
            int side = m_sides.at(i);
            if (m_pass == 1) {
                const int y = obj->anchorMode.yPlacement;
                // A side of 0 means no fixed choice; AdjustToNotes gets the address and can fill
                // in the side, which is then kept in m_sides.
                side = y == AnchorMode::YPlacementAbove ? 1 : (y == AnchorMode::YPlacementBelow ? -1 : 0);
                // Read before AdjustToNotes can move the object, so that a deferred entry holds
                // the positions from before this pass.
                const QPoint before1 = obj->GetPos1();
                const QPoint before2 = obj->HasNoteRange() ? obj->GetPos2() : QPoint();
                const int mode = (obj->IsAutoPlacement() || obj->rawAnchor != 0) ? 1 : 2;
                const int answer = obj->AdjustToNotes(mode, &side);
                // Sets the change flag directly, so the object is reported even if its positions
                // end up equal to the saved ones.
                if (answer == 2 || obj->rawAnchor != 0)
                    m_changed[i] = true;
                m_sides[i] = side;
                // Objects shared across the brace are left for later and are neither built nor
                // moved here. Titles of classes 34 to 36 are exempt, since their stacks are built
                // for this stave.
                if (obj->anchorMode.scope == AnchorMode::ScopeBrace && (side == 1 ? m_sharedAbove : m_sharedBelow)
                    && j != 34 && j != 35 && j != 36) {
                    deferredEntries.append({obj, side, before1, before2});
                    m_deferred[i] = true;
                    continue;
                }
            }
            buildItems(obj);
            if (isGroupClass(j))
                continue;
            if (m_pass == 2 && isBraceShared(obj, side)) {
                // Shared objects start from the common base height before they look for room. With
                // a base of 240 and an own height of 225, the object moves by 15.
                const int d = m_baseY - alignY(obj, side, false);
                if (d != 0) {
                    obj->MoveBy(QPoint(0, d));
                    if (QGraphicsItem* item = obj->Item(key))
                        item->setPos(item->pos() + QPointF(0, d));
                }
            }
            shiftUntilFree({obj}, side, nullptr);
        }
        QVector<PlacementGroup> groups;
        // Runs after the bucket of class j, even if that was empty, so the lyrics get their turn
        // in any case. INT_MAX makes one line through the whole voice, while 1 joins direct
        // neighbours only. In the calls with 1, an object placed alone also ends the chain.
        switch (j) {
        case 17: groups = collectGroups(isStroke, INT_MAX, false); break;
        case 20: groups = collectGroups(isDynamicOrHairpin, 1, true); break;
        case 22: placeLyrics(); break;
        case 24: groups = collectGroups(isChordSymbol, INT_MAX, false); break;
        case 25: groups = collectGroups(isChordDiagram, INT_MAX, false); break;
        case 27: groups = collectGroups(isPedal, INT_MAX, false); break;
        case 28: groups = collectGroups(isVolta, 1, true); break;
        case 31: groups = collectGroups(isTempoOrRehearsal, 1, true); break;
        case 36: groups = buildTitleStacks(); break;
        default: break;
        }
        if (!groups.isEmpty())
            applyGroups(groups);
    }
    reportChanges();
    statistics().nanoseconds += timer.nsecsElapsed();
}

// Has to run after all placing, as it compares the final state with what was saved before.
void StavePlacement::reportChanges()
{
    if (!m_context)
        return;
    for (int i = 0; i < m_objects.size(); ++i) {
        DrawObj* obj = m_objects.at(i);
        bool report = m_changed.at(i);
        // A deferred object is not compared by position in pass 1, because its place is not
        // settled yet. Its change flag still counts.
        if (!(m_pass == 1 && m_deferred.at(i)))
            report = report || obj->GetPos1() != m_savedPos1.at(i)
                     || (obj->HasNoteRange() && obj->GetPos2() != m_savedPos2.at(i));
        if (report)
            m_context->adjustedDrawObjs.append(obj);
    }
    for (int v = 0; v < m_stave->NVoices() && v < m_savedFirstLines.size(); ++v) {
        VozOvudo* voice = m_stave->GetVoice(v);
        if (voice->firstLine != m_savedFirstLines.at(v) && !m_context->voicesToRefresh.contains(voice))
            m_context->voicesToRefresh.append(voice);
    }
}
