#pragma once

// Rounds halves away from zero: 2.5 -> 3, -2.5 -> -3. Shared by the program's
// tools and the toolkit.
inline int roundToInt(double x)
{
    return x > 0 ? int(x + 0.5) : int(x - 0.5);
}
