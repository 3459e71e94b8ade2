#pragma once

#include "zoreduv_global.h"
#include "edit/Command.h"
#include "edit/TSelection.h"

class Score;
class System;

// Keeps copies of systems index - 1 and index as they were before the creating
// operation joined them; it is registered after the join, so that its first
// run is an undo. Undo puts the two systems back, redo the joined one.
class ZOREDUV_EXPORT CmdJoinSystems : public Command
{
public:
    CmdJoinSystems(Score* score, int index);
    ~CmdJoinSystems() override;

    bool Redo(TPos& cursor, int* flags) override;
    void Undo(TPos& cursor, int* flags) override;

    // The selections before and after the join, set by the creating operation.
    void SetSelections(const TSelection& before, const TSelection& after);

private:
    Score* m_score;
    int m_index;
    System* m_first = nullptr;    // owned: system index - 1 not in the score (a copy or the joined one)
    System* m_second = nullptr;   // owned: system index while out of the score
    TSelection m_before;
    TSelection m_after;
};
