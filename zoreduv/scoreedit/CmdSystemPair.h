#pragma once

#include "scoreedit/Command.h"
#include "scoreedit/TSelection.h"
#include "zoreduv_global.h"

class Score;
class System;

// The common part of joining two systems and splitting one: two neighbouring
// systems first and first + 1 that become one, and one that becomes two. The
// command holds whichever systems are out of the score: separating exchanges
// system first with the held one and puts the held second system back behind
// it; merging exchanges system first and takes system first + 1 out.
class ZOREDUV_EXPORT CmdSystemPair : public Command
{
public:
    ~CmdSystemPair() override;

    // The selections before and after the change, set by the creating operation.
    void SetSelections(const TSelection& before, const TSelection& after);

protected:
    // Takes the copies made by the subclass; second is null when only first was copied.
    CmdSystemPair(Score* score, int first, System* firstCopy, System* secondCopy);

    bool separate(TPos& cursor, int* flags, const TSelection& restored);
    bool merge(TPos& cursor, int* flags, const TSelection& restored);

    TSelection m_before;
    TSelection m_after;

private:
    Score* m_score;
    int m_first;
    System* m_held = nullptr;     // owned: the system out of the score at index first
    System* m_second = nullptr;   // owned: system first + 1 while out of the score
};
