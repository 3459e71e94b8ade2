#pragma once

#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "zoreduv_global.h"

#include <QVector>

class Score;
class Stave;

// Walks every stave of a selection once: the staves between its two ends,
// whole systems' staves, the staves of a range of stave layouts, or, for a
// free list of note positions, each run of entries in one stave from the
// list's end.
class ZOREDUV_EXPORT TStavesIterator
{
public:
    TStavesIterator() = default;

    void Init(Score* score, const TSelection& selection);
    void Advance();
    bool IsDone() const { return done; }
    Stave* ItemStave() const;
    // True with an empty layout list; else whether the current stave's layout is listed (listPos its entry).
    bool InLayoutList(int& listPos) const;

    // Fields, in this order.
    Score* score = nullptr;   // not owned
    TSelection selection;
    QVector<int> layouts;
    int layoutPos = 0;
    int startStave = 0;
    int endStave = 0;
    int entry = -1;           // index into the list of note positions
    TPos pos;
    bool done = false;

private:
    void seekListStave();
    bool pastEnd() const;
};
