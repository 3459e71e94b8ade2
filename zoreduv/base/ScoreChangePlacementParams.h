#pragma once

#include "zoreduv_global.h"

// Parameters of changing the placement of all drawing objects and lyrics of a score.
class ZOREDUV_EXPORT ScoreChangePlacementParams
{
public:
    bool changeObjects = true;
    int objPlacement = 0;           // 0 automatic, 1 semi-automatic, 2 manual
    bool adjustHint = true;         // objects leaving manual placement get a hint from their position
    bool keepNoAdjustSlurs = true;  // manually placed "noAdjust" slurs stay manual
    bool changeLyrics = true;
    int lyricsPlacement = 0;        // 0 automatic, 1 manual
    bool resetLyricsSide = true;    // lyrics turned automatic get their side derived again

    bool isObjAuto() const { return changeObjects && objPlacement != 2; }
    bool isLyricsAuto() const { return changeLyrics && lyricsPlacement != 1; }
    bool isAnyAuto() const { return isObjAuto() || isLyricsAuto(); }
};
