#pragma once

#include "zoreduv_global.h"

// General part of a score's automatic-placement settings.
class ZOREDUV_EXPORT ScorePropsAPGeneral
{
public:
    static constexpr int _CURR_VERSION = 2;

    int version = 1;   // 1: documents from before automatic placement

    bool operator==(const ScorePropsAPGeneral &other) const { return version == other.version; }
    bool operator!=(const ScorePropsAPGeneral &other) const { return !(*this == other); }
};
