#pragma once

#include "zoreduv_global.h"

// Visibility flags of a drawing object that hangs on a note. The seven flags
// stand, in this order, for the bits 1, 2, 16, 8, 4, 32 and 64 of the
// object's "visibilityFlags" value. Flags: 0 false, 1 true, -1 mixed.
class ZOREDUV_EXPORT DrawObjPropsVisibility
{
public:
    int stemUp = 0;         // bit 1: drawn when the owner chord's stem points up
    int stemDown = 0;       // bit 2: ... points down
    int voiceStemUp = 0;    // bit 16: drawn when the voice's stems are set up
    int voiceStemAuto = 0;  // bit 8: ... automatic
    int voiceStemDown = 0;  // bit 4: ... set down
    int multiPart = 0;      // bit 32: drawn in multi-part display
    int singlePart = 0;     // bit 64: drawn in single-part display

    DrawObjPropsVisibility() = default;

    DrawObjPropsVisibility &operator<<(const DrawObjPropsVisibility &other);
};
