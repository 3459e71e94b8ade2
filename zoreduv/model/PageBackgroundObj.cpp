/*
 * Copies a page-objects holder through the base, durational and chord copy steps plus its page
 * index, and fixes its position and order at zero.
 */
#include "model/PageBackgroundObj.h"

NoteObj* PageBackgroundObj::Clone() const
{
    auto* c = new PageBackgroundObj();
    CopyBaseTo(c);
    CopyDurationalFieldsTo(c);
    CopyChordData(c, true);
    c->pageIndex = pageIndex;
    return c;
}

int PageBackgroundObj::XPos(bool /*withShift*/, bool /*manualOnly*/) const
{
    return 0;
}

int PageBackgroundObj::Order() const
{
    return 0;
}
