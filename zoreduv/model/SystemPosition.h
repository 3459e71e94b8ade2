#pragma once

#include "base/TTime.h"

// One horizontal column of a system: its time, the same-time order code of its objects and its x.
struct SystemPosition
{
    TTime time;
    int order = 0;
    int x = 0;
};
