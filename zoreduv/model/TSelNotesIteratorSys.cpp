/*
 * Sets up a walk that takes a single stave from each system between two positions. The constructor
 * has SetBounds fill in the bounds, lets the staves of the two positions snap them, and calls
 * Reset last, so that the walk starts from the finished bounds.
 */
#include "model/TSelNotesIteratorSys.h"

#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"

namespace {

const Stave* selNotesSysStave(const Score* score, const TPos& pos)
{
    // For a background position or a stave index outside the system there is no stave, and the
    // bound stays as SetBounds left it.
    const ::System* sys = score && !pos.IsBackgr() ? score->System(pos.system) : nullptr;
    return sys && pos.stave >= 0 && pos.stave < sys->NStaves() ? sys->GetStave(pos.stave) : nullptr;
}

} // namespace

TSelNotesIteratorSys::TSelNotesIteratorSys(Score* s, TPos start, TPos end, int filter)
    : layoutFilter(filter), startObjectIndex(start.object)
{
    score = s;
    startSystem = windowFirst = start.system;
    endSystem = windowLast = end.system;
    SetBounds(start, end);
    if (const Stave* stave = selNotesSysStave(s, start))
        stave->SnapBackward(startTime, startOrder);
    if (const Stave* stave = selNotesSysStave(s, end))
        stave->SnapForward(endTime, endOrder);
    TSelNotesIteratorSys::Reset();
}

int TSelNotesIteratorSys::FirstStave(const System& sys)
{
    int i = ShownStaveFrom(sys, 0);
    if (i < 0 || layoutFilter < 0)
        return i;
    while (i < sys.NStaves() && sys.GetStave(i)->layoutIndex != layoutFilter)
        ++i;
    return i < sys.NStaves() ? i : -1;
}

int TSelNotesIteratorSys::FirstVoice(const Stave& stave)
{
    // Unlike the base class, this does not ask whether the voice is shown.
    return stave.NVoices() > 0 ? 0 : -1;
}

int TSelNotesIteratorSys::NextVoice(const Stave& stave, int voice)
{
    return voice + 1 < stave.NVoices() ? voice + 1 : -1;
}
