#pragma once

#include "zoreduv_global.h"
#include "core/Clef.h"
#include "edit/Command.h"
#include "edit/TPos.h"

class Score;
class Stave;

// Exchanges the clef value and the invisible flag of the clef object at a position with stored ones; its own inverse.
class ZOREDUV_EXPORT CmdChangeClef : public Command
{
public:
    CmdChangeClef(Stave* stave, const TPos& pos, const Clef& clef, bool invisible);

    bool Redo(TPos& cursor, int* flags) override;

private:
    Score* m_score;
    TPos m_pos;
    Clef m_clef;
    bool m_invisible;
};
