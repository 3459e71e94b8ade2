#pragma once

#include "document/RecogHarmonies.h"
#include "document/RecogTone.h"
#include "edit/RecogOp.h"
#include "recog/OnsetValues2.h"

#include <QVector>

// A snapshot of the finished result (with the neural methods the onset
// segments and their parameters, the tones of all voices and the harmony
// list) that the undo stack files in the history, so that undo and redo
// restore a finishing run's result without running it again. The snapshot
// is written in both directions; a busy run is stopped first.
class RecogOpFinish : public RecogOp
{
public:
    RecogOpFinish(RecogDoc* doc, const RecogSel& selBefore);
    void apply(bool redo) override;
    int changeMask() const override { return m_mask; }
    bool affectsSound() const override { return false; }
    int finishKind() const override { return 1; }

private:
    OnsetSegmentParams m_segParams;
    OnsetSegmentData m_segData;
    QVector<QVector<RecogTone>> m_tones;
    QVector<RecogHarmony> m_harmonies;
    int m_mask = 0;
};
