#pragma once

#include "zoreduv_global.h"

// A summary of the objects a selection covers, filled by TSelection::GetQualification.
// Tri-state fields are -1 when nothing was seen, 0 or 1 when every value seen
// agrees, and 2 when they differ.
class ZOREDUV_EXPORT TSelQualification
{
public:
    // Feeds one value into a tri-state field.
    static void Feed(int& triState, bool value)
    {
        const int v = value ? 1 : 0;
        triState = triState == -1 ? v : (triState == v ? v : 2);
    }

    // Fields, in this order.
    int justified = -1;              // tri-state over the systems the selection spans
    bool hasObjects = false;
    bool hasChordsOrHead = false;
    bool hasChords = false;
    int nChords = 0;
    bool cursorOnDurational = false;
    bool hasDurationals = false;
    int nHarmonies = 0;
    bool hasDrawObjs = false;
    bool wholeStaves = false;        // the selected voices make up complete staves
    int beamMode = -2;               // -1 when they differ, -2 when none was seen
    int staccato = -1;
    int tenuto = -1;
    int accidentalMode1 = -1;
    int accidentalMode2 = -1;
    int silentHeads = -1;
    int invisible = -1;
    int small = -1;
    int noDuration = -1;
    int triplet = -1;
};
