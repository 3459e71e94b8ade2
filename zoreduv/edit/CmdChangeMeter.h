#pragma once

#include "zoreduv_global.h"
#include "core/Meter.h"
#include "edit/Command.h"
#include "edit/TPos.h"

class Score;
class Stave;

// Exchanges the meter value, its width and the invisible flag of the meter object at a position with stored ones; its own inverse.
class ZOREDUV_EXPORT CmdChangeMeter : public Command
{
public:
    CmdChangeMeter(Stave* stave, const TPos& pos, const Meter& meter, int space, bool invisible);

    bool Redo(TPos& cursor, int* flags) override;

private:
    Score* m_score;
    TPos m_pos;
    Meter m_meter;
    int m_space;
    bool m_invisible;
};
