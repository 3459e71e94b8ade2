/*
 * Copies and compares clef objects; equality looks at the clef and its visibility but leaves out
 * the flags, which a clone does carry.
 */
#include "model/ClefObj.h"

NoteObj* ClefObj::Clone() const
{
    auto* c = new ClefObj();
    CopyBaseTo(c);
    c->clefValue = clefValue;
    c->flags = flags;
    c->invisible = invisible;
    return c;
}

bool ClefObj::IsEqual(const NoteObj* other) const
{
    if (!other || other->Type() != Type())
        return false;
    const auto* o = static_cast<const ClefObj*>(other);
    return o->clefValue == clefValue && o->invisible == invisible;
}

int ClefObj::Order() const
{
    return 1;
}
