#pragma once

// A linear map between [x0, x1] and [y0, y1] in both directions (x0 != x1,
// y0 != y1; either range may run downwards).
class CUniScale
{
public:
    CUniScale() = default;

    // x0 == x1 or y0 == y1 is a fatal error.
    void init(double x0, double x1, double y0, double y1);

    // With clamp, x is first limited to its range [min, max], whichever way
    // the range runs.
    double getY(double x, bool clamp = false) const;
    double getX(double y, bool clamp = false) const;

    double x0() const { return m_x0; }
    double x1() const { return m_x1; }
    double y0() const { return m_y0; }
    double y1() const { return m_y1; }

private:
    double m_x0 = 0.0;
    double m_x1 = 1.0;
    double m_y0 = 0.0;
    double m_y1 = 1.0;
};
