#pragma once

#include "pitch/PitchBasics.h"

#include <QString>

#include <vector>

// Conversions between MIDI pitches (60 = middle C, 69 = A4), frequencies,
// semitone distances and note names. German note names use H for the note
// English calls B, and B (or Hb) for B flat. Reentrant free functions.

// 12 * log2(r).
double semitonesFromRatio(double r);
// 2^(s / 12).
double semitonesToRatio(double s);
// 12 * log2(f / refFrq) + 69: the fractional MIDI pitch of frequency f when
// pitch 69 sounds at refFrq.
double frqToPitch(double refFrq, double f);
// refFrq * 2^((p - 69) / 12).
double pitchToFrq(double refFrq, double p);

// pitchClass and isBlackKey come from pitch/PitchBasics.h.
// p moved by whole octaves into [low, high]: first raised by the fewest
// octaves that reach low, then lowered by the fewest that reach high.
int wrapPitchToRange(int p, int low, int high);
// Turns a list of pitches into an ascending voicing of their pitch classes:
// the first starts at the lowest pitch >= low with its class, each following
// class is placed at or above its predecessor (an octave higher whenever the
// class falls; equal classes give equal pitches).
void stackPitchClasses(int low, std::vector<int>& pitches);

// Letter of diatonic step 0 .. 6 ("CDEFGAB" english, else "CDEFGAH")
// followed by |alteration| sharp (alteration > 0) or flat (< 0) signs, as
// music signs or as "#" / "b". A step outside 0 .. 6 is fatal.
QString noteName(bool english, int step, int alteration, bool musicSigns);
// The pitch class 0 .. 11 of a note name in English or German spelling, with
// "#"/"b" or the music signs, in any letter case; -1 when it is none. A lone
// B counts as the English B (11).
int pitchClassFromName(const QString& name);

// A standard pitch as its distance from 440 Hz, e.g. "440 Hz + 0.08
// Halbtöne" (translated); unit empty gives the translated "Halbtöne".
QString Wave_formatStdPitchFrq(double frq, const QString& unit);

// x * 0.5.
double halfOf(double x);
