/*
 * Puts two positions in order, takes the bounds from them and widens these to object boundaries
 * before the walk starts.
 */
#include "model/TSelNotesIteratorSecs.h"

#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"

#include <utility>

TSelNotesIteratorSecs::TSelNotesIteratorSecs(Score* s, TPos a, TPos b)
{
    score = s;
    // Positions in one system can lie in different voices, so system time, not the object index,
    // tells which comes first.
    if (a.system == b.system) {
        const ZoreduvDoc* doc = s ? s->zoreduvDoc : nullptr;
        if (b.GetSysTime(doc, false) < a.GetSysTime(doc, false))
            std::swap(a, b);
    } else if (b < a) {
        std::swap(a, b);
    }
    startSystem = windowFirst = a.system;
    endSystem = windowLast = b.system;
    SetBounds(a, b);
    if (const ::System* sys = s ? s->System(a.system) : nullptr)
        sys->SnapBackward(startTime, startOrder, nullptr);
    if (const ::System* sys = s ? s->System(b.system) : nullptr)
        sys->SnapForward(endTime, endOrder, nullptr);
    TSelNotesIteratorSecs::Reset();
}
