#pragma once

#include "model/TSelNotesIterator.h"
#include "scoreedit/TPos.h"

#include <QVector>

// The objects at a free list of selected positions, from the last entry to the first.
class ZOREDUV_EXPORT TSelNotesIteratorMulti : public TSelNotesIterator
{
public:
    TSelNotesIteratorMulti(Score* score, const QVector<TPos>& positions);

    void Reset() override { current = positions.size() - 1; }
    void Advance() override { --current; }
    NoteObj* Item() override;
    const NoteObj* Item() const override;
    bool IsDone() const override { return current < 0; }
    void SelectSystems(int /*first*/, int /*last*/) override {}
    // The bounds need the first and last entries to address existing objects.
    TTime MinTime() const override;
    int MinOrder() const override;
    TTime MaxTime() const override;
    int MaxOrder() const override;

    // Fields, in this order.
    Score* score = nullptr;   // not owned
    QVector<TPos> positions;  // shared with the selection's list, not deep-copied
    int current = -1;

private:
    NoteObj* objAtEntry(int i) const;
};
