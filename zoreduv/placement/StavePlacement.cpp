// The stave placement's shared context, the shift search that moves an object
// or a block of objects away from the stave until it is free, the filters that
// decide which touched items count, and the height by which objects line up.
#include "placement/StavePlacement.h"

#include "drawobj/CGroupObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/DrawObj.h"
#include "items/BaseItem.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "view/ItemBuildContext.h"
#include "view/PageItem.h"

#include <QElapsedTimer>
#include <QGraphicsItem>

#include <climits>
#include <cmath>
#include <cstdlib>

namespace staveplacement {

// Halves go towards positive infinity on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
int roundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

// The first visible stave of system from index on, or null.
Stave* firstVisible(const System* system, int from)
{
    const int index = system->StaveNotSuppressedNext(from);
    return index >= 0 && index < system->NStaves() ? system->GetStave(index) : nullptr;
}

// The last visible stave of system up to index, or null.
Stave* lastVisible(const System* system, int upTo)
{
    if (upTo < 0)
        return nullptr;
    const int index = system->StaveNotSuppressedPrev(upTo);
    return index >= 0 && index < system->NStaves() ? system->GetStave(index) : nullptr;
}

bool isSimpleText(DrawObj* e)
{
    return e && e->objType() == DrawObj::TypeSimpleText;
}

// Music glyphs and lines that never count as colliding.
bool neverCollides(int glyph)
{
    // The -1 that stands for no single glyph matches no case or range and gives false, so such
    // objects stay subject to collisions.
    switch (glyph) {
    case 0xE500:
    case 0xE501:
    case 0xE04B:
    case 0x00AC:
    case 0x00AD:
    case 0xE634:
    case 0xE635:
    case 0xE08A:
    case 0xE08B:
        return true;
    default:
        return (glyph >= 0xE4E0 && glyph <= 0xE4FF) || (glyph >= 0xE050 && glyph <= 0xE07C);
    }
}

} // namespace staveplacement

using namespace staveplacement;

StavePlacement::Statistics& StavePlacement::statistics()
{
    static Statistics counts;
    return counts;
}

// The vectors run parallel to m_objects, so one index from indexOf() serves them all. The points
// are copied before this pass moves anything. setUp() comes last because it sizes m_changed by the
// objects and reads m_pass.
StavePlacement::StavePlacement(Stave* stave, const QVector<DrawObj*>& objects, ItemBuildContext* context)
    : m_pass(1), m_stave(stave), m_objects(objects), m_context(context)
{
    m_sides.fill(0, objects.size());
    m_deferred.fill(false, objects.size());
    m_savedPos1.reserve(objects.size());
    m_savedPos2.reserve(objects.size());
    for (DrawObj* obj : objects) {
        m_savedPos1.append(obj->GetPos1());
        m_savedPos2.append(obj->HasNoteRange() ? obj->GetPos2() : QPoint());
    }
    setUp();
}

// Takes the points from the entries instead of from the objects, which pass 1 may already have
// moved. The objects all start out as deferred, with the side their entry carries.
StavePlacement::StavePlacement(Stave* stave, const QVector<DeferredPlacement>& entries, ItemBuildContext* context)
    : m_pass(2), m_stave(stave), m_context(context)
{
    for (const DeferredPlacement& entry : entries) {
        m_objects.append(entry.object);
        m_sides.append(entry.side);
        m_savedPos1.append(entry.pos1);
        m_savedPos2.append(entry.pos2);
    }
    m_deferred.fill(true, entries.size());
    setUp();
}

void StavePlacement::setUp()
{
    m_changed.fill(false, m_objects.size());
    m_savedFirstLines.clear();
    for (int v = 0; v < m_stave->NVoices(); ++v)
        m_savedFirstLines.append(m_stave->GetVoice(v)->firstLine);
    int top = 0;
    int bottom = 0;
    if (!m_stave->GetLinesRange(top, bottom, true)) {
        top = 0;
        bottom = 0;
    }
    // Both extents begin at the stave lines; shiftUntilFree() then widens them with qMin and qMax,
    // so a search cannot shrink them.
    m_innerTop = m_outerTop = top;
    m_innerBottom = m_outerBottom = bottom;

    // The neighbours on the same page; systems that show none of their
    // staves are passed over.
    const System* system = m_stave->system;
    if (system) {
        const int index = m_stave->FindIndex();
        m_staveAbove = lastVisible(system, index - 1);
        m_staveBelow = index + 1 < system->NStaves() ? firstVisible(system, index + 1) : nullptr;
        const Score* score = system->score;
        const int s = system->FindIndex();
        if (score && s >= 0) {
            // The loop condition ends the search once a neighbour is known, so earlier systems are
            // looked at just when this one shows no stave above. The break keeps staves of
            // different pages from being paired.
            for (int k = s - 1; !m_staveAbove && k >= 0; --k) {
                const System* previous = score->System(k);
                if (!previous || previous->page != system->page)
                    break;
                m_staveAbove = lastVisible(previous, previous->NStaves() - 1);
            }
            for (int k = s + 1; !m_staveBelow && k < score->NSystems(); ++k) {
                const System* next = score->System(k);
                if (!next || next->page != system->page)
                    break;
                m_staveBelow = firstVisible(next, 0);
            }
        }
    }
    m_sharedAbove = m_stave->HasBracePartner(1);
    m_sharedBelow = m_stave->HasBracePartner(-1);
    const int y = originY();
    m_baseY = y;
    // Pass 2 works in the space between two brace staves, so the base is midway between their
    // origins: 1000 and 3000 give 2000. With partners on both sides the one above wins.
    if (m_pass == 2) {
        if (m_sharedAbove && m_staveAbove)
            m_baseY = (m_staveAbove->Pos().y() + y) / 2;
        else if (m_sharedBelow && m_staveBelow)
            m_baseY = (y + m_staveBelow->Pos().y()) / 2;
    }
}

int StavePlacement::originY() const
{
    return m_stave->Pos().y();
}

int StavePlacement::step() const
{
    return m_stave->LineDist() / 2;
}

// Gives the farthest distance the shift search may travel. A source that yields 0 or less is
// passed over for the next one, and the constant at the end keeps the limit positive.
int StavePlacement::pageHeight() const
{
    if (m_context && m_context->pageItem) {
        const int h = roundHalfUp(m_context->pageItem->pageRect().height());
        if (h > 0)
            return h;
    }
    const System* system = m_stave->system;
    if (system && system->score) {
        const int h = system->score->PageContentRect(system->page, true).height();
        if (h > 0)
            return h;
    }
    return 29700;
}

int StavePlacement::indexOf(DrawObj* object) const
{
    return m_objects.indexOf(object);
}

CollisionQueryCache* StavePlacement::queryCache()
{
    if (m_context && m_context->pageItem) {
        if (CollisionQueryCache* kept = m_context->pageItem->placementQueries())
            return kept;
    }
    return &m_queryCache;
}

bool StavePlacement::isDeferred(DrawObj* object) const
{
    const int i = indexOf(object);
    return i >= 0 && m_deferred.at(i);
}

bool StavePlacement::isChanged(DrawObj* object) const
{
    const int i = indexOf(object);
    return i >= 0 && m_changed.at(i);
}

void StavePlacement::itemExtent(QGraphicsItem* item, int& top, int& bottom) const
{
    // Subtracting the page item's scene position turns scene into page coordinates. With the page
    // at y 5000, a scene top of 6200 and a stave origin of 1000, top becomes 200.
    QRectF r = item->sceneBoundingRect();
    if (m_context && m_context->pageItem)
        r.translate(-m_context->pageItem->scenePos());
    const int y = originY();
    top = roundHalfUp(r.top()) - y;
    bottom = roundHalfUp(r.bottom()) - y;
}

void StavePlacement::growOuter(int top, int bottom)
{
    m_outerTop = qMin(m_outerTop, top);
    m_outerBottom = qMax(m_outerBottom, bottom);
}

bool StavePlacement::isBraceShared(DrawObj* object, int side) const
{
    if (!object || object->anchorMode.scope != AnchorMode::ScopeBrace)
        return false;
    return side == 1 ? m_sharedAbove : m_sharedBelow;
}

// Shifts the objects and their items by the same amount, so that the next collision query sees the
// new place without rebuilding the items. The two vectors must match index by index; an object
// whose item is null still moves. Positive d goes down.
void StavePlacement::moveBlock(const QVector<DrawObj*>& block, const QVector<QGraphicsItem*>& items, int d)
{
    if (d == 0)
        return;
    for (int j = 0; j < block.size(); ++j) {
        block.at(j)->MoveBy(QPoint(0, d));
        if (QGraphicsItem* item = items.at(j))
            item->setPos(item->pos() + QPointF(0, d));
    }
}

// Leaves traces of an item that the search could not free. The marks are set whatever the status,
// but stave collisions are added just for status 2 with report set.
void StavePlacement::recordStop(QGraphicsItem* item, const QList<CollisionRecord>& records, int status, bool report,
                                Stave* partner)
{
    if (auto* base = dynamic_cast<BaseItem*>(item))
        base->addCollisionMarks(1);
    for (const CollisionRecord& record : records) {
        if (auto* touched = dynamic_cast<BaseItem*>(record.item))
            touched->addCollisionMarks(4);
    }
    PageItem* page = m_context ? m_context->pageItem : nullptr;
    if (!report || status < 2 || !page)
        return;
    for (const CollisionRecord& record : records) {
        if (!record.stave)
            continue;
        if (m_pass == 1) {
            if (record.stave == m_staveAbove)
                page->addStaveCollision(m_staveAbove, m_stave, record.item, item);
            else if (record.stave == m_staveBelow)
                page->addStaveCollision(m_stave, m_staveBelow, item, record.item);
        } else if (partner) {
            // The item lies between the two brace staves, so it is given as the item of both, and
            // the stave with the smaller y goes first as the upper one.
            const bool partnerFirst = partner->Pos().y() < originY();
            page->addStaveCollision(partnerFirst ? partner : m_stave, partnerFirst ? m_stave : partner, item, item);
        }
    }
}

int StavePlacement::recordStatus(const QList<CollisionRecord>& records, int side, int attempt, Stave* partner,
                                 bool& blockedOdd, bool& blockedEven) const
{
    if (records.isEmpty())
        return 0;
    int st = 1;
    for (const CollisionRecord& record : records) {
        if (m_pass == 1) {
            // The search may go on past items of the own stave and of the neighbour being left
            // behind: the one below when going up, the one above when going down. Anything else,
            // including a record without a stave, stops it.
            if (record.stave != m_stave && !(record.stave && record.stave == m_staveBelow && side >= 1)
                && !(record.stave && record.stave == m_staveAbove && side < 0))
                st = 2;
        } else {
            // Even attempts lie towards the partner, odd ones towards the own stave. A direction
            // is closed by touching something other than the stave being left. Attempt 0 is tested
            // for both: an item of the own stave there closes the odd direction, one of the
            // partner closes the even one, and one of a third stave closes both.
            if (attempt % 2 == 0 && record.stave != m_stave) {
                st = 2;
                blockedEven = true;
            }
            if ((attempt == 0 || attempt % 2 == 1) && record.stave != partner) {
                st = 2;
                blockedOdd = true;
            }
        }
    }
    return st;
}

// Once the even direction is closed, attempt 1 is followed by 3 instead of 2. With both flags set
// the skip would land on a closed direction too; shiftUntilFree() stops before that.
int StavePlacement::nextZigZag(int attempt, bool blockedOdd, bool blockedEven)
{
    int t = attempt + 1;
    if ((t % 2 == 1 && blockedOdd) || (t % 2 == 0 && blockedEven))
        t = attempt + 2;
    return t;
}

int StavePlacement::zigZagOffset(int t)
{
    // Attempt 3 gives (3 + 1) / 2 = 2; attempt 4 gives -(5 / 2) = -2, as the integer division
    // drops the half.
    return (t % 2 == 1) ? (t + 1) / 2 : -((t + 1) / 2);
}

// Tries positions until the whole block is free or the search is stopped. Each round queries the
// scene for the members' items, filters the records, rates the rest with recordStatus() and moves
// the block as one according to the worst rating. Pass 1 goes one way, away from the stave; pass 2
// zig-zags around the start. A stopped block stays where the search left it and is not put back.
void StavePlacement::shiftUntilFree(const QVector<DrawObj*>& block, int side, const QVector<DrawObj*>* ignore)
{
    if (block.isEmpty())
        return;
    Statistics& stats = statistics();
    ++stats.searches;
    QElapsedTimer timer;
    timer.start();
    QObject* key = m_context ? m_context->host : nullptr;
    QVector<QGraphicsItem*> items;
    items.reserve(block.size());
    for (DrawObj* obj : block)
        items.append(obj->Item(key));
    Stave* partner = m_pass == 2 ? (side == 1 ? m_staveAbove : m_staveBelow) : nullptr;
    const int s = step();
    const int limit = pageHeight();
    int offset = 0;
    bool blockedOdd = false;
    bool blockedEven = false;
    QVector<int> status(block.size(), 0);
    QVector<QList<CollisionRecord>> lists(block.size());
    bool stopped = false;
    int i = 0;
    for (;;) {
        ++stats.attempts;
        for (int j = 0; j < block.size(); ++j) {
            status[j] = 0;
            lists[j].clear();
            QGraphicsItem* item = items.at(j);
            if (!item)
                continue;
            ++stats.sceneQueries;
            QList<CollisionRecord> list = collidingItems(item, nullptr, queryCache());
            filterObjectCollisions(block.at(j), list);
            if (block.size() > 1 || ignore) {
                // Members travel together, so shifting cannot cure contact between them and their
                // records must go. Walking backwards keeps the remaining indexes right during
                // removal.
                for (int r = list.size() - 1; r >= 0; --r) {
                    DrawObj* other = list.at(r).drawObj;
                    if (other && ((block.size() > 1 && block.contains(other)) || (ignore && ignore->contains(other))))
                        list.removeAt(r);
                }
            }
            if (list.isEmpty())
                continue;
            const int st = recordStatus(list, side, i, partner, blockedOdd, blockedEven);
            status[j] = st;
            lists[j] = list;
        }
        int m = 0;
        for (int st : qAsConst(status))
            m = qMax(m, st);
        if (m == 0)
            break;
        if (m_pass == 1) {
            if (m == 2) {
                stopped = true;
                break;
            }
            const int d = side >= 1 ? -s : s;
            offset += d;
            moveBlock(block, items, d);
            i = i + 1;
        } else {
            // Status 2 alone does not end pass 2, since the other direction may still be open.
            if (m == 2 && blockedOdd && blockedEven) {
                stopped = true;
                break;
            }
            const int t = nextZigZag(i, blockedOdd, blockedEven);
            // The offset counts from the starting place, hence the move by the difference: with
            // step 10 and side 1 the places 10, -10, 20 take moves of 10, -20 and 30. The factor
            // side makes odd attempts head for the own stave whether the partner is above or
            // below.
            const int newOffset = zigZagOffset(t) * s * side;
            moveBlock(block, items, newOffset - offset);
            offset = newOffset;
            i = t;
        }
        // A scene that never frees the block ends the search as blocked.
        if (std::abs(offset) > limit || s <= 0) {
            // A step of 0 also ends here, as the block could not move and the loop would not end.
            // The status and lists are those found before the last move.
            ++stats.guardStops;
            stopped = true;
            break;
        }
    }
    if (stopped) {
        for (int j = 0; j < block.size(); ++j) {
            // Members that were free themselves get no marks. A non-zero rawAnchor still allows
            // the marks but suppresses the stave collision.
            if (status.at(j) > 0 && items.at(j))
                recordStop(items.at(j), lists.at(j), status.at(j), block.at(j)->rawAnchor == 0, partner);
        }
    }
    for (int j = 0; j < block.size(); ++j) {
        QGraphicsItem* item = items.at(j);
        // Objects with hint 9 stay out of the extents; the others widen them whether the search
        // freed the block or was stopped.
        if (!item || block.at(j)->EffectivePlacementHint() == 9)
            continue;
        int top = 0;
        int bottom = 0;
        itemExtent(item, top, bottom);
        m_innerTop = qMin(m_innerTop, top);
        m_innerBottom = qMax(m_innerBottom, bottom);
        growOuter(top, bottom);
    }
    stats.searchNanoseconds += timer.nsecsElapsed();
}

void StavePlacement::filterObjectCollisions(DrawObj* object, QList<CollisionRecord>& records) const
{
    DrawObj* e = object->EffObj();
    if (!e)
        e = object;
    const int hint = object->EffectivePlacementHint();
    const int type = e->objType();
    // The one music glyph a simple text draws, -1 for anything else.
    const int glyph = e->SingleGlyph();
    // An emptied list makes such an object count as free, so it cannot hold up a search.
    if (neverCollides(glyph) || (e->IsLineBranch() && (e->IsConnectorLine() || e->IsFreeWavyLine()))) {
        records.clear();
        return;
    }
    for (int r = records.size() - 1; r >= 0; --r) {
        const CollisionRecord& record = records.at(r);
        const bool own = record.stave == m_stave;
        bool drop = false;
        if (type != DrawObj::TypeVolta && record.kind == 0 && record.noteObj) {
            const int t = record.noteObj->Type();
            drop = t == NoteObj::TypeExplicitBarline || t == NoteObj::TypeImplicitBarline;
        }
        // From here on the rules concern items of the own stave; the same kinds on a neighbouring
        // stave still count. A slur keeps kinds 4 and 5 and drops the rest.
        if (!drop && type == DrawObj::TypeSlur && own)
            drop = record.kind != 4 && record.kind != 5;
        if (!drop && hint == 7 && own)
            drop = record.kind == 3;
        if (!drop && type == DrawObj::TypeBracket && own)
            drop = record.kind == 1;
        if (drop)
            records.removeAt(r);
    }
}

// The first test that fits decides, so their order matters: text in the music font comes first,
// and neither a hint nor brace sharing changes its height.
int StavePlacement::alignY(DrawObj* object, int side, bool atEnd) const
{
    DrawObj* e = object->EffObj();
    if (!e)
        e = object;
    const int hint = object->EffectivePlacementHint();
    auto* text = dynamic_cast<CSimpleTextObj*>(e);
    const bool shared = isBraceShared(object, side);
    if (text && text->UsesMusicFont())
        return text->ScaledRefPoint().y() - text->GlyphMidHeight();
    if (text && (hint == 4 || hint == 5 || shared))
        return text->ScaledRefPoint().y() - text->TextMidHeight();
    QRect box;
    if (shared && e->objType() != DrawObj::TypeWedge) {
        object->BoundingRect(box, nullptr);
        // The middle of the box: top 100 and bottom 180 give 140. Wedges are left to the tests
        // below.
        return (box.top() + box.bottom()) / 2;
    }
    if ((e->objType() == DrawObj::TypeRichText && hint == 12) || (hint == 11 && !isSimpleText(e) && !e->IsGroup() && e->objType() != DrawObj::TypeGroup)) {
        object->BoundingRect(box, nullptr);
        return box.bottom();
    }
    if (hint == 11)
        return e->GetPos1Scaled().y();
    if (hint == 16) {
        if (e->objType() == DrawObj::TypeGuitar)
            return e->GetPos1Scaled().y();
        if (auto* group = dynamic_cast<CGroupObj*>(e)) {
            // The first guitar member in group order sets the height; without one, the top of the
            // whole box does.
            for (DrawObj* member : group->members) {
                if (member->objType() == DrawObj::TypeGuitar)
                    return member->GetPos1Scaled().y();
            }
        }
        object->BoundingRect(box, nullptr);
        return box.top();
    }
    // An object without a note range has no second point to line up by and falls back to the
    // first, even when its end is asked for.
    if (atEnd && e->HasNoteRange())
        return e->GetPos2Scaled().y();
    return e->GetPos1Scaled().y();
}

bool StavePlacement::manualFixed(const DrawObj* obj)
{
    return obj->IsManualPlacement() && obj->rawAnchor == 0;
}
