#pragma once

#include "scoreedit/Command.h"
#include "zoreduv_global.h"

class Score;
class Stave;
class System;

// Takes one stave out of its system and holds it; undo puts it back at its index.
class ZOREDUV_EXPORT CmdDeleteStave : public Command
{
public:
    CmdDeleteStave(System* system, int index);
    ~CmdDeleteStave() override;

    bool Redo(TPos& cursor, int* flags) override;
    void Undo(TPos& cursor, int* flags) override;

private:
    Score* m_score;
    int m_system;
    int m_index;
    Stave* m_held = nullptr;   // owned while out of the score
};
