#pragma once

#include "zoreduv_global.h"
#include "core/ScorePropsAPBreathmark.h"
#include "core/ScorePropsAPGeneral.h"

// A score's automatic-placement settings (the score XML element "autoPlacement").
class ZOREDUV_EXPORT ScorePropsAutoPlacement
{
public:
    ScorePropsAPGeneral general;
    ScorePropsAPBreathmark breathmark;

    // A new document starts at the current version with the default breath-mark settings.
    void setNewDoc()
    {
        general.version = ScorePropsAPGeneral::_CURR_VERSION;
        breathmark = ScorePropsAPBreathmark();
    }

    bool operator==(const ScorePropsAutoPlacement &other) const
    {
        return general == other.general && breathmark == other.breathmark;
    }
    bool operator!=(const ScorePropsAutoPlacement &other) const { return !(*this == other); }
};
