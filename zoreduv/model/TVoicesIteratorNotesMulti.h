#pragma once

#include "model/TVoicesIterator.h"

// Walks the voices of a free list of note positions, from the list's end:
// each voice once for every run of entries in the same voice.
class ZOREDUV_EXPORT TVoicesIteratorNotesMulti : public TVoicesIterator
{
public:
    TVoicesIteratorNotesMulti() = default;

    ~TVoicesIteratorNotesMulti() override;
    void Restart() override;
    void Advance() override;
    virtual void Reset() { Restart(); }

    // Fields, in this order (after the walker's).
    int entry = -1;       // index into the selection's list of note positions
    bool moved = false;   // set after every restart and advance
};
