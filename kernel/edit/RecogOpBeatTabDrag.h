#pragma once

#include "document/RecogHarmonies.h"
#include "document/RecogTone.h"
#include "edit/RecogOp.h"
#include "music/CMusicTime.h"
#include "recog/BeatTable.h"

#include <QVector>

// A change of the beat table's inputs: the time signature, the tempo bounds
// and the user's beat marks. While a drag runs only those are written (the
// views redraw the marks); otherwise the beats are recognised again. Undo
// puts back the tones and harmonies exactly as they were; redo derives them
// again: recognised voices get their rhythm positions from the new beats,
// hand-edited voices and harmonies keep their moments in the new beats.
class RecogOpBeatTabDrag : public RecogOp
{
public:
    RecogOpBeatTabDrag(RecogDoc* doc, const RecogSel& selBefore);
    void apply(bool redo) override;
    int changeMask() const override { return m_dragging ? 8 : 232; }
    bool affectsSound() const override { return false; }
    int finishKind() const override { return 0; }

    // Null or -1 keeps a part; true when the state after differs from the
    // state before.
    bool setNew(const CMusicTime* musicTime, int minTempo, int maxTempo, const QVector<BeatMarker>* markers,
                const RecogSel* selAfter = nullptr);
    QVector<BeatMarker> beatMarksBefore() const { return m_before.markers; }

private:
    struct State {
        CMusicTime musicTime;
        int minTempo = 50;
        int maxTempo = 300;
        QVector<BeatMarker> markers;
    };
    void write(const State& s);
    // Going forwards: the voices' tones in the new beats.
    void carryVoices();

    State m_before;
    State m_after;
    BeatTable m_beats;
    QVector<QVector<RecogTone>> m_tones;
    QVector<RecogHarmony> m_harmonies;
    // The selection after as given, before its position is carried over.
    RecogSel m_selAfterGiven;
};
