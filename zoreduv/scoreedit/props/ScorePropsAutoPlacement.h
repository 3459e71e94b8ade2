#pragma once

#include "scoreedit/props/ScorePropsAPBreathmark.h"
#include "scoreedit/props/ScorePropsAPGeneral.h"
#include "zoreduv_global.h"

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
