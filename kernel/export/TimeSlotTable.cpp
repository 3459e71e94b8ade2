#include "export/TimeSlotTable.h"

#include <algorithm>

int TimeSlotTable::slotAt(CFraction t)
{
    const int n = int(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    if (n > 0 && times.at(n - 1) == t)
        return n - 1;
    times.insert(n, t);
    lists.insert(n, n > 0 ? lists.at(n - 1) : QVector<int>());
    return n;
}
