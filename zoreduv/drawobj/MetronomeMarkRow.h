#pragma once

#include "zoreduv_global.h"

class Score;
class CSimpleTextObj;

// A tempo word and the metronome mark given with it ("Allegro" and a note
// "= 120") hang on the same note and start at the same place; printed they
// stand side by side on one row.

// Whether a text is a metronome mark: a music-font text with an equals sign.
ZOREDUV_EXPORT bool isMetronomeMarkText(const CSimpleTextObj& text);

// Every metronome mark whose box meets the box of a plain text of the same
// note is moved to the right of that text, one stave space after it. Returns
// the number of marks moved.
ZOREDUV_EXPORT int placeMetronomeMarksBesideWords(Score* score);
