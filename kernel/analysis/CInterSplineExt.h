#pragma once

#include <vector>

// Natural cubic spline through points with strictly increasing x (second
// derivative 0 at both ends); outside the points the end segments' cubics
// are continued. Remembers the segment of the last look-up. A plain value
// class; getValue changes only that cache, so one object must not be read
// from several threads at once.
class CInterSplineExt
{
public:
    CInterSplineExt() = default;

    // Stores the points and solves the spline; vectors of different sizes,
    // empty vectors or x values that do not increase strictly are fatal.
    void init(const std::vector<double>& x, const std::vector<double>& y);

    // The spline's value at x; y[0] for a single point. Fatal before init.
    double getValue(double x);

    int segmentCount() const { return m_n; }
    const std::vector<double>& xValues() const { return m_x; }
    const std::vector<double>& yValues() const { return m_y; }
    // The n + 1 second derivatives at the points.
    const std::vector<double>& secondDerivatives() const { return m_m; }

private:
    int m_n = 0;
    std::vector<double> m_x;
    std::vector<double> m_dx;
    std::vector<double> m_y;
    std::vector<double> m_m;
    int m_cachedSegment = -1;
};
