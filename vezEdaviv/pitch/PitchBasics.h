#pragma once

// Pitch classes of MIDI pitches, shared by the analysis and the toolkit.

// p modulo 12 in 0 .. 11 (-1 gives 11).
int pitchClass(int p);
// True for the pitch classes 1, 3, 6, 8, 10.
bool isBlackKey(int p);
