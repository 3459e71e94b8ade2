/*
 * Derives tonics from key codes and moves keys by semitones or by a spelled interval. One code
 * more is one fifth up, hence the factors 7 (semitones) and 4 (steps). Both Transpose overloads
 * replace m_code and pass the old and new tonic pitch class to octaveCorrection for their result.
 * They differ in choosing between enharmonic keys: one follows its preference arguments, the other
 * the letter the interval lands on.
 */
#include "base/Key.h"

#include "base/Interval.h"

#include <cstdlib>

namespace {

// Indexed by step from the tonic: how many accidentals a signature needs before that step is
// altered. One sharp alters step 6, one flat step 3.
const int kSharpRank[7] = { 6, 4, 2, 7, 5, 3, 1 };
const int kFlatRank[7] = { 2, 4, 6, 1, 3, 5, 7 };

// Pitch class of the major tonic by code 0-14, and the code of a tonic pitch
// class (C, Db, D, Eb, E, F, Gb, G, Ab, A, Bb, Cb).
const int kTonicPc[15] = { 11, 6, 1, 8, 3, 10, 5, 0, 7, 2, 9, 4, 11, 6, 1 };
const int kCodeOfPc[12] = { 7, 2, 9, 4, 11, 6, 1, 8, 3, 10, 5, 0 };

// Intervals of the transposition dialog as (step, modification).
const int kRadioIntervals[26][2] = {
    { 0, 2 }, { 0, 4 }, { 1, 0 }, { 1, 1 }, { 1, 3 }, { 1, 4 }, { 2, 0 }, { 2, 1 }, { 2, 3 },
    { 2, 4 }, { 3, 0 }, { 3, 2 }, { 3, 4 }, { 4, 0 }, { 4, 2 }, { 4, 4 }, { 5, 0 }, { 5, 1 },
    { 5, 3 }, { 5, 4 }, { 6, 0 }, { 6, 1 }, { 6, 3 }, { 6, 4 }, { 7, 0 }, { 7, 2 },
};
const int kRadioIndex[13] = { 0, 3, 4, 7, 8, 11, 12, 14, 17, 18, 21, 22, 25 };

int keyFloorMod(int a, int b)
{
    const int m = a % b;
    return m < 0 ? m + b : m;
}

int octaveCorrection(int semitones, int oldPc, int newPc)
{
    // Moving up to a pitch class that is not higher means C was crossed: A (9) up 5 to D (2)
    // returns 7. A full octave, with equal classes, counts too.
    if (semitones > 0 && newPc <= oldPc)
        return 7;
    if (semitones < 0 && newPc >= oldPc)
        return -7;
    return 0;
}

} // namespace

int Key::ChromaticPitch() const
{
    return keyFloorMod(7 * m_code + 11, 12);
}

int Key::DiatonicPitch() const
{
    if (m_code == 0)
        return 7;
    return keyFloorMod(4 * m_code, 7);
}

int Key::Alteration(int step) const
{
    const int i = keyFloorMod(step, 7);
    if (m_code > NEUTRAL)
        return (m_code - NEUTRAL >= kSharpRank[i]) ? 1 : 0;
    return (NEUTRAL - m_code >= kFlatRank[i]) ? -1 : 0;
}

int Key::ChromaticInterval(const Key& other, bool forward) const
{
    const int d = forward ? other.m_code - m_code : m_code - other.m_code;
    return keyFloorMod(d * 7, 12);
}

int Key::Transpose(int semitones, bool preferSharps, PREFERENCE preference)
{
    // The unchanged code has no tonic to move.
    if (m_code > 14)
        return 0;
    // A move by 0 can still respell a key outside the kept range: code 13 becomes 1 when sharps
    // are not preferred.
    if (semitones == 0) {
        if (preference == PREFER_KEEP)
            return 0;
        if (preference == PREFER_SIMPLE && m_code >= 3 && m_code <= 11)
            return 0;
        if (preference == PREFER_WIDE && m_code >= 2 && m_code <= 12)
            return 0;
    }
    const int oldPc = kTonicPc[m_code];
    int code = kCodeOfPc[keyFloorMod(semitones + oldPc, 12)];
    if (preferSharps) {
        // Adding 12 codes keeps the tonic's pitch class but swaps flats for sharps, as from 1 (six
        // flats) to 13 (six sharps).
        if (preference == PREFER_SIMPLE && code <= 2)
            code += 12;
        else if (preference == PREFER_WIDE && code <= 1)
            code += 12;
    }
    m_code = static_cast<unsigned char>(code);
    return octaveCorrection(semitones, oldPc, kTonicPc[code]);
}

int Key::Transpose(const Interval& interval)
{
    if (m_code > 14)
        return 0;
    const int s = interval.Chromatic();
    const int pc = (s + ChromaticPitch() + 120) % 12;
    if (pc < 0)
        return 0;
    const int t = interval.Up() ? interval.Step() : -interval.Step();
    // The letter settles pitch classes 1, 6 and 11, which have two codes each. From C, an
    // augmented fourth reaches letter 3 and code 13, a diminished fifth letter 4 and code 1.
    const int letter = keyFloorMod(t + DiatonicPitch() + 70, 7);
    int code = 7;
    switch (pc) {
    case 0: code = 7; break;
    case 1: code = letter == 0 ? 14 : 2; break;
    case 2: code = 9; break;
    case 3: code = 4; break;
    case 4: code = 11; break;
    case 5: code = 6; break;
    case 6: code = letter == 3 ? 13 : 1; break;
    case 7: code = 8; break;
    case 8: code = 3; break;
    case 9: code = 10; break;
    case 10: code = 5; break;
    case 11: code = letter == 6 ? 12 : 0; break;
    }
    // Must be read before m_code is overwritten.
    const int oldPc = kTonicPc[m_code];
    m_code = static_cast<unsigned char>(code);
    return octaveCorrection(s, oldPc, kTonicPc[code]);
}

int Key::LeftWidth() const
{
    return 16;
}

int Key::RightWidth() const
{
    return (std::abs(m_code - NEUTRAL) + 1) * 32;
}

void Key::RadiosFromChromatic(int semitones, int* listIndex, int* modification, int* step)
{
    if (semitones < 0 || semitones > 12)
        return;
    // Picks one spelling per size: 6 semitones give index 12, the augmented fourth.
    const int index = kRadioIndex[semitones];
    if (listIndex)
        *listIndex = index;
    if (modification)
        *modification = kRadioIntervals[index][1];
    if (step)
        *step = kRadioIntervals[index][0];
}

bool operator==(const Key& a, const Key& b)
{
    if (a.Code() != b.Code())
        return false;
    // Two unchanged keys are equal whatever their modes.
    return a.Code() == Key::UNCHANGED || a.Mode() == b.Mode();
}

bool operator!=(const Key& a, const Key& b)
{
    return !(a == b);
}
