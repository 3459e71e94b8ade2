#pragma once

#include "zoreduv_global.h"

#include "base/DiatonicNote.h"

// A musical interval: step 0 (prime) ... 7 (octave), modification
// (0 diminished, 1 minor, 2 perfect, 3 major, 4 augmented), direction and
// whole octaves added to the step.
class ZOREDUV_EXPORT Interval
{
public:
    enum MODIFICATION { DIMINISHED = 0, MINOR = 1, PERFECT = 2, MAJOR = 3, AUGMENTED = 4 };

    Interval() : m_step(0), m_modification(PERFECT), m_up(true), m_octaves(0) {}
    Interval(int step, int modification, bool up);
    // The interval from C to the note the given number of fifths away.
    explicit Interval(int fifths);
    Interval(const DiatonicNote& from, const DiatonicNote& to);

    int Step() const { return m_step; }
    int Modification() const { return m_modification; }
    bool Up() const { return m_up; }
    int Octaves() const { return m_octaves; }

    // Signed size in semitones.
    int Chromatic() const;
    void Normalize();
    void MakeComplement();
    // The note this interval leads to from note; forward false goes against
    // the interval's direction.
    DiatonicNote Transpose(const DiatonicNote& note, bool forward) const;

    // Semitones of (step 0-7, modification 0-4) before octaves and direction.
    static int Semitones(int step, int modification);

    bool operator==(const Interval& o) const
    {
        return m_step == o.m_step && m_modification == o.m_modification && m_up == o.m_up && m_octaves == o.m_octaves;
    }
    bool operator!=(const Interval& o) const { return !(*this == o); }

private:
    int m_step;
    int m_modification;
    bool m_up;
    int m_octaves;
};
