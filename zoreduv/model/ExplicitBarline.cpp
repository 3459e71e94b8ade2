#include "model/ExplicitBarline.h"

NoteObj* ExplicitBarline::Clone() const
{
    auto* c = new ExplicitBarline(type, range);
    CopyBaseTo(c);
    return c;
}

bool ExplicitBarline::IsMusical() const
{
    return true;
}

bool ExplicitBarline::IsEqual(const NoteObj* other) const
{
    if (!other || other->Type() != Type())
        return false;
    return static_cast<const ExplicitBarline*>(other)->type == type;
}

int ExplicitBarline::Order() const
{
    // A barline at the start of the system follows the opening signatures.
    return time.Value() == 0 ? 5 : 2;
}
