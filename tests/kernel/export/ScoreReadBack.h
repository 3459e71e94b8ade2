#pragma once

// Reading an export score back through the library's exported interface:
// the sounding pitches of every voice of every stave, in score order.

#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QMap>
#include <QPair>
#include <QVector>

namespace scorereadback {

// (stave, voice in stave) -> the pitches of its chords, all systems in order;
// rests and signatures are left out, the heads of a chord follow each other.
inline QMap<QPair<int, int>, QVector<int>> pitchesByVoice(const ZoreduvDoc& doc)
{
    QMap<QPair<int, int>, QVector<int>> result;
    const int voicesPerStave = qMax(1, doc.maxVoicesPerStave());
    for (int s = 0; s < doc.numSystems(); ++s) {
        const int staves = doc.systemILayouts(s).size();
        for (int st = 0; st < staves; ++st) {
            for (int v = 0; v < voicesPerStave; ++v) {
                const TPos start(s, st, v, 0, 0, 0, 0);
                const int count = doc.numNoteObjs(start);
                QVector<int>& pitches = result[qMakePair(st, v)];
                for (int i = 0; i < count; ++i) {
                    TSelection sel;
                    sel.anchor = sel.cursor = TPos(s, st, v, i, 0, 0, 0);
                    pitches += doc.chordPitches(sel, true, false, nullptr);
                }
            }
        }
    }
    for (auto it = result.begin(); it != result.end();) {
        if (it.value().isEmpty())
            it = result.erase(it);
        else
            ++it;
    }
    return result;
}

// The pitches with runs of the same pitch joined (notes tied over barlines).
inline QVector<int> joinRepeats(const QVector<int>& pitches)
{
    QVector<int> joined;
    for (int p : pitches) {
        if (joined.isEmpty() || joined.last() != p)
            joined.append(p);
    }
    return joined;
}

} // namespace scorereadback
