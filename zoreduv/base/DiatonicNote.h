#pragma once

#include "zoreduv_global.h"

#include <string>

// A spelled note: diatonic step (7 per octave, C of octave 0 = 0, any sign)
// and alteration in semitones (-1 flat, +1 sharp, +-2 double).
class ZOREDUV_EXPORT DiatonicNote
{
public:
    DiatonicNote() : m_step(0), m_alteration(0) {}
    DiatonicNote(int step, int alteration) : m_step(step), m_alteration(alteration) {}
    // The note reached from C by the given number of fifths (negative: down).
    explicit DiatonicNote(int fifths);

    int Step() const { return m_step; }
    int Alteration() const { return m_alteration; }
    void SetStep(int step) { m_step = step; }
    void SetAlteration(int alteration) { m_alteration = alteration; }

    // Semitones from C of octave 0 (C of octave 4 is 48).
    int Chromatic() const;
    void AddFifths(int fifths);

    // Letter and octave of the unaltered note ("C4"); the alteration is not written.
    std::string ToString() const;
    // Kept for the interface; a note is never read back from its text.
    void FromString(const std::string& text);

    bool operator==(const DiatonicNote& o) const { return m_step == o.m_step && m_alteration == o.m_alteration; }
    bool operator!=(const DiatonicNote& o) const { return !(*this == o); }

private:
    int m_step;
    int m_alteration;
};
