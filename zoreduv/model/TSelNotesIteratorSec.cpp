#include "model/TSelNotesIteratorSec.h"

#include "model/ModelLayoutAccess.h"
#include "model/NoteObj.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"

#include <utility>

TSelNotesIteratorSec::TSelNotesIteratorSec(Score* s, TPos a, TPos b)
{
    score = s;
    const ZoreduvDoc* doc = s ? s->zoreduvDoc : nullptr;
    if (b.GetSysTime(doc, false) < a.GetSysTime(doc, false))
        std::swap(a, b);
    startSystem = endSystem = windowFirst = windowLast = a.system;
    SetBounds(a, b);
    // Behind the last object of a voice the section starts after that object's rank.
    const VozOvudo* v = s ? s->VoiceAt(a) : nullptr;
    if (v && v->NNoteObjs() > 0 && a.object >= v->NNoteObjs()) {
        const int next = v->objects.last()->Order() + 1;
        startOrder = next < 7 ? next : -1;
    }
    const int cmp = ModelLayout::compareTimes(endTime, startTime);
    if (cmp < 0) {
        std::swap(startTime, endTime);
        std::swap(startOrder, endOrder);
    } else if (cmp == 0 && endOrder < startOrder) {
        std::swap(startOrder, endOrder);
    }
    // The bounds move outwards to times where every voice has an object boundary.
    if (const ::System* sys = s ? s->System(a.system) : nullptr)
        sys->SnapBackward(startTime, startOrder, nullptr);
    if (const ::System* sys = s ? s->System(b.system) : nullptr)
        sys->SnapForward(endTime, endOrder, nullptr);
    TSelNotesIteratorSec::Reset();
}
