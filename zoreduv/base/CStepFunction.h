#pragma once

#include "zoreduv_global.h"

#include <vector>

// A piecewise-constant function on the half-open domain [x(0), x(count)):
// interval i is [x(i), x(i+1)) with value(i). Used to build the outline of a
// group of scene items.
class ZOREDUV_EXPORT CStepFunction
{
public:
    CStepFunction();

    void reset(double x0, double x1, double value);

    int count() const { return static_cast<int>(m_values.size()); }
    double x(int i) const { return m_x[static_cast<size_t>(i)]; }
    double& value(int i) { return m_values[static_cast<size_t>(i)]; }
    double value(int i) const { return m_values[static_cast<size_t>(i)]; }

    // Makes x a breakpoint and returns its index; an interval added before or
    // beyond the domain gets the given value.
    int split(double x, double value);
    // On [a, b) every value becomes max(value, c) / min(value, c).
    void maxWith(double a, double b, double c);
    void minWith(double a, double b, double c);
    // Merges neighbouring intervals with equal values.
    void simplify();

private:
    template <typename Op> void apply(double a, double b, Op op);

    std::vector<double> m_x;
    std::vector<double> m_values;
};
