#pragma once

#include "scoreedit/Command.h"
#include "zoreduv_global.h"

class Score;
class System;

// Takes a whole system out of the score and holds it; undo puts it back at its index.
class ZOREDUV_EXPORT CmdDeleteSystem : public Command
{
public:
    CmdDeleteSystem(Score* score, int index);
    ~CmdDeleteSystem() override;

    bool Redo(TPos& cursor, int* flags) override;
    void Undo(TPos& cursor, int* flags) override;

private:
    Score* m_score;
    int m_index;
    System* m_held = nullptr;   // owned while out of the score
};
