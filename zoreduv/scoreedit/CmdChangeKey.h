#pragma once

#include "base/Key.h"
#include "scoreedit/Command.h"
#include "scoreedit/TPos.h"
#include "zoreduv_global.h"

class Score;
class Stave;

// Exchanges the key value of the key object at a position with stored ones; its own inverse.
class ZOREDUV_EXPORT CmdChangeKey : public Command
{
public:
    CmdChangeKey(Stave* stave, const TPos& pos, const Key& key);

    bool Redo(TPos& cursor, int* flags) override;

private:
    Score* m_score;
    TPos m_pos;
    Key m_key;
};
