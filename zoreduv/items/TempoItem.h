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

    QGraphicsItem* owner() const { return m_owner; }
    void updateColors(bool colorMode) override;

    // The top of the bar of a tempo at the given baseline and unit.
    static int barTop(float tempo, int baseline, int unit);

private:
    QGraphicsItem* m_owner;  // not owned
};
