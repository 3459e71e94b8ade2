#pragma once

#include "scoreedit/TPos.h"
#include "zoreduv_global.h"

#include <QVector>

class Score;
class System;
class TSelection;

// Walks every system of a selection once: from its first to its last system,
// or, for a free list of note positions, the system of each run of entries
// from the list's end.
class ZOREDUV_EXPORT TSystemsIterator
{
public:
    TSystemsIterator() = default;

    void Init(Score* score, const TSelection& selection);
    void Advance();
    System* ItemSystem() const;
    bool IsDone() const;

    // Fields, in this order.
    Score* score = nullptr;     // not owned
    int firstSystem = 0;
    int lastSystem = -1;
    int current = 0;
    QVector<TPos> positions;    // copied from a free selection
    int entry = -1;
};
