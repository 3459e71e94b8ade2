#pragma once

// Rounds halves away from zero: 2.5 -> 3, -2.5 -> -3. Shared by the program's
// tools and the toolkit.
inline int roundToInt(double x)
{
    return x > 0 ? int(x + 0.5) : int(x - 0.5);
}

// Rounds halves upward, also below zero: 2.5 -> 3, -2.5 -> -2, -2.6 -> -3.
// Page sizes and other stored lengths of the score library are rounded so.
inline int roundHalfUp(double x)
{
    if (x >= 0)
        return int(x + 0.5);
    const int below = int(x - 1);
    return below + int(x - below + 0.5);
}
