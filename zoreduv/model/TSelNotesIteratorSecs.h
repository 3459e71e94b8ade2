#pragma once

#include "model/TSelNotesIteratorSpan.h"

// Sections over several systems: from the start bound in the first system to
// the end bound in the last, every stave and voice shown.
class ZOREDUV_EXPORT TSelNotesIteratorSecs : public TSelNotesIteratorSpan
{
public:
    TSelNotesIteratorSecs(Score* score, TPos a, TPos b);

protected:
    int FirstStave(const System& sys) override;
    int NextStave(const System& sys, int stave) override;
    int FirstVoice(const Stave& stave) override;
    int NextVoice(const Stave& stave, int voice) override;
};
