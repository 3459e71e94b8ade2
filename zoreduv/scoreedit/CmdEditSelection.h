#pragma once

#include "scoreedit/Command.h"
#include "scoreedit/TSelection.h"
#include "zoreduv_global.h"

#include <QVector>

class Score;
class System;

// Keeps copies of the systems from the selection's anchor to its cursor; every
// run exchanges them with the score's and puts the cursor back.
class ZOREDUV_EXPORT CmdEditSelection : public Command
{
public:
    // sel in forward order (anchor before cursor).
    CmdEditSelection(Score* score, const TSelection& sel);
    ~CmdEditSelection() override;

    bool Redo(TPos& cursor, int* flags) override;
    void Undo(TPos& cursor, int* flags) override;

private:
    Score* m_score;
    TSelection m_sel;
    int m_first;
    QVector<System*> m_held;   // owned: the systems not in the score
};
