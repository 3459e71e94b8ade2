#pragma once

#include "zoreduv_global.h"

// One tempo mark of a built score: where it stands and its tempo.
class ZOREDUV_EXPORT ScoreTempoRecord
{
public:
    int system = 0;         // system index
    int time = 0;           // ticks (1536 per whole note) from the start of the system
    int slot = 0;           // index in the tempo list of the system or of the chord that carries it
    double tempo = 120.0;   // beats per minute
};
