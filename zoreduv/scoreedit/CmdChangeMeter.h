#pragma once

#include "base/Meter.h"
#include "scoreedit/Command.h"
#include "scoreedit/TPos.h"
#include "zoreduv_global.h"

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
