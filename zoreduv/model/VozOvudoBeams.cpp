// Beam layout of a voice: the common stem direction of every beam group, the
// beam's slope and height, kneed beams, secondary beam levels and the stem
// ends of the members; unbeamed flagged notes get their single stem.
#include "model/VozOvudo.h"

#include "base/ZoreduvTools.h"
#include "model/ModelLayoutAccess.h"
#include "model/NChord.h"
#include "model/Rest.h"

#include <QVarLengthArray>

#include <cmath>
#include <cstdlib>

namespace {

// Indexes of the beam geometry values of a member.
enum BeamsGeometry { BeamsEnd = 0, BeamsAutoShift = 1, BeamsDistance = 2, BeamsFarLevels = 3, BeamsUnit = 4 };

int beamsOffsetOf(const DurationalObj* d)
{
    return d->IsChord() ? static_cast<const NChord*>(d)->layoutBytes[6] : 0;
}

// Each step above 2 adds one beam, and tremolo bars beyond the first add one more each: step 3
// with 3 bars gives 1 + 2 = 3. Steps below 3 can give zero or less, so callers must bound or
// compare the result.
int beamsCountOf(const DurationalObj* d)
{
    int n = d->Step() - 2;
    if (d->IsChord()) {
        const int tremolo = static_cast<const NChord*>(d)->TremoloBars();
        if (tremolo > 1)
            n += tremolo - 1;
    }
    return n;
}

// y of the highest (stems up) or lowest (stems down) head of a chord in layout units, growing downwards.
int beamsHeadY(const NChord* c, bool up, int h)
{
    // Head steps count upwards while y grows downwards, hence the subtraction. The offset in byte
    // 6 counts whole line distances, so it is doubled: with h = 10, offset 0 and step 3 the result
    // is -30.
    const int off = c->layoutBytes[6];
    return up ? (2 * off - c->layoutBytes[3]) * h : (2 * off - c->layoutBytes[2]) * h;
}

} // namespace

// Walks the voice once. The first object of a group stands for the whole group, whose length
// counts the objects after it, so n + 1 are laid out and n are then skipped. Flagged chords
// outside a group only have their own layout recalculated.
void VozOvudo::LayoutBeams(bool directionsOnly)
{
    const int h = (stave ? stave->LineDist() : ModelLayout::DefaultLineDist) / 2;
    for (int i = 0; i < objects.size(); ++i) {
        NoteObj* obj = objects.at(i);
        if (!obj->IsDurational())
            continue;
        auto* d = static_cast<DurationalObj*>(obj);
        const int n = d->beamGroupLength;
        if (n > 0) {
            LayoutBeamGroup(i, n + 1, h, directionsOnly, 0);
            i += n;
        } else if (d->IsChord() && d->Step() > 2 && d->beamLayout1 == 0) {
            static_cast<NChord*>(d)->RecalcLayout(false);
        }
    }
}

void VozOvudo::LayoutBeamGroup(int first, int count, int h, bool directionsOnly, int level)
{
    // A group length that reaches past the end of the voice is cut off here. A zero h has to stop
    // the layout because h and the grids made from it are divisors further down.
    count = qMin(count, objects.size() - first);
    if (count <= 0 || h <= 0)
        return;
    QVarLengthArray<DurationalObj*, 32> members;
    for (int i = first; i < first + count; ++i) {
        NoteObj* obj = objects.at(i);
        // One object without a duration in the range abandons the group before any member has been
        // changed. It also guarantees that member i is object first + i, which the grace
        // sub-groups rely on.
        if (!obj->IsDurational())
            return;
        members.append(static_cast<DurationalObj*>(obj));
    }
    const int n = members.size();
    const Score* score = ModelLayout::scoreOf(this);

    // 1. Grace groups consider all members, other groups the members with a duration.
    bool graceGroup = true;
    // In a mixed group the members without a duration are left out of the direction and the
    // membership marks. Only when no member has a positive duration do they form the group
    // themselves.
    for (const DurationalObj* d : qAsConst(members))
        graceGroup = graceGroup && !d->Duration().IsPositive();
    auto considered = [graceGroup](const DurationalObj* d) { return graceGroup || d->Duration().IsPositive(); };

    // 2. Extremes.
    bool allSmall = true;
    int maxTop = -1000;
    int minBottom = 1000;
    int offset = 0;
    bool anyUp = false;
    bool anyDown = false;
    int maxBeams = 1;
    for (const DurationalObj* d : qAsConst(members)) {
        if (!considered(d))
            continue;
        allSmall = allSmall && d->IsSmall();
        maxBeams = qMax(maxBeams, beamsCountOf(d));
        if (!d->IsChord())
            continue;
        const auto* c = static_cast<const NChord*>(d);
        offset = c->layoutBytes[6];
        // Extremes are taken relative to the offset. With offset 0, a top of 1 and a bottom of -3
        // give 1 < 3, so stems go up; a balanced 2 and -2 gives 2 < 2, which is false, so stems go
        // down.
        maxTop = qMax(maxTop, c->layoutBytes[3] - 2 * offset);
        minBottom = qMin(minBottom, c->layoutBytes[2] - 2 * offset);
        if (c->stemUp)
            anyUp = true;
        else
            anyDown = true;
    }
    maxBeams = qBound(1, maxBeams, 5);

    // 3. Stem direction.
    bool up = maxTop > -1000 && 2 * offset + maxTop < -(2 * offset + minBottom);
    // A stem direction fixed for the voice overrides the one found from the heads.
    if (stemDir != 0 && !StemDirSuppressed())
        up = stemDir == 1;
    // Chords that already agree on a direction override both rules above. As stemUp is read here
    // and written in step 4, the result of one layout can steer the next.
    if (anyUp != anyDown)
        up = anyUp;

    // 4. Membership and direction.
    for (DurationalObj* d : qAsConst(members)) {
        if (!considered(d))
            continue;
        // Each level has its own mark, and later steps test the mark of their level to pass over
        // members that were not considered.
        if (level == 0)
            d->beamLayout1 = 1;
        else
            d->beamLayout2 = 1;
        d->stemUp = up;
        if (d->IsChord())
            static_cast<NChord*>(d)->RecalcLayout(false);
    }
    // Slope, stem ends and grace sub-groups are not touched by a pass that only settles
    // directions.
    if (directionsOnly)
        return;

    // 5. Slope: a least-squares line through the members.
    QVarLengthArray<int, 32> xs(n);
    QVarLengthArray<int, 32> offs(n);
    double sx = 0, sy = 0, sxy = 0, sxx = 0;
    int firstChordX = 0, lastChordX = 0;
    bool seenChord = false;
    for (int i = 0; i < n; ++i) {
        const DurationalObj* d = members.at(i);
        int x = d->XPos();
        int y = 0;
        if (d->IsChord()) {
            const auto* c = static_cast<const NChord*>(d);
            // An upward stem stands at the right edge of the head, so the line is fitted through
            // the stems and not the left edges of the heads.
            if (up)
                x += c->HeadWidth();
            y = (2 * c->layoutBytes[6] - c->layoutBytes[3]) * h;
            if (!seenChord)
                firstChordX = x;
            lastChordX = x;
            seenChord = true;
        }
        // Every member enters the fit, rests with y 0, but only chords define the span over which
        // the height is measured.
        xs[i] = x;
        sx += x;
        sy += y;
        sxy += double(x) * y;
        sxx += double(x) * x;
    }
    int span = lastChordX - firstChordX;
    if (span == 0)
        span = 1;
    const double denominator = n * sxx - sx * sx;
    double regression = 0;
    // The denominator vanishes when all x are equal, as with a single member; the beam then stays
    // level instead of dividing by zero.
    if (std::trunc(denominator * 1e7) != 0)
        regression = (n * sxy - sx * sy) * span / denominator;

    // 6. Flattening.
    const int from = score ? score->beamFlatteningFrom : 49;
    const int to = score ? score->beamFlatteningTo : 29;
    const int fromMax = score ? score->beamFlatteningFromMax : 148;
    const int toMax = score ? score->beamFlatteningToMax : 55;
    // Steepness in percent, mapped by two joined linear pieces and a cap. With the fallback
    // values, 30 becomes 30 * 29 / 49 = 17, 100 becomes 29 + 51 * 26 / 99 = 42, and anything above
    // 148 becomes 55.
    const int s = int(std::fabs(regression) * 100 / span);
    int flat = toMax;
    if (s < from)
        flat = from > 0 ? s * to / from : 0;
    else if (s <= fromMax)
        flat = fromMax > from ? to + (s - from) * (toMax - to) / (fromMax - from) : to;
    // The height is rounded to the nearest multiple of h while still unsigned, so climbing and
    // descending beams round alike: 17 percent of a span of 200 is 34, which gives 30 for h = 10.
    int rise = (flat * span / 100 + h / 2) / h * h;
    if (regression < 0)
        rise = -rise;
    DurationalObj* head = members.at(0);
    if (head->BeamSlope() != 0)
        rise -= head->BeamSlope() * h / 2;

    // 7. Offsets along the beam and the base that gives the shortest stem its length.
    const int shortest = allSmall ? (14 * h + 1) / 3 : 7 * h;
    const int grid = allSmall ? h : 2 * h;
    int base = 0;
    // Captures by reference and derives offs and base from the current rise, so it must run again
    // whenever rise changes. Offsets are relative to the first member until step 9.
    auto place = [&]() {
        int minClearance = 0;
        bool any = false;
        for (int i = 0; i < n; ++i) {
            offs[i] = int((long long)rise * (xs[i] - xs[0]) / span);
            const DurationalObj* d = members.at(i);
            if (!d->IsChord())
                continue;
            const auto* c = static_cast<const NChord*>(d);
            // The sign is turned for downward stems so that the smallest value marks the tightest
            // chord in both directions.
            const int clearance = up ? beamsHeadY(c, true, h) - offs[i] : -beamsHeadY(c, false, h) + offs[i];
            if (!any || clearance < minClearance)
                minClearance = clearance;
            any = true;
        }
        base = any ? (up ? minClearance - shortest : shortest - minClearance) : 0;
        // Integer division snaps towards y 0. For h = 10, upward stems and a smallest clearance of
        // -20, the base is -90 and becomes -80, so the tightest stem gets 60 and not the nominal
        // 70.
        base = (offs[0] + base) / grid * grid - offs[0];
    };
    place();

    // 8. Beams that would cross the middle line keep to one side of it.
    const bool crossStaff = head->IsChord() && static_cast<NChord*>(head)->NotationStaff() != 0;
    // A beam that the user has moved or tilted keeps its position.
    if (head->BeamOffset() == 0 && head->BeamSlope() == 0 && !crossStaff) {
        auto p = [up](int v) { return up ? qMax(v, 0) : qMin(v, 0); };
        const int a = p(offs[0] + base);
        const int b = p(offs[n - 1] + base);
        if (std::abs(b - a) > h) {
            // Removes the difference between the parts of the two ends beyond the middle line,
            // except for one h. With h = 10, rise 50, a = 0 and b = 30, the new rise is 50 - 30 +
            // 10 = 30.
            rise = b - a > 0 ? rise - (b - a) + h : rise - (b - a) - h;
            place();
            for (int i = 0; i < n; ++i)
                offs[i] -= a;
        }
    }

    // 9. The user's beam offset, then the base into every offset.
    base -= head->BeamOffset() * h / 2;
    // From here on offs holds absolute y values that can be compared with heads and rests.
    for (int i = 0; i < n; ++i)
        offs[i] += base;

    // 10. Rests and kneed beams.
    for (int i = 0; i < n; ++i) {
        DurationalObj* d = members.at(i);
        if (d->IsRest()) {
            const auto* r = static_cast<const Rest*>(d);
            const bool user = r->verticalPos & 0x80;
            int shift = 0;
            if (!user && stemDir != 0 && !StemDirSuppressed())
                shift = stemDir > 0 ? -2 * h : 2 * h;
            // The low seven bits are biased by 64 and count line distances upwards, so 66 lies 4 *
            // h above the middle line. A position with the high bit set ignores the voice's shift.
            const int y = shift + ((r->verticalPos & 0x7F) - 64) * (-2 * h);
            d->stemUp = !(y < offs[i]);
            continue;
        }
        if (!d->IsChord() || (level == 0 ? !d->beamLayout1 : !d->beamLayout2))
            continue;
        auto* c = static_cast<NChord*>(d);
        const bool chordUp = offs[i] < (2 * c->layoutBytes[6] - c->layoutBytes[3]) * h;
        if (chordUp != c->stemUp) {
            c->stemUp = chordUp;
            // A turned stem changes to the other side of its head, so its end must follow the
            // slope by one head width: rise 30, width 20 and span 200 give 3.
            const int move = int((long long)rise * c->HeadWidth() / span);
            offs[i] += chordUp ? move : -move;
            c->RecalcLayout(false);
        }
    }

    // 11. Secondary beams: room for them, and the levels on the far side of a kneed beam.
    if (maxBeams > 2) {
        // Three or four beams push the beam out by one line distance, five by two.
        const int extra = ((maxBeams - 1) / 2) * 2 * h;
        for (int i = 0; i < n; ++i)
            offs[i] += head->stemUp ? -extra : extra;
    }
    bool kneed = false;
    for (DurationalObj* d : qAsConst(members)) {
        if (d->IsChord()) {
            // Cleared even when the group is not kneed, because the counts below only add up and
            // BeamExtremeIndex rejects a nonzero value.
            d->beamGeometry[BeamsFarLevels] = 0;
            kneed = kneed || d->stemUp != head->stemUp;
        }
    }
    if (kneed) {
        for (int level2 = 2; level2 <= 5; ++level2) {
            int runStart = -1;
            // The extra round at i == n closes a run that reaches the last member. A member that
            // follows a divided beam closes the old run and can open the next one in the same
            // round.
            for (int i = 0; i <= n; ++i) {
                const bool inRun = i < n && beamsCountOf(members.at(i)) >= level2;
                const bool endsAfterPrev = i > 0 && members.at(i - 1)->Beam() == DurationalObj::BeamDivide;
                if (runStart >= 0 && (!inRun || endsAfterPrev)) {
                    // The last chord of the run decides the side of this level. With two beams
                    // each and stems up, up, down, level 2 lies on the down side and the first two
                    // chords each count one far level.
                    bool sideUp = head->stemUp;
                    for (int k = i - 1; k >= runStart; --k) {
                        if (members.at(k)->IsChord()) {
                            sideUp = members.at(k)->stemUp;
                            break;
                        }
                    }
                    for (int k = runStart; k < i; ++k) {
                        DurationalObj* m = members.at(k);
                        if (m->IsChord() && m->stemUp != sideUp)
                            ++m->beamGeometry[BeamsFarLevels];
                    }
                    runStart = -1;
                }
                if (inRun && runStart < 0)
                    runStart = i;
            }
        }
    }

    // 12. Beam ends, spacing values, grace sub-groups and stem ends.
    const int ld = 2 * h;
    const int beamLength = 0;   // the score keeps no extra beam length
    const bool falling = double(rise) / span < 0;
    const int unit = allSmall ? (2 * h + 1) / 3 : h;
    int distance = allSmall ? h * 18 / 16 : h * 27 / 16;
    if (unit > 1 && distance >= 2 * unit)
        distance = 2 * unit - 1;
    for (int i = 0; i < n; ++i) {
        DurationalObj* d = members.at(i);
        if (level == 0 ? !d->beamLayout1 : !d->beamLayout2)
            continue;
        int end = offs[i];
        if (falling && i > 0 && i < n - 1 && d->stemUp == head->stemUp) {
            const int correction = roundToInt(double((ld * beamLength + 128) / 256) * rise / span);
            end += d->stemUp ? -correction : correction;
        }
        d->beamGeometry[BeamsEnd] = end;
        if (d->IsChord()) {
            d->beamGeometry[BeamsUnit] = unit;
            d->beamGeometry[BeamsDistance] = distance;
        }
    }
    // Sub-groups are laid out with level 1, which does not descend again, so the recursion is at
    // most one deep.
    if (level == 0) {
        for (int i = 0; i < n; ++i) {
            DurationalObj* d = members.at(i);
            if (d->graceGroupLength > 0)
                LayoutBeamGroup(first + i, d->graceGroupLength + 1, h, false, 1);
        }
    }
    for (DurationalObj* d : qAsConst(members)) {
        if (!d->IsChord() || (level == 0 ? !d->beamLayout1 : !d->beamLayout2))
            continue;
        auto* c = static_cast<NChord*>(d);
        // The end is cut to halves of h and stored with 16 units per h: -80 with h = 10 gives -16
        // * 8 = -128.
        const int stemEnd = ((2 * c->beamGeometry[BeamsEnd]) / h) * 8;
        if (c->stemUp)
            c->yTop = qint16(stemEnd);
        else
            c->yBottom = qint16(stemEnd);
    }

    // 13. Stems that reach far beyond the staff are shortened.
    if (ModelLayout::options(score).noStemShortening || !head->IsChord() || head->BeamOffset() != 0)
        return;
    int freeStem = 0;
    // This query reads the ends and units stored in step 12, so it cannot move further up. A
    // negative result leaves the stems as they are.
    if (BeamExtremeIndex(first, freeStem) < 0 || head->beamGroupLength == 0 || head->beamGeometry[BeamsFarLevels] != 0)
        return;
    const int staffBits = static_cast<NChord*>(head)->NotationStaff();
    // Beyond this loop all members are chords of one staff, which the unchecked casts below depend
    // on.
    for (const DurationalObj* d : qAsConst(members)) {
        if (!d->IsChord() || static_cast<const NChord*>(d)->NotationStaff() != staffBits)
            return;
    }
    int extreme = 0;
    bool any = false;
    for (const DurationalObj* d : qAsConst(members)) {
        const int v = d->beamGeometry[BeamsEnd] + beamsOffsetOf(d) * ld;
        if (!any || (head->stemUp ? v < extreme : v > extreme))
            extreme = v;
        any = true;
    }
    // Measured in quarters of a line distance. Half of what exceeds 14 is taken back, but at least
    // 6 quarters of free stem remain. For downward stems, h = 10, extreme 110 and free stem 70
    // give 22 and 14, so the shift is -min(8, 4) = -4.
    const int p = extreme * 4 / (2 * h);
    const int freeQuarters = freeStem * 4 / (2 * h);
    int shift = 0;
    if (!head->stemUp && p >= 14)
        shift = qMin(0, -qMin(freeQuarters - 6, (p - 14) / 2));
    else if (head->stemUp && p <= -14)
        shift = qMax(0, -qMax(6 - freeQuarters, (p + 14) / 2));
    if (shift == 0)
        return;
    for (DurationalObj* d : qAsConst(members)) {
        auto* c = static_cast<NChord*>(d);
        c->beamGeometry[BeamsAutoShift] = shift;
        if (c->stemUp)
            c->yTop = qint16(c->yTop + shift * h / 16);
        else
            c->yBottom = qint16(c->yBottom + shift * h / 16);
        c->beamGeometry[BeamsEnd] += shift * h / 2;
    }
}

// Finds the member of the group starting at i with the least free stem between head and beams; the
// first one wins a tie. Returns -1 for rests, tremolos, unmarked members or a kneed first chord.
// Use value only with a result of 0 or more, since a failure halfway may already have changed it.
int VozOvudo::BeamExtremeIndex(int i, int& value) const
{
    const NoteObj* obj = GetNoteObj(i);
    if (!obj || obj->Type() != NoteObj::TypeChord)
        return -1;
    const auto* c = static_cast<const NChord*>(obj);
    if (c->beamGroupLength == 0 || c->TremoloBars() != 0 || c->beamGeometry[BeamsFarLevels] != 0)
        return -1;
    const int h = (stave ? stave->LineDist() : ModelLayout::DefaultLineDist) / 2;
    int best = -1;
    for (int k = i; k <= i + c->beamGroupLength && k < objects.size(); ++k) {
        const NoteObj* m = objects.at(k);
        if (m->Type() != NoteObj::TypeChord)
            return -1;
        const auto* mc = static_cast<const NChord*>(m);
        if (!mc->beamLayout1 || mc->TremoloBars() != 0)
            return -1;
        const int off = mc->layoutBytes[6];
        // Room taken by the beams is not free stem. With h and unit 10, an upward step 4 chord
        // with its top head at y -20 and its end at -100 has -20 - 20 + 100 = 60 left.
        const int extraBeams = (mc->Step() - 2) * mc->beamGeometry[BeamsUnit];
        const int free = mc->stemUp ? h * (2 * off - mc->layoutBytes[3]) - extraBeams - mc->beamGeometry[BeamsEnd]
                                    : (mc->layoutBytes[2] - 2 * off) * h + mc->beamGeometry[BeamsEnd] - extraBeams;
        if (best < 0 || free < value) {
            best = k;
            value = free;
        }
    }
    return best;
}
