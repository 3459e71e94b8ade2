#pragma once

#include <vector>

// Piecewise linear interpolation through points with strictly increasing x,
// extrapolated with the first and the last segment. Remembers the segment of
// the last look-up, so runs of nearby arguments need no search. A plain value
// class; getValue changes only that cache, so one object must not be read
// from several threads at once.
class CInterLinExt
{
public:
    CInterLinExt() = default;

    // Stores the points; vectors of different sizes, empty vectors or x
    // values that do not increase strictly are fatal.
    void init(const std::vector<double>& x, const std::vector<double>& y);

    // The interpolated value at x; y[0] for a single point. Fatal before init.
    double getValue(double x);

    int segmentCount() const { return m_n; }
    const std::vector<double>& xValues() const { return m_x; }
    const std::vector<double>& yValues() const { return m_y; }

private:
    int m_n = 0;
    std::vector<double> m_x;
    std::vector<double> m_dx;
    std::vector<double> m_y;
    int m_cachedSegment = -1;
};
