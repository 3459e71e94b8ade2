#pragma once

#include "document/RecogHarmonies.h"
#include "document/RecogTone.h"
#include "edit/RecogOp.h"
#include "music/CMusicKey.h"

#include <QVector>

// Retunes the recording: a new standard pitch maps the same sounding tones
// onto other note numbers. n = the semitones from the old to the new pitch
// (rounded, ties up); the key, every tone (kept inside the document's pitch
// range) and every chord root and bass move by -n.
class RecogOpStdPitchFrq : public RecogOp
{
public:
    RecogOpStdPitchFrq(RecogDoc* doc, const RecogSel& selBefore, double hz);
    void apply(bool redo) override;
    int changeMask() const override { return 226; }
    bool affectsSound() const override { return true; }
    int finishKind() const override { return 0; }

private:
    struct State {
        double stdPitch = 440.0;
        CMusicKey key;
        QVector<QVector<RecogTone>> tones;
        QVector<RecogHarmony> harmonies;
    };
    State m_before;
    State m_after;
};
