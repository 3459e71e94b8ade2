#pragma once

#include "scoreedit/Command.h"
#include "zoreduv_global.h"

class Score;

// Changes nothing: gives a named step without a change.
class ZOREDUV_EXPORT CmdEmpty : public Command
{
public:
    explicit CmdEmpty(Score* score) : m_score(score) {}
    bool Redo(TPos&, int*) override { return true; }

private:
    Score* m_score;   // not owned; kept like every command's score
};
