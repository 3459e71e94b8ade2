#pragma once

#include "zoreduv_global.h"

// Parameters of dividing a score into systems.
class ZOREDUV_EXPORT ScoreDivisionParams
{
public:
    static constexpr int _MIN_NBARS = 1;
    static constexpr int _MAX_NBARS = 999;

    int mode = 0;                  // 0 by width, 1 a fixed number of bars, 2 one system per section
    int nBars = 4;                 // bars per system (mode 1)
    bool mergeRests = true;        // merge whole-bar rests into multi-bar rests
    bool justify = true;           // mark the systems as justified (cleared by mode 2)
    bool keepEmptyVoices = false;  // keep voices that hold only filler rests
};
