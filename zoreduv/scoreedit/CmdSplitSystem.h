#pragma once

#include "scoreedit/CmdSystemPair.h"
#include "zoreduv_global.h"

// Keeps a copy of system index as it was before the creating operation split
// it in two; it is registered after the split, so that its first run is an
// undo. Undo puts the whole system back and holds the parts; redo puts the
// parts back.
class ZOREDUV_EXPORT CmdSplitSystem : public CmdSystemPair
{
public:
    CmdSplitSystem(Score* score, int index);

    bool Redo(TPos& cursor, int* flags) override { return separate(cursor, flags, m_after); }
    void Undo(TPos& cursor, int* flags) override { merge(cursor, flags, m_before); }
};
