#pragma once

#include "zoreduv_global.h"

// A fixed barline to insert: the explicit barline's kind (0 single, 1 double,
// 2 end, 3 repeat end, 4 repeat begin, 5 repeat end and begin, 6 dashed) and
// its range (0 the default extent, 1 inside the stave, 2 through the bracket
// group).
class ZOREDUV_EXPORT ScorePropsFixedBarline
{
public:
    int barType = 0;
    int barMode = 0;
};
