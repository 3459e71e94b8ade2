#pragma once

#include "zoreduv_global.h"
#include "core/Key.h"
#include "edit/Command.h"
#include "edit/TPos.h"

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
