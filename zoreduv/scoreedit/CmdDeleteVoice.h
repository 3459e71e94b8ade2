#pragma once

#include "scoreedit/Command.h"
#include "zoreduv_global.h"

class Score;
class Stave;
class VozOvudo;

// Takes one voice out of its stave and holds it; undo puts it back at its index.
class ZOREDUV_EXPORT CmdDeleteVoice : public Command
{
public:
    CmdDeleteVoice(Stave* stave, int index);
    ~CmdDeleteVoice() override;

    bool Redo(TPos& cursor, int* flags) override;
    void Undo(TPos& cursor, int* flags) override;

private:
    Stave* stave() const;

    Score* m_score;
    int m_system;
    int m_stave;
    int m_index;
    VozOvudo* m_held = nullptr;   // owned while out of the score
};
