#pragma once

#include "base/Clef.h"
#include "scoreedit/Command.h"
#include "scoreedit/TPos.h"
#include "zoreduv_global.h"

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
