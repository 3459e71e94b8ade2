#pragma once

#include "document/RecogTone.h"
#include "edit/RecogOp.h"

#include <QVector>

// Hand edits of the tones of all voices. Every voice whose tone list
// changed gets its recognition switched off in the state after, so that the
// finishing run keeps the edit. Applying it updates only the voices whose
// lists differ from the document's (and the accompaniments that follow a
// changed melody): their indices, score positions and voice chords.
class RecogOpTonesDrag : public RecogOp
{
public:
    RecogOpTonesDrag(RecogDoc* doc, const RecogSel& selBefore);
    void apply(bool redo) override;
    // 112 when the last apply switched a voice's recognition, else 96.
    int changeMask() const override { return m_mask; }
    bool affectsSound() const override { return false; }
    int finishKind() const override { return 1; }

    // New tones of all voices (and optionally a selection after); true when
    // any voice's list differs from before.
    bool setNew(const QVector<QVector<RecogTone>>& tones, const RecogSel* selAfter = nullptr);

private:
    // Going forwards: an active accompaniment for a melody follows a changed
    // melody voice of its staff; the rebuilt voices join changed.
    void rebuildMelodyAccompaniments(QVector<int>& changed);

    QVector<bool> m_activeBefore;
    QVector<bool> m_activeAfter;
    QVector<QVector<RecogTone>> m_tonesBefore;
    QVector<QVector<RecogTone>> m_tonesAfter;
    int m_mask = 96;
};
