#pragma once

// Trapezoid weights: a weight that rises from 0 at a to 1 at b,
// stays 1 up to c and falls to 0 at d (a <= b <= c <= d). A ramp of zero
// width (a = b or c = d) is a step that includes its end point.
class CTrapezoid
{
public:
    CTrapezoid() = default;
    CTrapezoid(double riseStart, double riseEnd, double fallStart, double fallEnd)
        : a(riseStart), b(riseEnd), c(fallStart), d(fallEnd)
    {
    }

    // Piecewise linear weight of x.
    double weight(double x) const;
    // As weight, but each ramp is made of two parabolas meeting at its middle.
    double smoothWeight(double x) const;

    double a = 0.0; // rise start
    double b = 0.0; // rise end
    double c = 0.0; // fall start
    double d = 0.0; // fall end
};
