#pragma once

#include "zoreduv_global.h"

class Interval;

// A key signature: code 0-14 = 7 + sharps or 7 - flats (7 no accidentals),
// 15 = unchanged; and a mode (0 major, anything else minor).
class ZOREDUV_EXPORT Key
{
public:
    enum MODE { MAJOR = 0, MINOR = 1 };
    // Spelling preference of Transpose: which codes are kept as they are when
    // transposing by 0 semitones, and how far the sharp side may reach.
    enum PREFERENCE { PREFER_SIMPLE = 0, PREFER_WIDE = 1, PREFER_KEEP = 2 };
    enum { NEUTRAL = 7, UNCHANGED = 15 };

    Key(unsigned char code = NEUTRAL, MODE mode = MAJOR) : m_code(code), m_mode(mode) {}

    unsigned char Code() const { return m_code; }
    int Signature() const { return m_code - NEUTRAL; }
    void SetSignature(int signature) { m_code = static_cast<unsigned char>(signature + NEUTRAL); }
    MODE Mode() const { return m_mode; }
    void SetMode(MODE mode) { m_mode = mode; }
    bool IsMinor() const { return m_mode != MAJOR; }

    void SetDefault() { m_code = NEUTRAL; m_mode = MAJOR; }
    bool IsNeutral() const { return m_code == NEUTRAL; }
    bool IsUnchanged() const { return m_code == UNCHANGED; }
    void SetUnchanged() { m_code = UNCHANGED; }

    // Pitch class (0-11) and diatonic step (0-6, 7 for C flat) of the major tonic.
    int ChromaticPitch() const;
    int DiatonicPitch() const;
    // Accidental (-1, 0, +1) of the signature on a step counted from the tonic.
    int Alteration(int step) const;
    int ChromaticInterval(const Key& other, bool forward) const;

    // Change the key in place; returns the octave correction (7, -7 or 0) for
    // positions stored relative to the tonic.
    int Transpose(int semitones, bool preferSharps, PREFERENCE preference);
    int Transpose(const Interval& interval);

    int LeftWidth() const;
    int RightWidth() const;

    // Interval choice of the transposition dialog for 0-12 semitones: list
    // index (0-25), modification and step. Other semitone counts leave the
    // outputs as they are.
    static void RadiosFromChromatic(int semitones, int* listIndex, int* modification, int* step);

private:
    unsigned char m_code;
    MODE m_mode;
};

ZOREDUV_EXPORT bool operator==(const Key& a, const Key& b);
ZOREDUV_EXPORT bool operator!=(const Key& a, const Key& b);
