#pragma once

// Maps a logarithmic range x0 .. x1 (both > 0) onto a linear range y0 .. y1
// and back. A plain value class.
class CLogLinMap
{
public:
    CLogLinMap(double x0, double x1, double y0, double y1);

    // y0 + (y1 - y0) * log(x / x0) / log(x1 / x0).
    double toLinear(double x) const;
    // x0 * (x1 / x0)^t with t = (y - y0) / (y1 - y0); fatal when y0 >= y1.
    double fromLinear(double y) const;
    // y limited to [y0, y1].
    double clampLinear(double y) const;

    double x0() const { return m_x0; }
    double x1() const { return m_x1; }
    double y0() const { return m_y0; }
    double y1() const { return m_y1; }

private:
    double m_x0;
    double m_x1;
    double m_y0;
    double m_y1;
};
