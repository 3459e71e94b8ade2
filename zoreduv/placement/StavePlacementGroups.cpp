// Objects placed as lines: chains of a voice's dynamics and hairpins, chord
// symbols, pedal marks and the like lined up on one height, and system titles
// stacked in three columns; each line then moves as one block.
#include "placement/StavePlacement.h"

#include "drawobj/CSimpleTextObj.h"
#include "drawobj/DrawObj.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"
#include "view/ItemBuildContext.h"

#include <QGraphicsItem>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2. A plain cast to int would
// cut towards zero and treat heights above and below the origin differently.
int roundNearest(double v)
{
    return int(std::floor(v + 0.5));
}

// Only the lowest bit of the placement flags counts. buildVoiceGroups uses the answer to end
// chains and to take such members out of the finished lines.
bool placedAlone(const DrawObj* obj)
{
    return (obj->GetPlacementFlags() & 1) != 0;
}

// Text objects are measured by their box, everything else by its bounding rectangle.
// TitleStack::add and buildTitleStacks must measure the same way, because the offsets are
// differences between two such rectangles.
QRectF objectRect(DrawObj* obj)
{
    if (auto* text = dynamic_cast<CSimpleTextObj*>(obj))
        return QRectF(text->BoxRect());
    QRect r;
    obj->BoundingRect(r, nullptr);
    return QRectF(r);
}

// Widens by h on each side but by only h / 2 above and below. Comparing two grown rectangles
// therefore asks for a distance of 2 * h sideways and h in height: with h = 10, that is 20 and 10.
QRectF grown(const QRectF& r, double h)
{
    return r.adjusted(-h, -h / 2, h, h / 2);
}

// One object in the order in which a chain meets it. The start and end values are chain positions,
// not note indexes, so two elements on either side of a barline still count as neighbours.
struct ChainElement
{
    DrawObj* obj = nullptr;
    int start = 0;
    int end = 0;
    bool alone = false;
};

} // namespace

// ---- TitleStack

int TitleStack::top() const
{
    // Side 1 stacks upwards, so the rectangle added last is the highest; on the other side the
    // first one is. An empty stack answers 0, so callers have to test for emptiness before they
    // use the height.
    if (rects.isEmpty())
        return 0;
    return roundNearest(side == 1 ? rects.last().top() : rects.first().top());
}

int TitleStack::bottom() const
{
    if (rects.isEmpty())
        return 0;
    return roundNearest(side == 1 ? rects.first().bottom() : rects.last().bottom());
}

void TitleStack::translate(int dy)
{
    for (QRectF& r : rects)
        r.translate(0, dy);
}

// Only the planned rectangle is put in place here; the object itself stays where it is until
// applyGroups moves it. The first object keeps its own height and each later one goes outside the
// stack. On side 1, with a top of 100 and a gap of 5, the next rectangle gets its bottom at 95.
void TitleStack::add(DrawObj* object, int gap)
{
    // Both edges are read before the new rectangle is appended, since top() and bottom() look at
    // the last entry.
    const int t = top();
    const int b = bottom();
    objects.append(object);
    QRectF r = objectRect(object);
    if (rects.size() >= 1) {
        if (side == 1)
            r.moveBottom(t - gap);
        else
            r.moveTop(b + gap);
    }
    rects.append(r);
}

// ---- groups

QVector<PlacementGroup> StavePlacement::collectGroups(const Filter& filter, int maxGap, bool aloneEndsChain) const
{
    QVector<PlacementGroup> groups;
    // Every voice is chained separately and each side of the stave separately, so a line never
    // joins objects of two voices or of both sides.
    for (int v = 0; v < m_stave->NVoices(); ++v) {
        if (m_stave->IsVoiceSuppressed(v))
            continue;
        groups += buildVoiceGroups(v, 1, filter, maxGap, aloneEndsChain);
        groups += buildVoiceGroups(v, -1, filter, maxGap, aloneEndsChain);
    }
    return groups;
}

// Works in three steps: sort the matching objects by note, string them into one sequence, then cut
// that sequence into chains. Manual objects take part in the sequence so that chains can attach to
// them, but they never become members of a group.
QVector<PlacementGroup> StavePlacement::buildVoiceGroups(int voiceIndex, int side, const Filter& filter, int maxGap,
                                                         bool aloneEndsChain) const
{
    QVector<PlacementGroup> result;
    if (voiceIndex < 0 || voiceIndex >= m_stave->NVoices())
        return result;
    VozOvudo* voice = m_stave->GetVoice(voiceIndex);
    const int n = voice->NNoteObjs();
    if (n == 0)
        return result;
    QVector<QVector<DrawObj*>> listed(n);
    bool any = false;
    for (DrawObj* obj : m_objects) {
        NoteObj* owner = obj->owner;
        // Brace-shared objects are taken only in pass 2 and all others only outside it, so the
        // same object is not lined up in both passes.
        if (!owner || owner->voice != voice || obj->yStaveHintFromCoord() != side
            || isBraceShared(obj, side) != (m_pass == 2) || !filter(obj))
            continue;
        const int index = voice->INoteObj(owner);
        if (index < 0)
            continue;
        listed[index].append(obj);
        any = true;
    }
    if (!any)
        return result;

    // The chain sequence, in chain positions that leave explicit barlines out.
    QVector<int> pos(n + 1, 0);
    for (int t = 0; t < n; ++t) {
        const NoteObj* obj = voice->GetNoteObj(t);
        pos[t + 1] = pos[t] + ((obj && obj->Type() == NoteObj::TypeExplicitBarline) ? 0 : 1);
    }
    QVector<ChainElement> sequence;
    for (int t = 0; t < n;) {
        const QVector<DrawObj*>& here = listed.at(t);
        // At one note, objects without a range come first, then those with range 0, then the one
        // that reaches further. A dynamic thus stands before the hairpin that starts at the same
        // note.
        for (DrawObj* obj : here) {
            if (!obj->HasNoteRange())
                sequence.append({obj, pos[t], pos[t], placedAlone(obj)});
        }
        for (DrawObj* obj : here) {
            if (obj->HasNoteRange() && obj->NoteRange() == 0)
                sequence.append({obj, pos[t], pos[t], placedAlone(obj)});
        }
        int next = t + 1;
        for (DrawObj* obj : here) {
            if (obj->HasNoteRange() && obj->NoteRange() > 0) {
                // The range is cut at the last note of the voice. The walk goes on at the end
                // note, so what stands there follows the spanning object: from t = 2 with range 3
                // it continues at 5, with a gap of 0.
                const int end = qMin(n - 1, t + obj->NoteRange());
                sequence.append({obj, pos[t], pos[end], placedAlone(obj)});
                // Always advances by at least one note. On the last note the cut range gives end
                // == t, and without the qMax the loop would not finish.
                next = qMax(end, t + 1);
                break;
            }
        }
        t = next;
    }

    // Chains.
    QVector<PlacementGroup> chains;
    for (int k = 0; k < sequence.size();) {
        const ChainElement& first = sequence.at(k);
        // A manual object cannot open a chain; it is stepped over and then looked at again as the
        // possible anchor of the element after it.
        if (StavePlacement::manualFixed(first.obj)) {
            ++k;
            continue;
        }
        PlacementGroup group;
        group.side = side;
        // The chain starts from the manual object just before it if that one is near enough and
        // not placed alone. The same manual object may already be the end anchor of the previous
        // chain.
        if (k > 0) {
            const ChainElement& before = sequence.at(k - 1);
            if (StavePlacement::manualFixed(before.obj) && !before.alone && first.start - before.end <= maxGap)
                group.startAnchor = before.obj;
        }
        group.objects.append(first.obj);
        int last = k;
        if (!(first.alone && aloneEndsChain)) {
            while (last + 1 < sequence.size()) {
                const ChainElement& next = sequence.at(last + 1);
                // The distance runs from the end of one element to the start of the next. An end
                // of 4 and a start of 5 pass with maxGap 1, a start of 6 does not; INT_MAX never
                // cuts.
                if (next.start - sequence.at(last).end > maxGap)
                    break;
                if (StavePlacement::manualFixed(next.obj)) {
                    // A manual object is never moved; one not placed alone is where the chain runs into.
                    if (!next.alone)
                        group.endAnchor = next.obj;
                    break;
                }
                if (next.alone && aloneEndsChain)
                    break;
                group.objects.append(next.obj);
                ++last;
            }
        }
        chains.append(group);
        k = last + 1;
    }
    // Members placed alone are taken out only now, after they have helped to bridge the chain.
    // Each becomes a group without anchors. They go behind all chains in the result, so
    // applyGroups settles the lines first and the singles around them.
    QVector<PlacementGroup> singles;
    for (const PlacementGroup& chain : qAsConst(chains)) {
        PlacementGroup group = chain;
        group.objects.clear();
        for (DrawObj* obj : chain.objects) {
            if (!placedAlone(obj)) {
                group.objects.append(obj);
                continue;
            }
            PlacementGroup single;
            single.side = side;
            single.objects.append(obj);
            singles.append(single);
        }
        if (!group.objects.isEmpty())
            result.append(group);
    }
    result += singles;
    return result;
}

// Plans the three columns on rectangles alone and returns the way each object has to go as ready
// offsets. Each column becomes one group per side, and an empty column gives an empty group, which
// applyGroups skips.
QVector<PlacementGroup> StavePlacement::buildTitleStacks() const
{
    QVector<PlacementGroup> result;
    const int lineDist = m_stave->LineDist();
    const int gap = lineDist / 2;
    const int h = lineDist;
    const int q = lineDist / 4;
    const int clear = 2 * lineDist;
    for (int side : {1, -1}) {
        TitleStack stacks[3];
        for (TitleStack& stack : stacks)
            stack.side = side;
        for (int v = 0; v < m_stave->NVoices(); ++v) {
            if (m_stave->IsVoiceSuppressed(v))
                continue;
            VozOvudo* voice = m_stave->GetVoice(v);
            for (DrawObj* obj : m_objects) {
                if (!obj->owner || obj->owner->voice != voice || obj->yStaveHintFromCoord() != side
                    || StavePlacement::manualFixed(obj))
                    continue;
                const int c = obj->AutoPlacementClass();
                // Classes 34, 35 and 36 map to columns 0, 1 and 2. Within a column the voices
                // follow each other in stave order, which decides who stands nearer to the stave.
                if (c >= 34 && c <= 36)
                    stacks[c - 34].add(obj, gap);
            }
        }
        // Lining up: a column takes the middle of the one before it, then
        // moves away from the stave until it keeps clear of the earlier ones.
        int lastFilled = -1;
        for (int s = 0; s < 3; ++s) {
            TitleStack& stack = stacks[s];
            if (stack.objects.isEmpty())
                continue;
            if (lastFilled >= 0) {
                const TitleStack& before = stacks[lastFilled];
                // If the column before covers 40 to 60 and this one 0 to 20, the middles are 50
                // and 10, so this column moves by 40.
                const int middle = (before.top() + before.bottom()) / 2;
                stack.translate(middle - (stack.top() + stack.bottom()) / 2);
                // Compares with all earlier columns and not just the one before, since a wide
                // first column can reach under the third.
                auto meets = [&]() {
                    for (const QRectF& r : qAsConst(stack.rects)) {
                        for (int e = 0; e < s; ++e) {
                            for (const QRectF& o : qAsConst(stacks[e].rects)) {
                                if (grown(r, h).intersects(grown(o, h)))
                                    return true;
                            }
                        }
                    }
                    return false;
                };
                // Steps go a quarter of the line distance away from the stave. With a line
                // distance below 4 the step is 0 and the search is left out; the guard bounds the
                // number of steps in any case.
                for (int guard = 0; q > 0 && meets() && guard < 10000; ++guard)
                    stack.translate(-side * q);
            }
            lastFilled = s;
        }
        // Clear of the stave and what stands next to it.
        const int y = originY();
        bool anyFilled = false;
        // Starts from an extreme value so that the first filled column replaces it. The first
        // rectangle of a stack is its innermost one on both sides.
        double innermost = side == 1 ? -1e300 : 1e300;
        for (const TitleStack& stack : stacks) {
            if (stack.rects.isEmpty())
                continue;
            anyFilled = true;
            if (side == 1)
                innermost = qMax(innermost, stack.rects.first().bottom());
            else
                innermost = qMin(innermost, stack.rects.first().top());
        }
        if (anyFilled) {
            if (side == 1) {
                // The whole block must end two line distances outside the content and whatever has
                // grown the outer edge so far. With a limit of 100 and an innermost edge at 130,
                // all stacks move by -30; moving them together keeps their alignment.
                const int limit = y + qMin(m_stave->ContentTop(), m_outerTop) - clear;
                if (innermost > limit) {
                    for (TitleStack& stack : stacks)
                        stack.translate(roundNearest(limit - innermost));
                }
            } else {
                const int limit = y + qMax(m_stave->ContentBottom(), m_outerBottom) + clear;
                if (innermost < limit) {
                    for (TitleStack& stack : stacks)
                        stack.translate(roundNearest(limit - innermost));
                }
            }
        }
        for (const TitleStack& stack : stacks) {
            PlacementGroup group;
            group.side = side;
            group.objects = stack.objects;
            // The objects have not moved yet, so the difference to their present rectangle is the
            // full way to go.
            for (int m = 0; m < stack.objects.size(); ++m)
                group.offsets.append(roundNearest(stack.rects.at(m).top() - objectRect(stack.objects.at(m)).top()));
            result.append(group);
        }
    }
    return result;
}

// Handles the groups in list order. Each one gets its offsets, is moved into line, and is then
// handed to shiftUntilFree as one block.
void StavePlacement::applyGroups(QVector<PlacementGroup>& groups)
{
    QObject* key = m_context ? m_context->host : nullptr;
    for (int g = 0; g < groups.size(); ++g) {
        PlacementGroup& group = groups[g];
        const int count = group.objects.size();
        if (count == 0)
            continue;
        const int side = group.side;
        // A full set of offsets, as buildTitleStacks supplies, is used unchanged. Otherwise the
        // offsets are worked out here from the heights of neighbouring members.
        if (group.offsets.size() != count) {
            group.offsets.fill(0, count);
            // A start anchor wins if there are two anchors. Only a chain with nothing but an end
            // anchor is worked out backwards.
            if (group.startAnchor || !group.endAnchor) {
                for (int m = 0; m < count; ++m) {
                    DrawObj* member = group.objects.at(m);
                    if (m == 0) {
                        if (group.startAnchor)
                            group.offsets[0] = alignY(group.startAnchor, side, true) - alignY(member, side, false);
                        else
                            group.offsets[0] = m_pass == 1 ? 0 : m_baseY - alignY(member, side, false);
                    } else {
                        DrawObj* previous = group.objects.at(m - 1);
                        // The previous member's offset is included because nothing has moved yet.
                        // If it ends at 30 with offset 5 and this one starts at 42, the offset is
                        // 30 + 5 - 42 = -7.
                        group.offsets[m] =
                            alignY(previous, side, true) + group.offsets.at(m - 1) - alignY(member, side, false);
                    }
                }
            } else {
                for (int m = count - 1; m >= 0; --m) {
                    DrawObj* member = group.objects.at(m);
                    if (m == count - 1) {
                        group.offsets[m] = alignY(group.endAnchor, side, false) - alignY(member, side, true);
                    } else {
                        DrawObj* next = group.objects.at(m + 1);
                        group.offsets[m] =
                            alignY(next, side, false) + group.offsets.at(m + 1) - alignY(member, side, true);
                    }
                }
            }
            // In pass 1 no member may move towards the stave, so the whole line is pushed outwards
            // by the worst offset. On side 1 the offsets 0, 6, -4 become -6, 0, -10; on the other
            // side 0, -5, 3 become 5, 0, 8. This holds for anchored lines too.
            if (m_pass == 1) {
                if (side == 1) {
                    const int largest = *std::max_element(group.offsets.cbegin(), group.offsets.cend());
                    if (largest > 0)
                        for (int& o : group.offsets)
                            o -= largest;
                } else {
                    const int smallest = *std::min_element(group.offsets.cbegin(), group.offsets.cend());
                    if (smallest < 0)
                        for (int& o : group.offsets)
                            o -= smallest;
                }
            }
        }
        for (int m = 0; m < count; ++m) {
            const int d = group.offsets.at(m);
            if (d == 0)
                continue;
            DrawObj* member = group.objects.at(m);
            // The object and its graphics item have to move by the same amount, or the collision
            // search that follows would test the old place.
            member->MoveBy(QPoint(0, d));
            if (QGraphicsItem* item = member->Item(key))
                item->setPos(item->pos() + QPointF(0, d));
        }
        QVector<DrawObj*> ignore;
        if (group.startAnchor)
            ignore.append(group.startAnchor);
        if (group.endAnchor)
            ignore.append(group.endAnchor);
        // Later groups have not been lined up yet, so their present places must not push this
        // group away. Groups already handled stay as obstacles, which makes the order of the list
        // matter.
        for (int later = g + 1; later < groups.size(); ++later)
            ignore += groups.at(later).objects;
        shiftUntilFree(group.objects, side, &ignore);
    }
}
