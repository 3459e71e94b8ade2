/*
 * Clones an implicit barline with its overhang and ranks it 2.
 */
#include "model/ImplicitBarline.h"

NoteObj* ImplicitBarline::Clone() const
{
    auto* c = new ImplicitBarline(overhang);
    CopyBaseTo(c);
    return c;
}

int ImplicitBarline::Order() const
{
    return 2;
}
