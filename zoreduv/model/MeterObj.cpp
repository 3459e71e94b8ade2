#include "model/MeterObj.h"

NoteObj* MeterObj::Clone() const
{
    auto* c = new MeterObj();
    CopyBaseTo(c);
    c->meterValue = meterValue;
    c->actsAsBarline = actsAsBarline;
    c->invisible = invisible;
    c->space = space;
    return c;
}

bool MeterObj::IsEqual(const NoteObj* other) const
{
    if (!other || other->Type() != Type())
        return false;
    const auto* o = static_cast<const MeterObj*>(other);
    // Meter equality compares the numerator and the denominator byte only:
    // the alla-breve bit and the top byte do not count.
    return o->actsAsBarline == actsAsBarline && o->meterValue == meterValue;
}

int MeterObj::Order() const
{
    return 4;
}
