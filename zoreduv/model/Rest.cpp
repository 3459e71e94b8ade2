// Rests: ordinary, multi-bar and filler rests.
#include "model/Rest.h"

#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

#include "layout/CStaveLayout.h"
#include "scoredoc/Score.h"

bool Rest::IsRest() const
{
    return true;
}

bool Rest::IsFiller() const
{
    return filler;
}

bool Rest::IsMusical() const
{
    return !filler;
}

// A bar rest lasts the meter's length times its bar count, so bars = 3 gives three times one bar;
// with no-duration set it gives a default TTime. An ordinary rest, or an infinite meter, is left
// to the base class.
TTime Rest::Duration() const
{
    if (bars > 0 && !meter.IsInfinite()) {
        if (HasNoDuration())
            return TTime();
        TTime t(meter.Word());
        t *= bars;
        return t;
    }
    return DurationalObj::Duration();
}

void Rest::CopyRestFieldsTo(Rest* target) const
{
    target->bars = bars;
    target->verticalPos = verticalPos;
    target->notationStaff = notationStaff;
    target->filler = filler;
    target->onlySingle = onlySingle;
    target->width = width;
    target->stemUnderBeam = stemUnderBeam;
}

NoteObj* Rest::Clone() const
{
    auto* r = new Rest(step, 0);
    CopyBaseTo(r);
    CopyDurationalFieldsTo(r);
    CopyRestFieldsTo(r);
    return r;
}

DurationalObj* Rest::CloneBasic() const
{
    // Dots go in as 0 because the dot count sits in durFlags, copied below. Unlike in Clone, the
    // bar count and the other fields of the rest keep their defaults.
    auto* r = new Rest(step, 0);
    r->tuplet = tuplet;
    r->durFlags = durFlags;
    return r;
}

void Rest::SetStep(int durStep)
{
    // A bar rest keeps its style and number flags in step, so a new step value would overwrite
    // them.
    if (bars == 0)
        step = qint8(durStep);
}

int Rest::Step() const
{
    return bars > 0 ? 0 : step;
}

void Rest::SetFiller(bool on)
{
    filler = on;
}

void Rest::SetNBars(int n)
{
    // Narrowed to 8 bits: 256 becomes 0, which makes this an ordinary rest.
    bars = quint8(n);
}

void Rest::SetNotationStaff(int staff)
{
    notationStaff = staff;
}

int Rest::NotationStaveOffset(int& y) const
{
    if (notationStaff == 0 || !voice || !voice->stave || !voice->stave->system)
        return y;
    const Stave* own = voice->stave;
    const ::System* system = own->system;
    const int i = system->staves.indexOf(const_cast<Stave*>(own));
    const int j = i + notationStaff;
    // An own stave missing from the list gives i = -1, and with notationStaff = 1 that makes j =
    // 0, a valid index, so i needs its own test.
    if (i < 0 || j < 0 || j >= system->staves.size())
        return y;
    const Stave* other = system->staves.at(j);
    // A rest is notated only on a stave of its own bracket group.
    if (system->score && system->score->layout.SharesBracketGroup(own->layoutIndex, other->layoutIndex))
        y += other->y - own->y;
    return y;
}
