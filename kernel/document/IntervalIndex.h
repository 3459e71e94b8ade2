#pragma once

#include <algorithm>
#include <limits>
#include <vector>

// Which items (tone indices) sound at a key (time sample or rhythm position):
// strictly ascending breakpoints, and per breakpoint the list of items that
// sound from it up to the next one. Filling the buckets is the owner's
// business: an item occupying [b, e) is appended to the buckets from the
// position of b up to the one before the position of e.
template <typename Key>
class IntervalIndex
{
public:
    void clear()
    {
        breakpoints.clear();
        buckets.clear();
    }

    // The position of the breakpoint equal to key, inserted first when it is
    // missing; a new bucket starts with a copy of the bucket it splits
    // (empty before the first breakpoint).
    int insertBreakpoint(Key key)
    {
        const int n = int(std::upper_bound(breakpoints.begin(), breakpoints.end(), key) - breakpoints.begin());
        if (n > 0 && breakpoints[size_t(n - 1)] == key)
            return n - 1;
        breakpoints.insert(breakpoints.begin() + n, key);
        buckets.insert(buckets.begin() + n, n > 0 ? buckets[size_t(n - 1)] : std::vector<int>());
        return n;
    }

    // The bucket of the last breakpoint not after key; null before the first.
    const std::vector<int>* bucketAt(Key key) const
    {
        const int n = int(std::upper_bound(breakpoints.begin(), breakpoints.end(), key) - breakpoints.begin());
        return n > 0 ? &buckets[size_t(n - 1)] : nullptr;
    }

    std::vector<Key> breakpoints;
    std::vector<std::vector<int>> buckets;
};

// Steps through the breakpoints of several indices together, in ascending
// order, each distinct breakpoint once (over samples or rhythm positions).
template <typename Key = double>
class IntervalIndexWalk
{
public:
    // Starts at the first breakpoint of any index; without any breakpoint the
    // walk is finished at once with current 0.
    explicit IntervalIndexWalk(const std::vector<const IntervalIndex<Key>*>& indices)
        : indices(indices)
        , positions(indices.size(), -1)
    {
        advance();
        if (finished)
            current = Key(0);
    }

    // Moves to the next breakpoint of any index; nothing once finished.
    void advance()
    {
        if (finished)
            return;
        bool found = false;
        Key next = Key(0);
        for (size_t i = 0; i < indices.size(); ++i) {
            const std::vector<Key>& points = indices[i]->breakpoints;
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
            const std::vector<Key>& points = indices[i]->breakpoints;
            const size_t following = size_t(positions[i] + 1);
            if (following < points.size() && points[following] <= current)
                ++positions[i];
        }
    }

    // The bucket of index i at the current breakpoint; null before its first.
    const std::vector<int>* bucket(size_t i) const
    {
        return positions[i] >= 0 ? &indices[i]->buckets[size_t(positions[i])] : nullptr;
    }

    std::vector<const IntervalIndex<Key>*> indices;
    Key current = std::numeric_limits<Key>::lowest();
    // Per index the bucket of the last breakpoint not after current; -1 before
    // the first.
    std::vector<int> positions;
    bool finished = false;
};
