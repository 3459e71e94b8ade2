#pragma once

// Tables and small helpers shared by the harmony interpretations: scales,
// letter tables, the symbol pieces and the file form of their fields.

#include "fileformat/XmlNode.h"

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace VezEdaviv {

class MusicMultiString;

namespace HarmonyTools {

// Semitones of the degrees 1..7 (index 0..6); also the semitone of the
// natural letters C..B.
extern const int majorScale[7];
extern const int minorScale[7];
// Position of a letter (0 C .. 6 B) on the line of fifths counted from F.
extern const int fifthsPosition[7];

// a modulo n in 0..n-1, also for negative a.
inline int mod(int a, int n)
{
    const int r = a % n;
    return r < 0 ? r + n : r;
}

// The letter (0 C .. 6 B) of a pitch class spelled for a key: with sharps
// for zero or more fifths, with flats otherwise.
int letterOfPitchClass(int pitchClass, int fifths);
// The tonic pitch class of a key: (7 fifths - 3 minor) modulo 12.
int tonicPitchClass(int fifths, bool minor);
// An alteration brought into -2..9: values above 2 lose multiples of 12,
// then values below -2 gain them.
int reduceAlteration(int value);
// A pitch difference as an accidental in -5..6.
int accidentalOf(int semitones);

// Halves rounded away from zero.
int R(double x);
// The pixel size of a symbol font, at least 1.
int pixelSize(const QFont& font);
// The small font of a symbol: pixel size R(0.6 P), at least 1.
QFont smallFont(const QFont& font);

// The music characters of the symbols.
QString flatSign();        // U+266D, drawn from the music font
QString sharpSign();       // U+266F, drawn from the music font
QString naturalSign();     // U+266E
QString doubleFlatSign();  // U+1D12B
QString doubleSharpSign(); // U+1D12A

// The mark of an altered interval in function theory and Roman numerals:
// ">" lowered (-1), "<" raised (+1), nothing otherwise.
QString intervalMark(int alteration);

// Adds text in font with its origin at `at` and answers its placed bounds.
QRectF addPiece(MusicMultiString* symbol, const QFont& font, const QString& text, const QPointF& at);
// A new symbol holding only text at the origin.
MusicMultiString* singleText(const QFont& font, const QString& text);

// Element texts: "missing" reads as no change.
bool readIntChild(XmlNode element, const char* name, int* value);
bool readFlagChild(XmlNode element, const char* name, bool* value);
void writeIntChild(XmlNode element, const char* name, int value);
// A degree and alteration as attributes "degree" (always) and "alteration"
// (when not 0) of a child written only when one of them is not 0.
void writeDegreeChild(XmlNode element, const char* name, int degree, int alteration);
bool readDegreeChild(XmlNode element, const char* name, int* degree, int* alteration);
// Reads a decimal integer like atoi (0 when no digit comes first).
int parseInt(const char* text);

} // namespace HarmonyTools
} // namespace VezEdaviv
