#pragma once

#include "zoreduv_global.h"
#include "edit/Command.h"
#include "edit/TSelection.h"

class Score;
class System;

// Keeps a copy of system index as it was before the creating operation split
// it in two; it is registered after the split, so that its first run is an
// undo. Undo puts the whole system back and holds the two parts; redo puts the
// parts back.
class ZOREDUV_EXPORT CmdSplitSystem : public Command
{
public:
    CmdSplitSystem(Score* score, int index);
    ~CmdSplitSystem() override;

    bool Redo(TPos& cursor, int* flags) override;
    void Undo(TPos& cursor, int* flags) override;

    // The selections before and after the split, set by the creating operation.
    void SetSelections(const TSelection& before, const TSelection& after);

private:
    Score* m_score;
    int m_index;
    System* m_first = nullptr;    // owned: the whole system or the first part, whichever is out of the score
    System* m_second = nullptr;   // owned: the second part while out of the score
    TSelection m_before;
    TSelection m_after;
};
