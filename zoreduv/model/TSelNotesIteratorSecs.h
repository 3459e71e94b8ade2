#pragma once

#include "model/TSelNotesIteratorSpan.h"

// Sections over several systems: from the start bound in the first system to
// the end bound in the last, every stave and voice shown.
class ZOREDUV_EXPORT TSelNotesIteratorSecs : public TSelNotesIteratorSpan
{
public:
    TSelNotesIteratorSecs(Score* score, TPos a, TPos b);

};
