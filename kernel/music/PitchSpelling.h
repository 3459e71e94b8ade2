#pragma once

#include <array>
#include <vector>

class ChordGroup;
class CMusicKey;
struct ChordNote;

// Diatonic steps number note letters so that 60 is the C of MIDI pitch 60
// (61 the D above it, 67 the next C); steps 25 to 94 are in use.

// For each of the five black keys counted from the key's tonic: spell it
// with a sharp (raised degree) instead of a flat (lowered degree).
struct SpellingPrefs {
    // C sharp, E flat, F sharp, G sharp, B flat (in C major).
    SpellingPrefs() = default;
    // All five the same.
    explicit SpellingPrefs(bool allSharp)
        : cSharp(allSharp), dSharp(allSharp), fSharp(allSharp), gSharp(allSharp), aSharp(allSharp)
    {
    }

    bool cSharp = true;
    bool dSharp = false;
    bool fSharp = true;
    bool gSharp = true;
    bool aSharp = false;
};

// The letter 0 (C) .. 6 (B) of a step.
int stepLetter(int step);
// A step folded into 25 .. 94 (same letter, lowest or highest octave).
int foldStep(int step);
// The MIDI pitch of a step without alteration.
int naturalPitchOfStep(int step);
// The letter steps and alterations of the twelve pitch classes above a tonic
// under the preferences.
void spellingTables(const SpellingPrefs& prefs, std::array<int, 12>& steps, std::array<int, 12>& alters);
// Spells pitch in the key with the key's alterations (CMusicKey::alterations)
// and spelling tables; rawStep, when given, receives the step before folding.
void spellPitch(ChordNote& note, const CMusicKey& key, const std::array<int, 7>& keyAlters,
                const std::array<int, 12>& steps, const std::array<int, 12>& alters, int pitch, int* rawStep);
// The key moved by n semitones (as CMusicKey::transpose with preference p)
// and, when groups are given, their notes moved with it (double accidentals
// kept, duplicate steps removed).
void transposeKeyAndChords(const CMusicKey& key, int n, CMusicKey& outKey, std::vector<ChordGroup>* groups, int p);
