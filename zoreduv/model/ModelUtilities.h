#pragma once

#include "zoreduv_global.h"

#include <QColor>

class Clef;
class Key;

// A head position relative to the key's tonic, kept on the 70 diatonic steps
// the model can hold: turned into an absolute step (plus the tonic and the
// clef's base), clamped to 0 to 69, turned back and clamped to -64 to 64.
ZOREDUV_EXPORT int clampRelativeStep(int step, const Clef& clef, const Key& key);

// The colour of a packed 0x00BBGGRR value (red in the low byte) with the given alpha.
ZOREDUV_EXPORT QColor colorFromBGR(int packed, int alpha);
