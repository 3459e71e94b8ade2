#pragma once

#include <vector>

// The segment [xs[s], xs[s + 1]] of an ascending support of segments + 1
// points that holds x: the cached segment when it still fits, otherwise a
// binary search. Points left of the support give segment 0 and points right of
// it the last segment, so the interpolators extrapolate from the end segments.
int interpolationSegment(const std::vector<double>& xs, int segments, double x, int cachedSegment);
