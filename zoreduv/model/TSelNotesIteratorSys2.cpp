/*
 * Sets up a walk over the same block of stave layouts in each system between two positions. The
 * constructor puts the corners in ascending layout order, builds the list of layouts, snaps the
 * time bounds over the block and only then calls Reset. During the walk listPos remembers the list
 * entry of the current stave, so the overrides for staves must be called in walking order.
 */
#include "model/TSelNotesIteratorSys2.h"

#include "layout/CStaveLayout.h"
#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"

#include <utility>

namespace {

const Stave* selNotesSys2Stave(const Score* score, const TPos& pos)
{
    const ::System* sys = score && !pos.IsBackgr() ? score->System(pos.system) : nullptr;
    return sys && pos.stave >= 0 && pos.stave < sys->NStaves() ? sys->GetStave(pos.stave) : nullptr;
}

} // namespace

TSelNotesIteratorSys2::TSelNotesIteratorSys2(Score* s, TPos start, TPos end)
    : startObjectIndex(start.object), endObjectIndex(end.object)
{
    score = s;
    startSystem = windowFirst = start.system;
    endSystem = windowLast = end.system;
    SetBounds(start, end);

    const Stave* startStave = selNotesSys2Stave(s, start);
    const Stave* endStave = selNotesSys2Stave(s, end);
    int a = startStave ? int(startStave->layoutIndex) : 0;
    int b = endStave ? int(endStave->layoutIndex) : a;
    firstVoice = start.voice;
    lastVoice = end.voice;
    // The voices change places together with the layouts, since each belongs to its own corner:
    // from layout 3, voice 1 to layout 1, voice 0 the walk runs from layout 1, voice 0 to layout
    // 3, voice 1. Within one layout only the voices need ordering.
    if (b < a) {
        std::swap(firstVoice, lastVoice);
        std::swap(a, b);
    } else if (a == b && lastVoice < firstVoice) {
        std::swap(firstVoice, lastVoice);
    }
    // A last voice that reaches the bottom voice of both corner staves removes the limit, so
    // staves with more voices in other systems are taken down to their last one.
    if (startStave && endStave && lastVoice >= startStave->NVoices() - 1 && lastVoice >= endStave->NVoices() - 1)
        lastVoice = 5;
    firstLayout = a;
    const bool singlePart = s && s->layout.singlePart;
    for (int k = a; k <= b; ++k) {
        const CStaveLayout* layout = s && k >= 0 && k < s->layout.NStaveLayouts() ? s->layout.StaveLayout(k) : nullptr;
        if (singlePart && layout && layout->suppressSingle)
            continue;
        layouts.append(k);
    }

    int range[4];
    if (const ::System* sys = s ? s->System(startSystem) : nullptr) {
        // The start is snapped with 5 as last voice, whatever lastVoice is; the end snap below
        // keeps to lastVoice.
        if (snapRange(*sys, 5, range))
            sys->SnapBackward(startTime, startOrder, range);
    }
    if (const ::System* sys = s ? s->System(endSystem) : nullptr) {
        if (snapRange(*sys, lastVoice, range))
            sys->SnapForward(endTime, endOrder, range);
    }
    TSelNotesIteratorSys2::Reset();
}

bool TSelNotesIteratorSys2::snapRange(const System& sys, int lastVoiceOfRange, int range[4]) const
{
    if (layouts.isEmpty())
        return false;
    int first = -1;
    int last = -1;
    for (int i = 0; i < sys.NStaves(); ++i) {
        const int layout = sys.GetStave(i)->layoutIndex;
        // Comparing by order instead of equality finds a block even where a layout at its edge has
        // no stave: for the list 1 to 3 and staves of layouts 0, 2 and 4, both ends are stave 1.
        if (first < 0 && layout >= layouts.first())
            first = i;
        if (layout <= layouts.last())
            last = i;
    }
    if (first < 0 || last < 0)
        return false;
    range[0] = first;
    range[1] = qMax(0, qMin(firstVoice, sys.GetStave(first)->NVoices() - 1));
    range[2] = last;
    range[3] = lastVoiceOfRange;
    return true;
}

int TSelNotesIteratorSys2::staveFromEntry(const System& sys, int entry)
{
    // Layouts without a stave in this system are passed over. listPos stays at the entry found,
    // from which NextStave goes on.
    for (listPos = entry; listPos < layouts.size(); ++listPos) {
        const Stave* stave = sys.StaveByLayout(layouts.at(listPos));
        if (stave)
            return sys.staves.indexOf(const_cast<Stave*>(stave));
    }
    return -1;
}

int TSelNotesIteratorSys2::FirstStave(const System& sys)
{
    return staveFromEntry(sys, 0);
}

int TSelNotesIteratorSys2::NextStave(const System& sys, int /*stave*/)
{
    return staveFromEntry(sys, listPos + 1);
}

int TSelNotesIteratorSys2::FirstVoice(const Stave& stave)
{
    // The first voice counts only on the first layout's stave and is limited to the voices
    // present: 2 becomes 1 on a stave of two voices.
    const int from = stave.layoutIndex == firstLayout ? qMax(0, qMin(firstVoice, stave.NVoices() - 1)) : 0;
    const int v = ShownVoiceFrom(stave, from);
    if (v < 0 || (lastVoice < 5 && !layouts.isEmpty() && stave.layoutIndex == layouts.last() && v > lastVoice))
        return -1;
    return v;
}

int TSelNotesIteratorSys2::NextVoice(const Stave& stave, int voice)
{
    const int v = ShownVoiceFrom(stave, voice + 1);
    if (v < 0 || (lastVoice < 5 && !layouts.isEmpty() && stave.layoutIndex == layouts.last() && v > lastVoice))
        return -1;
    return v;
}
