/*
 * Merges the sorted breakpoints of several indices into one ascending walk: each step picks the
 * smallest breakpoint not yet passed and moves on the indices that hold it.
 */
#include "document/IntervalIndex.h"

IntervalIndexWalk::IntervalIndexWalk(const std::vector<const IntervalIndex<double>*>& indices)
    : indices(indices)
    , positions(indices.size(), -1)
{
    advance();
    if (finished)
        current = 0.0;
}

void IntervalIndexWalk::advance()
{
    if (finished)
        return;
    bool found = false;
    double next = 0.0;
    for (size_t i = 0; i < indices.size(); ++i) {
        const std::vector<double>& points = indices[i]->breakpoints;
        const size_t following = size_t(positions[i] + 1);
        if (following >= points.size())
            continue;
        if (!found || points[following] < next) {
            next = points[following];
            found = true;
        }
    }
    if (!found) {
        finished = true;
        return;
    }
    current = next;
    for (size_t i = 0; i < indices.size(); ++i) {
        const std::vector<double>& points = indices[i]->breakpoints;
        const size_t following = size_t(positions[i] + 1);
        // Indices that share the breakpoint move together, so it is visited once: {0, 4} and {4,
        // 7} give 0, 4, 7.
        if (following < points.size() && points[following] <= current)
            ++positions[i];
    }
}
