#pragma once

#include "zoreduv_global.h"

#include <climits>

class DrawObjProps;

// Wavy lines and trills.
class ZOREDUV_EXPORT DrawObjPropsWavy
{
public:
    static constexpr int INT_TRISTATE = INT_MIN;
    static constexpr int _WAVELEN_TRISTATE = INT_MIN;
    static constexpr int _MIN_WAVELEN = 8;
    static constexpr int _MAX_WAVELEN = 240;

    DrawObjProps *parent = nullptr;   // the record that holds this group (not owned)
    int trillSign = 1;                // flag: a trill draws its "tr" sign
    int waveLen = 32;
    int fullWaves = 1;                // flag

    DrawObjPropsWavy() = default;

    void setParent(DrawObjProps *p) { parent = p; }

    // Folds another wavy group in; both groups must point at their records.
    DrawObjPropsWavy &operator<<(const DrawObjPropsWavy &other);
};
