/*
 * Splits a sorted time axis into slots on demand and walks several such axes as one. The walk
 * looks one entry past each table's index, takes the smallest time found there, then moves every
 * table that has reached it, so a time shared by two tables gives one stop.
 */
#include "export/TimeSlotTable.h"

#include <algorithm>

int TimeSlotTable::slotAt(CFraction t)
{
    const int n = int(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    if (n > 0 && times.at(n - 1) == t)
        return n - 1;
    times.insert(n, t);
    // Inserting at the same position keeps the two vectors parallel. With times 0 and 1,
    // slotAt(1/2) finds n = 1 and copies list 0, so items sounding across 1/2 stay registered on
    // both sides.
    lists.insert(n, n > 0 ? lists.at(n - 1) : QVector<int>());
    return n;
}

namespace {

const CFraction TimeSlotTable_bound(2097151, 1);

} // namespace

TimeMergeIterator::TimeMergeIterator(const QVector<const TimeSlotTable*>& tables)
    : m_tables(tables)
    , m_current(-TimeSlotTable_bound)
    , m_indices(tables.size(), -1)
{
    advance();
    if (m_ended)
        m_current = CFraction(0, 1);
}

void TimeMergeIterator::advance()
{
    if (m_ended)
        return;
    CFraction next = TimeSlotTable_bound;
    bool found = false;
    for (int k = 0; k < m_tables.size(); ++k) {
        const int following = m_indices.at(k) + 1;
        // The comparison includes equality, so a time exactly at the bound is still found.
        if (following < m_tables.at(k)->size() && m_tables.at(k)->times.at(following) <= next) {
            next = m_tables.at(k)->times.at(following);
            found = true;
        }
    }
    if (!found) {
        m_ended = true;
        return;
    }
    m_current = next;
    for (int k = 0; k < m_tables.size(); ++k) {
        const int following = m_indices.at(k) + 1;
        if (following < m_tables.at(k)->size() && m_tables.at(k)->times.at(following) <= m_current)
            m_indices[k] = following;
    }
}

const QVector<int>& TimeMergeIterator::list(int table) const
{
    static const QVector<int> none;
    const int i = m_indices.at(table);
    return i < 0 ? none : m_tables.at(table)->lists.at(i);
}
