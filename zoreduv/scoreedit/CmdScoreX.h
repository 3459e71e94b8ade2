#pragma once

#include "scoreedit/Command.h"
#include "scoreedit/TPos.h"
#include "zoreduv_global.h"

#include <QVector>

class Score;
class System;

// Keeps copies of all systems of the score, taken before the creating
// operation changed the score; every run exchanges the whole system list.
class ZOREDUV_EXPORT CmdScoreX : public Command
{
public:
    explicit CmdScoreX(Score* score);
    ~CmdScoreX() override;

    bool Redo(TPos& cursor, int* flags) override;
    void Undo(TPos& cursor, int* flags) override;

    // Leaves the cursor where the history puts it.
    bool keepCursor = false;
    TPos before;
    TPos after;

private:
    Score* m_score;
    QVector<System*> m_held;   // owned: the systems not in the score

    void exchange();
};
