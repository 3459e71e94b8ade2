#include "base/Interval.h"

namespace {

// Semitones by step and modification. Combinations that are no interval
// (a minor or major prime, fourth, fifth or octave; a perfect second, third,
// sixth or seventh) take the size of their nearest neighbour.
const int kSemitones[8][5] = {
    { -1, -1, 0, 1, 1 },   // prime
    { 0, 1, 2, 2, 3 },     // second
    { 2, 3, 4, 4, 5 },     // third
    { 4, 4, 5, 6, 6 },     // fourth
    { 6, 6, 7, 8, 8 },     // fifth
    { 7, 8, 9, 9, 10 },    // sixth
    { 9, 10, 11, 11, 12 }, // seventh
    { 11, 11, 12, 13, 13 },// octave
};

// Diminished and augmented sizes of steps 0-7.
const int kLowest[8] = { -1, 0, 2, 4, 6, 7, 9, 11 };
const int kHighest[8] = { 1, 3, 5, 6, 8, 10, 12, 13 };

bool isPerfectStep(int step)
{
    return step == 0 || step == 3 || step == 4 || step == 7;
}

} // namespace

int Interval::Semitones(int step, int modification)
{
    if (step < 0)
        step = 0;
    else if (step > 7)
        step = 7;
    if (modification < 0)
        modification = 0;
    else if (modification > 4)
        modification = 4;
    return kSemitones[step][modification];
}

Interval::Interval(int step, int modification, bool up)
    : m_step(step), m_modification(modification), m_up(up), m_octaves(0)
{
    Normalize();
}

Interval::Interval(int fifths)
{
    const DiatonicNote c;
    DiatonicNote target;
    target.AddFifths(fifths);
    *this = Interval(c, target);
    m_up = fifths >= 0;
    m_octaves = 0;
}

Interval::Interval(const DiatonicNote& from, const DiatonicNote& to)
{
    m_up = from.Step() <= to.Step();
    const DiatonicNote& lower = m_up ? from : to;
    const DiatonicNote& higher = m_up ? to : from;

    const int distance = higher.Step() - lower.Step();
    m_octaves = distance / 7;
    int step = distance % 7;
    // Semitones left over above the whole octaves. Kept exact (not reduced
    // modulo 12) so that the size always matches step and octaves; for plain
    // intervals it equals the size within the octave.
    int e = higher.Chromatic() - lower.Chromatic() - 12 * m_octaves;

    // Find the step whose size range holds e. Every wrap re-expresses the same
    // interval with one octave more or less, so e moves by 12 with it; a prime
    // is never negative, which ends at a seventh one octave lower.
    while ((step == 0 && e < 0) || e < kLowest[step]) {
        --step;
        if (step < 0) {
            step = 6;
            --m_octaves;
            e += 12;
        }
    }
    while (kHighest[step] < e) {
        if (step == 7) {
            step = 0;
            ++m_octaves;
            e -= 12;
        } else {
            ++step;
        }
    }

    m_step = step;
    if (e <= kLowest[step])
        m_modification = DIMINISHED;
    else if (e >= kHighest[step])
        m_modification = AUGMENTED;
    else if (isPerfectStep(step))
        m_modification = PERFECT;
    else
        m_modification = (e == kLowest[step] + 1) ? MINOR : MAJOR;
    Normalize();
}

int Interval::Chromatic() const
{
    const int s = Semitones(m_step, m_modification) + 12 * m_octaves;
    return m_up ? s : -s;
}

void Interval::Normalize()
{
    while (m_step < 0) {
        m_step += 7;
        --m_octaves;
    }
    while (m_step > 7) {
        m_step -= 7;
        ++m_octaves;
    }
    if (m_step == 7 && (m_modification == MAJOR || m_modification == AUGMENTED)) {
        m_step = 0;
        ++m_octaves;
    } else if (m_step == 0 && (m_modification == DIMINISHED || m_modification == MINOR)) {
        m_step = 7;
        --m_octaves;
    }
}

void Interval::MakeComplement()
{
    m_step = 7 - m_step;
    m_modification = 4 - m_modification;
}

DiatonicNote Interval::Transpose(const DiatonicNote& note, bool forward) const
{
    const int direction = (m_up == forward) ? 1 : -1;
    const int s = direction * (Semitones(m_step, m_modification) + 12 * m_octaves);
    const int target = note.Chromatic() + s;
    int step = note.Step() + direction * (m_step + 7 * m_octaves);
    int alteration = target - DiatonicNote(step, 0).Chromatic();
    while (alteration > 2) {
        ++step;
        alteration = target - DiatonicNote(step, 0).Chromatic();
    }
    while (alteration < -2) {
        --step;
        alteration = target - DiatonicNote(step, 0).Chromatic();
    }
    return DiatonicNote(step, alteration);
}
