#pragma once

#include "scoreedit/Command.h"
#include "zoreduv_global.h"

class Score;

// Exchanges the automatic-placement settings of the score's layout with stored
// ones; its own inverse. The creating operation sets the new values.
class ZOREDUV_EXPORT CmdScoreAutoPlacement : public Command
{
public:
    explicit CmdScoreAutoPlacement(Score* score);

    bool Redo(TPos& cursor, int* flags) override;

    int version = 1;
    int breathMarkDistY = 2;
    bool breathMarkLiftToNextNote = true;

private:
    Score* m_score;
};
