/*
 * Finds the interpolation segment for x, trying the caller's last segment before bisecting.
 */
#include "analysis/InterpolationSegment.h"

#include <cstddef>

int interpolationSegment(const std::vector<double>& xs, int segments, double x, int cachedSegment)
{
    const int s = cachedSegment;
    if (s >= 0 && xs[std::size_t(s)] <= x && x <= xs[std::size_t(s + 1)])
        return s;
    if (x <= xs[0])
        return 0;
    if (x >= xs[std::size_t(segments)])
        return segments - 1;
    int lo = 0;
    int hi = segments;
    // Keeps xs[lo] < x <= xs[hi], so here an x on an inner point gets the left segment.
    while (hi - lo != 1) {
        const int mid = (lo + hi) / 2;
        if (x > xs[std::size_t(mid)])
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}
