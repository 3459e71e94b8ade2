#pragma once

#include "model/TSelNotesIteratorSpan.h"

// Whole sections of one system: every stave and voice shown, between two
// bounds that are widened so that no object is cut.
class ZOREDUV_EXPORT TSelNotesIteratorSec : public TSelNotesIteratorSpan
{
public:
    TSelNotesIteratorSec(Score* score, TPos a, TPos b);

    void SelectSystems(int /*first*/, int /*last*/) override {}

protected:
    bool UsesWindow() const override { return false; }
};
