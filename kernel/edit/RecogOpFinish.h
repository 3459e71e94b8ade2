#pragma once

#include "document/RecogHarmonies.h"
#include "document/RecogTone.h"
#include "edit/RecogOp.h"

#include <QVector>

// A snapshot of the finished result (the tones of all voices and the
// harmony list) that the undo stack files in the history, so that undo and
// redo restore a finishing run's result without running it again. The
// snapshot is written in both directions.
class RecogOpFinish : public RecogOp
{
public:
    RecogOpFinish(RecogDoc* doc, const RecogSel& selBefore);
    void apply(bool redo) override;
    int changeMask() const override { return m_mask; }
    bool affectsSound() const override { return false; }
    int finishKind() const override { return 1; }

private:
    QVector<QVector<RecogTone>> m_tones;
    QVector<RecogHarmony> m_harmonies;
    int m_mask = 0;
};
