/*
 * Puts a selection into forward order on a copy and collects the note objects its iterator visits;
 * the collecting walk does not order sel itself.
 */
#include "scoreedit/ZoreduvDocSelectionWalk.h"

#include "model/TSelNotesIterator.h"

#include <memory>

TSelection zdOrderedSelection(const ZoreduvDoc* doc, const TSelection& sel)
{
    TSelection ordered = sel;
    if (ordered.IsReverse(doc))
        ordered.Reverse();
    return ordered;
}

TSelection zdChordOrderedSelection(const ZoreduvDoc* doc, const TSelection& sel)
{
    TSelection ordered = zdOrderedSelection(doc, sel);
    if (ordered.head >= 0) {
        // The cursor bound moves one past the chord: a head selected at object 4 gives cursor 5.
        ordered.head = -1;
        ++ordered.cursor.object;
    }
    return ordered;
}

QVector<NoteObj*> zdSelectedNoteObjs(const ZoreduvDoc* doc, const TSelection& sel)
{
    QVector<NoteObj*> found;
    std::unique_ptr<TSelNotesIterator> it(sel.CreateNotesIterator(doc));
    if (!it)
        return found;
    for (it->Reset(); !it->IsDone(); it->Advance()) {
        if (NoteObj* obj = it->Item())
            found.append(obj);
    }
    return found;
}
