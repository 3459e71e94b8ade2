#pragma once

#include "items/DrawObjItem.h"

#include <QVector>

// The tempo display of a system, a note or a rest: per pass through the system
// (at most three) a coloured bar whose height grows with the logarithm of the
// tempo, and the tempo as a label above the bars. Shown only in colour mode.
class ZOREDUV_EXPORT TempoItem : public DrawObjItem
{
public:
    // owner is the stave item, chord item or rest item the display belongs to (may be null);
    // x is the left edge of the bars, baseline the y of their feet.
    TempoItem(QGraphicsItem* owner, const QVector<float>& tempos, int x, int baseline, int unit,
              const ItemBuildContext& context);

    // The tempo display of a note or rest: a child of its item at the item's
    // origin, shown while the colour mode is on and the library shows tempi.
    static TempoItem* addToNoteItem(NoteObjItem* owner, const QVector<float>& tempos, int unit,
                                    const ItemBuildContext& context);
    // Whether tempo displays are shown in the given colour mode.
    static bool shownIn(bool colorMode);

    QGraphicsItem* owner() const { return m_owner; }
    // Shown with the colour mode (and the library's tempo display setting).
    void updateColors(bool colorMode) override;

    // The top of the bar of a tempo at the given baseline and unit.
    static int barTop(float tempo, int baseline, int unit);

private:
    QGraphicsItem* m_owner;  // not owned
};
