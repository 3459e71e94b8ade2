#pragma once

#include "scoreedit/Command.h"
#include "scoreedit/TSelection.h"
#include "zoreduv_global.h"

class Score;
class System;

// Keeps a copy of one system; every run exchanges it with the score's. Undo
// restores the selection given at construction, redo the one undo found.
class ZOREDUV_EXPORT CmdEditSystem : public Command
{
public:
    CmdEditSystem(Score* score, int index, const TSelection& before);
    ~CmdEditSystem() override;

    bool Redo(TPos& cursor, int* flags) override;
    void Undo(TPos& cursor, int* flags) override;

    TSelection before;
    TSelection after;

private:
    Score* m_score;
    int m_index;
    System* m_held;   // owned

    bool exchange(int* flags);
};
