#pragma once

#include <QCoreApplication>
#include <QString>

#include <array>

class CSerializer;

// A key as its position on the circle of fifths (positive: sharps, negative:
// flats, 0: C major / A minor) and a minor flag. A plain value type.
class CMusicKey
{
    Q_DECLARE_TR_FUNCTIONS(CMusicKey)

public:
    CMusicKey() = default;
    CMusicKey(int fifths, bool minor) : fifths(fifths), minor(minor) {}

    bool operator==(const CMusicKey& other) const { return fifths == other.fifths && minor == other.minor; }
    bool operator!=(const CMusicKey& other) const { return !(*this == other); }

    // The German name of the tonic ("C", "Fis", "a", "es", ...), translated;
    // fifths outside -6 .. 6 is fatal.
    static QString getKeyToneName(int fifths, bool minor);
    // "Moll" or "Dur", translated.
    static QString modeName(bool minor);
    // The key signature per diatonic step C D E F G A B: +1 sharpened, -1
    // flattened, 0 natural. Defined for -7 .. 7 (other values are clamped).
    static std::array<int, 7> alterations(int fifths);

    // Moves the key by n semitones; preference p > 0 spells the key of six
    // accidentals with sharps, p < 0 with flats, p = 0 keeps sharps only when
    // the old key had no flats.
    void transpose(int n, int p);

    // int32 version 1, int32 fifths, bool minor. Reading a fifths value
    // outside -7 .. 7 keeps the key unchanged and marks the stream damaged.
    void serialize(CSerializer& ser);

    int fifths = 0;
    bool minor = false;
};
