/*
 * Walks a copy of the selection, turned around first when it runs backwards, so the caller's
 * selection keeps its direction. The notes iterator is created in the constructor and deleted with
 * this object.
 */
#include "scoreedit/TSelIterator.h"

#include "model/NoteObj.h"
#include "model/TSelNotesIterator.h"

TSelIterator::TSelIterator(const ZoreduvDoc* doc, const TSelection& selection)
{
    if (!doc)
        return;
    TSelection forward = selection;
    if (forward.IsReverse(doc))
        forward.Reverse();
    m_iterator = forward.CreateNotesIterator(doc);
}

TSelIterator::~TSelIterator()
{
    delete m_iterator;
}

void TSelIterator::advance()
{
    if (m_iterator)
        m_iterator->Advance();
}

bool TSelIterator::isDone() const
{
    return !m_iterator || m_iterator->IsDone();
}

TSelection TSelIterator::itemSel() const
{
    TSelection sel;
    const NoteObj* obj = m_iterator ? m_iterator->Item() : nullptr;
    if (!obj)
        return sel;
    TPos p;
    obj->GetPos(p);
    sel.cursor = p;
    sel.anchor = p;
    // The anchor one slot behind the cursor makes the range cover one object.
    sel.anchor.object = p.object + 1;
    return sel;
}
