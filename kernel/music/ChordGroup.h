#pragma once

#include <cstdint>
#include <vector>

#include "music/CFraction.h"
#include "music/CMusicKey.h"
#include "music/CMusicTime.h"

class ScoreChord;
struct SpellingPrefs;
struct ToneNotation;

// One written note of a chord: diatonic step (60 = the C of MIDI pitch 60),
// alteration in semitones, and the index of the recognised tone it stands for.
struct ChordNote {
    ChordNote() = default;
    ChordNote(int step, int alter) : step(std::int16_t(step)), alter(std::int16_t(alter)) {}

    bool operator==(const ChordNote& o) const { return step == o.step && alter == o.alter && toneIndex == o.toneIndex; }

    // The MIDI pitch.
    int pitch() const;
    // Alteration into -1 .. 1 (moving the letter) and step into 25 .. 94.
    void normalize();
    // Moves the letter down while the alteration is below lo and up while it
    // is above hi, keeping the pitch; the step is not folded.
    void shiftAlterInto(int lo, int hi);

    std::int16_t step = 60;
    std::int16_t alter = 0;
    std::int32_t toneIndex = 0;
};

// One chord or rest with one written note value. Copyable.
class ChordGroup
{
public:
    enum Flag {
        Dotted = 0x01,
        Triplet = 0x02,
        TieToNext = 0x04,
        TieFromPrevious = 0x08,
        BracketBegins = 0x10,
        BracketEnds = 0x20,
        ExactDuration = 0x40,
    };

    // With exact and flag ExactDuration: exactDuration; else 1/value, times
    // 3/2 when dotted, times 2/3 when triplet.
    CFraction duration(bool exact) const;
    // Chooses value, dot and triplet for d; returns true (and keeps d in
    // exactDuration with flag ExactDuration) when the choice is inexact.
    bool setDuration(CFraction d);
    // The first note standing for the tone, -1 when none.
    int noteIndexOfTone(int toneIndex) const;
    // Keeps only the last note of each step, in order.
    void removeDuplicateSteps();
    // Orders the notes by MIDI pitch.
    void sortByPitch(bool descending);
    // Fills a chord of the score library.
    void toScoreChord(ScoreChord& chord) const;

    bool isRest() const { return notes.empty(); }

    // Note value as a denominator: 1 whole, 2 half, 4 quarter ... 32.
    std::int16_t value = 4;
    CFraction exactDuration = CFraction(0, 1);
    std::int32_t flags = 0;
    std::vector<ChordNote> notes;
};

// Builds the chord groups of one voice from quantised tones ordered by begin:
// tones with equal begins become one spelled chord whose duration is split
// into tied note values; gaps become rests, and the last bar is filled. Fatal:
// vectors of different lengths, an upbeat outside [0, bar length).
void createChords(const std::vector<CFraction>& begins, const std::vector<CFraction>& ends,
                  const std::vector<int>& pitches, const std::vector<ToneNotation>* perTone,
                  const std::vector<int>* toneIndices, const CMusicTime& time, CFraction upbeat,
                  const CMusicKey& key, const SpellingPrefs& prefs, bool grouping, std::vector<ChordGroup>& out);
// Appends tied groups with the template's notes filling begin .. end, each
// inside its beat group. Stops at 1/32: a remainder that fits no note value
// becomes one group with flag ExactDuration.
void splitChordDuration(const CMusicTime& time, CFraction upbeat, CFraction begin, CFraction end,
                        const ChordGroup& tmpl, bool grouping, std::vector<ChordGroup>& out);
// Appends rests filling begin .. end (same rule and limit as above).
void fillRests(const CMusicTime& time, CFraction upbeat, CFraction begin, CFraction end,
               std::vector<ChordGroup>& out);
