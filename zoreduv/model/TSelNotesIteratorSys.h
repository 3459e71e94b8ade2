#pragma once

#include "model/TSelNotesIteratorSpan.h"

// One stave per system across systems: the first stave shown, or with a
// stave layout filter the first stave of that layout; all its voices.
class ZOREDUV_EXPORT TSelNotesIteratorSys : public TSelNotesIteratorSpan
{
public:
    TSelNotesIteratorSys(Score* score, TPos start, TPos end, int layoutFilter);

    bool HasNext() const override { return true; }

    // Fields, in this order (after the common ones).
    int layoutFilter = -1;          // stave layout index, -1 none
    int startObjectIndex = 0;       // the start position's object index

protected:
    int FirstStave(const System& sys) override;
    int NextStave(const System& /*sys*/, int /*stave*/) override { return -1; }
    int FirstVoice(const Stave& stave) override;
    int NextVoice(const Stave& stave, int voice) override;
};
