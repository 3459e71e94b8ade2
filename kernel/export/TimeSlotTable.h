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

// Walks the union of the time points of several slot tables in ascending
// order. At every point each table's index names the slot holding the
// current time (-1 before the table's first slot). The tables are not owned
// and must not change during the walk.
class TimeMergeIterator
{
public:
    // Starts at the first time point of all tables (time 0 and ended when
    // there is none).
    explicit TimeMergeIterator(const QVector<const TimeSlotTable*>& tables);

    // Moves to the next time point; ends when no table has a later one
    // (time points beyond 2097151 whole notes are never reached).
    void advance();

    CFraction current() const { return m_current; }
    bool ended() const { return m_ended; }
    int index(int table) const { return m_indices.at(table); }
    // The item list of the table's current slot; empty while its index is
    // -1.
    const QVector<int>& list(int table) const;

private:
    QVector<const TimeSlotTable*> m_tables;
    CFraction m_current;
    QVector<int> m_indices;
    bool m_ended = false;
};
