// Vertical places of a system's staves: distances, y offsets and barline
// extents from the score layout, and the queries built on them.
#include "model/System.h"

#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "layout/LayoutBracket.h"
#include "model/Stave.h"
#include "scoredoc/Score.h"

#include <QDebug>

namespace {

// Picks the line distance of the active layout variant; 180 stands in when there is no score.
int systemStavePosLineDist(const Score* score)
{
    if (!score)
        return 180;
    return score->layout.multiPartByName ? score->layout.normalLineDist : score->layout.normalLineDistSingle;
}

// Largest group value of the stave layouts s to e - 1, at least 0.
int systemStavePosGroupDist(const Score* score, int s, int e)
{
    // An empty or invalid range gives 0, so callers may pass layout indices that are not in
    // ascending order.
    if (!score || s < 0 || s >= e || e >= score->layout.NStaveLayouts())
        return 0;
    int g = 0;
    for (int k = s; k < e; ++k)
        g = qMax(g, score->layout.StaveLayout(k)->group);
    return g;
}

int systemStavePosFrom(const Stave* stave)
{
    const CStaveLayout* l = stave->Layout();
    return l ? l->barlineFrom : 3;
}

int systemStavePosTo(const Stave* stave)
{
    const CStaveLayout* l = stave->Layout();
    return l ? l->barlineTo : 7;
}

} // namespace

// True if bit 2 of barlineMode is set in each layout from this stave's own up to, but not
// including, that of the next stave. With layout indices 1 and 3, both layouts 1 and 2 need the
// bit. The last stave of a system gives false.
bool Stave::ExternalBarsToNext() const
{
    const int i = system ? system->staves.indexOf(const_cast<Stave*>(this)) : -1;
    if (i < 0 || i + 1 >= system->staves.size() || !system->score)
        return false;
    const int a = layoutIndex;
    const int b = system->staves.at(i + 1)->layoutIndex;
    if (a >= b)
        return false;
    // The layouts between belong to staves absent from this system; the barline passes their place too.
    const CScoreLayout& layout = system->score->layout;
    for (int k = a; k < b; ++k) {
        if (k >= layout.NStaveLayouts() || (layout.StaveLayout(k)->barlineMode & 2) == 0)
            return false;
    }
    return true;
}

namespace {

// The stave with the same index in the first system of the chain of linked
// systems that this stave's system ends.
const Stave* systemStavePosChainHead(const Stave* stave)
{
    const Stave* s = stave;
    while (s->system && s->system->IsLinkedToPrev()) {
        const int i = s->FindIndex();
        // Needs a predecessor, so IsLinkedToPrev() must be false for the first system of a score.
        const System* prev = s->system->score->systems.at(s->system->FindIndex() - 1);
        // If an earlier system has too few staves, the walk stops and the last stave reached
        // supplies the distances.
        if (i < 0 || i >= prev->staves.size())
            break;
        s = prev->staves.at(i);
    }
    return s;
}

} // namespace

// While a system is linked, its staves take the distance from the head of the chain, so changing
// their own extraDistTop field normally shows no effect.
int Stave::ExtraDistTop() const
{
    return systemStavePosChainHead(this)->extraDistTop;
}

int Stave::ExtraDistBottom() const
{
    return systemStavePosChainHead(this)->extraDistBottom;
}

// Returns n itself if that stave is shown, and staves.size() if none follows. Outside the
// single-part view n comes back unchanged, even when negative; in that view a negative n starts at
// 0.
int System::StaveNotSuppressedNext(int n) const
{
    if (n >= staves.size() || !score || !score->layout.singlePart)
        return n;
    int i = qMax(n, 0);
    while (i < staves.size() && IsStaveSuppressed(i))
        ++i;
    return i;
}

// The mirror of StaveNotSuppressedNext(): it searches downwards and gives -1 when no shown stave
// is found. Callers must test for that before indexing.
int System::StaveNotSuppressedPrev(int n) const
{
    if (n < 0 || !score || !score->layout.singlePart)
        return n;
    int i = qMin(n, staves.size() - 1);
    while (i >= 0 && IsStaveSuppressed(i))
        --i;
    return i;
}

int System::NStavesVisible() const
{
    int n = 0;
    for (int i = 0; i < staves.size(); ++i) {
        if (!IsStaveSuppressed(i))
            ++n;
    }
    return n;
}

int System::NVoicesVisible() const
{
    int n = 0;
    for (int i = 0; i < staves.size(); ++i) {
        if (!IsStaveSuppressed(i))
            n += staves.at(i)->NVoicesVisible();
    }
    return n;
}

// Works in three passes: distances, then y, then barlines. The order matters, because a y sums the
// distances above it and a barline may reach to the y of a later stave. The queries below read
// these stored values, so they need this to have run first.
void System::CalcStavePositions()
{
    const int n = staves.size();
    const int d = systemStavePosLineDist(score);
    for (int i = 0; i < n; ++i) {
        Stave* s = staves.at(i);
        if (IsStaveSuppressed(i)) {
            // Zero distances let a suppressed stave take part in the summing without using any
            // height.
            s->topDist = 0;
            s->bottomDist = 0;
            continue;
        }
        const CStaveLayout* l = s->Layout();
        s->topDist = d * (s->ExtraDistTop() + (l ? l->top : 0));
        s->bottomDist = d * (s->ExtraDistBottom() + (l ? l->bottom : 0));
        const int g = i + 1 < n ? StaveNotSuppressedNext(i + 1) : n;
        // Adds the group distance of the layouts between this stave and the next shown one, so the
        // gap stays even when staves in between are absent or suppressed.
        if (g < n)
            s->bottomDist += d * systemStavePosGroupDist(score, s->layoutIndex, staves.at(g)->layoutIndex);
    }
    // Turns an index into a count: if nothing is shown, -1 becomes 0 and the method ends. Staves
    // after the last shown one keep their old y and barline values.
    const int last = StaveNotSuppressedPrev(n - 1) + 1;
    if (last == 0)
        return;
    int pos = 0;
    for (int i = 0; i < last; ++i) {
        Stave* s = staves.at(i);
        // Positions grow downwards from the system's top. With a top distance of 900 and a bottom
        // distance of 1080, the first stave gets y = 900 and the next one starts at 1980.
        s->y = pos + s->topDist;
        pos = s->y + s->bottomDist;
    }
    const bool single = score && score->layout.singlePart;
    for (int i = 0; i < last; ++i) {
        Stave* s = staves.at(i);
        const bool suppressed = IsStaveSuppressed(i);
        const int lineDist = s->LineDist();
        if (suppressed) {
            // Gives a suppressed stave a barline of no length.
            s->barlineBottom = s->barlineTop = s->y;
        } else {
            s->barlineBottom = s->y + (5 - systemStavePosFrom(s)) * lineDist;
            s->barlineTop = s->y + (5 - systemStavePosTo(s)) * lineDist;
            // The active voice must be one that is shown. The search goes down from the current
            // voice, then up from 0: with voices 0 and 1 suppressed and voice 1 active, it settles
            // on 2. If all are suppressed, the last voice is taken.
            if (single && !s->voices.isEmpty()) {
                const CStaveLayout* l = s->Layout();
                auto flagged = [l](int v) { return l && v < CStaveLayout::NVoiceSlots && l->voiceSuppressed[v]; };
                const int count = s->voices.size();
                int v = qMin(s->activeVoice, count - 1);
                while (v >= 0 && flagged(v))
                    --v;
                if (v < 0) {
                    v = 0;
                    while (v < count && flagged(v))
                        ++v;
                    v = qMin(v, count - 1);
                }
                if (v != s->activeVoice)
                    s->activeVoice = v;
            }
        }
        int next = -1;
        if (!suppressed) {
            for (int k = i + 1; k < last; ++k) {
                if (!IsStaveSuppressed(k)) {
                    next = k;
                    break;
                }
            }
        }
        if (next < 0) {
            // With no shown stave below, the connecting piece of the barline has no length.
            s->nextBarlineTop = s->barlineBottom;
        } else {
            const Stave* t = staves.at(next);
            // Worked out from t->y, because this loop has not yet reached that stave and its
            // barlineTop is still the old one.
            s->nextBarlineTop = t->y + (5 - systemStavePosTo(t)) * t->LineDist();
        }
        const CStaveLayout* l = s->Layout();
        const int mode = l ? l->barlineMode : 1;
        // With bit 1 clear, the top falls onto the bottom and the barline within the stave
        // vanishes.
        s->innerBarlineTop = (mode & 1) ? s->barlineTop : s->barlineBottom;
        s->upperBarlineEnd = s->barlineTop;
        s->outerBarlineBottom = s->ExternalBarsToNext() ? s->nextBarlineTop : s->barlineBottom;
    }
}

int System::Height() const
{
    const int l = StaveNotSuppressedPrev(staves.size() - 1);
    if (l < 0) {
        qWarning("System::Height(): StaveNotSuppressedPrev() returns -1");
        return 0;
    }
    return staves.at(l)->y + staves.at(l)->bottomDist;
}

// Returns the bottom as well as setting it. With whole set, the extent is the system's full height
// including the stave distances; otherwise it runs from the top of the first shown stave to the
// bottom of the last.
int System::GetVertExtent(int& top, int& bottom, bool whole) const
{
    if (whole) {
        top = y;
        bottom = y + Height();
        return bottom;
    }
    const int f = StaveNotSuppressedNext(0);
    const int l = StaveNotSuppressedPrev(staves.size() - 1);
    if (f >= staves.size() || l < 0) {
        // Nothing is shown: an empty extent at the system's top.
        top = bottom = y;
        return bottom;
    }
    const Stave* first = staves.at(f);
    const Stave* lastStave = staves.at(l);
    top = first->innerBarlineTop + y;
    bottom = lastStave->outerBarlineBottom + y;
    if (const CStaveLayout* fl = first->Layout()) {
        for (int i = 5; i >= -5; --i) {
            if (fl->notelines.Line(i) != 0) {
                top = qMin(top, y + first->y - i * first->LineDist());
                break;
            }
        }
    }
    if (const CStaveLayout* ll = lastStave->Layout()) {
        for (int i = -5; i <= 5; ++i) {
            if (ll->notelines.Line(i) != 0) {
                bottom = qMax(bottom, y + lastStave->y - i * lastStave->LineDist());
                break;
            }
        }
    }
    return bottom;
}

// Takes yPos relative to the system's top. Searching from the bottom finds the lowest shown stave
// whose upper edge lies above yPos; a point above them all goes to the first shown stave. The
// result can equal staves.size() when nothing is shown.
int System::StaveAt(int yPos) const
{
    for (int i = staves.size() - 1; i >= 0; --i) {
        if (!IsStaveSuppressed(i) && staves.at(i)->y - staves.at(i)->topDist < yPos)
            return i;
    }
    return StaveNotSuppressedNext(0);
}

bool System::HasNegativeTop() const
{
    const int f = StaveNotSuppressedNext(0);
    // A negative distance puts the first shown stave's y above the system's own top.
    return f < staves.size() && staves.at(f)->topDist < 0;
}

bool System::HasNegativeBottom() const
{
    const int l = StaveNotSuppressedPrev(staves.size() - 1);
    return l >= 0 && staves.at(l)->bottomDist < 0;
}

// Counts in line distances, not coordinates. Unlike Height() it includes the distance between
// systems, suppressed staves and the group value of each stave's own layout.
int System::HeightInLineDists() const
{
    int h = score ? (score->layout.multiPartByName ? score->layout.systemsBetween : score->layout.systemsBetweenSingle) : 0;
    for (const Stave* s : staves) {
        const CStaveLayout* l = s->Layout();
        h += s->ExtraDistTop() + s->ExtraDistBottom();
        if (l)
            h += l->top + l->bottom + l->group;
    }
    return h;
}

// Narrows the bracket's layout range to the staves shown here. For a bracket from 2 to 4 over
// staves with layouts 1, 3 and 5, both ends are index 1. Use first and last only when the result
// is true; on false they may hold -1 or a partial result.
bool System::BracketRange(int bracket, int& first, int& last) const
{
    if (!score || bracket < 0 || bracket >= score->layout.brackets.size())
        return false;
    const CScoreLayout& layout = score->layout;
    const LayoutBracket* b = layout.brackets.at(bracket);
    first = -1;
    for (int i = 0; i < staves.size(); ++i) {
        if (staves.at(i)->layoutIndex >= b->from && !IsStaveSuppressed(i)) {
            first = i;
            break;
        }
    }
    if (first < 0)
        return false;
    last = -1;
    for (int i = staves.size() - 1; i >= 0; --i) {
        if (staves.at(i)->layoutIndex <= b->to && !IsStaveSuppressed(i)) {
            last = i;
            break;
        }
    }
    // If no shown stave lies inside the range, the two searches cross: with layouts 1 and 5 and a
    // bracket from 2 to 4, first is 1 and last is 0.
    if (last < 0 || last < first)
        return false;
    if (first < last)
        return true;
    // One stave under a bracket laid out for several.
    if (b->from < b->to) {
        // Curly is tested before line, so a bracket with both set follows the curly setting. A
        // bracket laid out for one stave skips this check.
        const bool suppressed = b->curly  ? layout.suppressCurlyBracketsSpanningOneStaff
                                : b->line ? layout.suppressLineBracketsSpanningOneStaff
                                          : layout.suppressBracketsSpanningOneStaff;
        if (suppressed)
            return false;
    }
    const bool oneStaveSuppressed = layout.SingleFlag(2) ? layout.suppressBracketsInOneStaffSystems
                                                         : layout.suppressBracketsInOneStaffSystemsSingle;
    // The last test concerns the whole system: a bracket on one stave stays if other staves are
    // shown beside it.
    return !(NStavesVisible() == 1 && oneStaveSuppressed);
}
