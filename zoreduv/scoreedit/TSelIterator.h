#pragma once

#include "scoreedit/TSelection.h"
#include "zoreduv_global.h"

class TSelNotesIterator;
class ZoreduvDoc;

// Walks the objects of a selection in forward order for the host program: each step gives a
// selection that covers exactly the current object.
class ZOREDUV_EXPORT TSelIterator
{
public:
    // No iterator for a null document.
    TSelIterator(const ZoreduvDoc* doc, const TSelection& selection);
    ~TSelIterator();
    TSelIterator(const TSelIterator&) = delete;
    TSelIterator& operator=(const TSelIterator&) = delete;

    void advance();
    bool isDone() const;
    // The current object as a selection; needs a notes iterator (isDone false).
    TSelection itemSel() const;

private:
    TSelNotesIterator* m_iterator = nullptr;   // owned
};
