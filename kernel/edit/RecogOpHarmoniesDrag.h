#pragma once

#include "document/RecogHarmonies.h"
#include "document/RecogTone.h"
#include "edit/RecogOp.h"

#include <QVector>

// Hand edits of the harmony track. A changed list switches the harmony
// recognition off in the state after; the active accompaniment voices
// follow the harmonies (rebuilt going forwards, put back going backwards).
class RecogOpHarmoniesDrag : public RecogOp
{
public:
    RecogOpHarmoniesDrag(RecogDoc* doc, const RecogSel& selBefore);
    void apply(bool redo) override;
    int changeMask() const override { return 224; }
    bool affectsSound() const override { return false; }
    int finishKind() const override { return 1; }

    bool setNew(const QVector<RecogHarmony>& harmonies, const RecogSel* selAfter = nullptr);

private:
    bool m_activeBefore;
    bool m_activeAfter;
    QVector<RecogHarmony> m_before;
    QVector<RecogHarmony> m_after;
    QVector<bool> m_dependent;
    QVector<QVector<RecogTone>> m_dependentTones;
};
