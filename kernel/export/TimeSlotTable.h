#pragma once

#include "music/CFraction.h"

#include <QVector>

// A sorted table of rational time points (whole notes) with one list of item
// indices per point: slot i covers the times from times[i] up to
// times[i + 1]. An item sounding over [a, b) is registered by s = slotAt(a),
// then e = slotAt(b), then appending its index to the lists of slots
// s .. e - 1.
class TimeSlotTable
{
public:
    void clear()
    {
        times.clear();
        lists.clear();
    }
    int size() const { return times.size(); }

    // The index of the slot that starts at t. When t is no slot time yet it is
    // inserted; the new slot starts with a copy of the list of the slot it
    // splits (an empty list for a new first slot).
    int slotAt(CFraction t);

    QVector<CFraction> times;  // strictly ascending
    QVector<QVector<int>> lists; // parallel to times
};
