#pragma once

#include "scoreedit/Command.h"
#include "zoreduv_global.h"

class Score;

// Exchanges the score's edit options with two stored flags; its own inverse.
class ZOREDUV_EXPORT CmdScoreEditOptions : public Command
{
public:
    explicit CmdScoreEditOptions(Score* score) : m_score(score) {}

    bool Redo(TPos& cursor, int* flags) override;

    bool useAutoPlacement = false;
    bool resolveStaveCollisions = false;

private:
    Score* m_score;
};
