#pragma once

#include "zoreduv_global.h"

#include <climits>

// Parameters of the document's insert-full-rest command (multi-bar rests).
class ZOREDUV_EXPORT ScorePropsChordsFullRests
{
public:
    static constexpr int _MIN_BARS = 1;
    static constexpr int _MAX_BARS = 100;
    static constexpr int _NO_BARS = INT_MIN;   // no common value
    static constexpr int _MIN_WIDTH = 1;
    static constexpr int _MAX_WIDTH = 1000;
    static constexpr int _DEF_WIDTH = 6;

    int nCount = 0;             // number of multi-bar rests, filled by the chord getter
    int nBars = 2;              // bars per rest
    int barStyle = 0;           // 0 church style, any other value a wide bar
    int numberPos = 1;          // bar number: 0 below, 1 above, 2 default position
    int width = _DEF_WIDTH;     // width of the wide bar
};
