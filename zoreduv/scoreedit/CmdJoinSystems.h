#pragma once

#include "scoreedit/CmdSystemPair.h"
#include "zoreduv_global.h"

// Keeps copies of systems index - 1 and index as they were before the creating
// operation joined them; it is registered after the join, so that its first
// run is an undo. Undo puts the two systems back, redo the joined one.
class ZOREDUV_EXPORT CmdJoinSystems : public CmdSystemPair
{
public:
    CmdJoinSystems(Score* score, int index);

    bool Redo(TPos& cursor, int* flags) override { return merge(cursor, flags, m_after); }
    void Undo(TPos& cursor, int* flags) override { separate(cursor, flags, m_before); }
};
