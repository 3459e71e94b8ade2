#pragma once

#include "tools/CUniScale.h"

// Either a linear map (mode 0, the embedded CUniScale) or a logarithmic one
// between the linear range [a0, a1] and the positive range [b0, b1]
// (frequency axes).
class CLogScale
{
public:
    CLogScale() = default;

    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }

    // Logarithmic: a >= b or c <= 0 or c >= d is a fatal error. Linear: the
    // embedded map's init.
    void init(double a, double b, double c, double d);

    double getY(double x, bool clamp = false) const;
    double getX(double y, bool clamp = false) const;

    const CUniScale& linear() const { return m_lin; }

private:
    int m_mode = 0;
    CUniScale m_lin;
    double m_a0 = 0.0;
    double m_a1 = 1.0;
    double m_b0 = 0.1;
    double m_b1 = 10.0;
};
