/*
 * Tests the regions from left to right, so a ramp formula runs only strictly inside its ramp,
 * where the width is above zero and the division is defined.
 */
#include "tools/CTrapezoid.h"

double CTrapezoid::weight(double x) const
{
    if (x < a)
        return 0.0;
    if (x == a)
        return a == b ? 1.0 : 0.0;
    if (x < b)
        return (x - a) / (b - a);
    if (x <= c)
        return 1.0;
    if (x < d)
        return 1.0 - (x - c) / (d - c);
    if (x == d)
        return c == d ? 1.0 : 0.0;
    return 0.0;
}

double CTrapezoid::smoothWeight(double x) const
{
    if (x < a)
        return 0.0;
    if (x == a)
        return a == b ? 1.0 : 0.0;
    if (x < b) {
        const double t = (x - a) / (b - a);
        // For a = 0 and b = 4, x = 1 gives 0.125 and x = 3 gives 0.875; both halves give 0.5 at x
        // = 2.
        if (x <= (a + b) / 2)
            return 2.0 * t * t;
        const double u = 1.0 - t;
        return 1.0 - 2.0 * u * u;
    }
    if (x <= c)
        return 1.0;
    if (x < d) {
        const double t = (x - c) / (d - c);
        if (x <= (c + d) / 2)
            return 1.0 - 2.0 * t * t;
        const double u = 1.0 - t;
        return 2.0 * u * u;
    }
    if (x == d)
        return c == d ? 1.0 : 0.0;
    return 0.0;
}
