/*
 * Supplies the pitch arithmetic, symbol pieces and XML field access that the interpretations
 * share. The functions keep no state. The readers leave the caller's value alone when a child is
 * missing and report that by returning false, so defaults set beforehand survive.
 */
#include "harmony/HarmonyTools.h"

#include "basics/Rounding.h"
#include "musictext/MusicMultiString.h"
#include "musictext/MusicText.h"

#include <QByteArray>

#include <algorithm>
#include <climits>

namespace VezEdaviv {
namespace HarmonyTools {

const int majorScale[7] = {0, 2, 4, 5, 7, 9, 11};
const int minorScale[7] = {0, 2, 3, 5, 7, 8, 10};
const int fifthsPosition[7] = {1, 3, 5, 0, 2, 4, 6};

namespace {
// Indexed by pitch class; a black key takes the letter below it here and the letter above it in
// the flat table. Pitch class 6 is thus F (3) with sharps and G (4) with flats.
const int harmonySharpLetters[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
const int harmonyFlatLetters[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
} // namespace

int letterOfPitchClass(int pitchClass, int fifths)
{
    const int pc = mod(pitchClass, 12);
    return fifths >= 0 ? harmonySharpLetters[pc] : harmonyFlatLetters[pc];
}

// Three flats in major: -3 becomes 9, and 63 modulo 12 is 3, E flat. The minor tonic lies three
// semitones lower, at 0, C.
int tonicPitchClass(int fifths, bool minor)
{
    // 7 x fifths stays far inside int for the key codes a file can hold, but
    // the fifths come from files: reduce first.
    return mod(7 * mod(fifths, 12) - (minor ? 3 : 0), 12);
}

int reduceAlteration(int value)
{
    // The division rounds up to the number of octaves needed. 15 loses 24 and becomes -9, then the
    // second step adds 12 and gives 3, so the order of the two steps decides the result.
    if (value > 2)
        value -= ((value - 2 + 11) / 12) * 12;
    if (value < -2)
        value += ((-2 - value + 11) / 12) * 12;
    return value;
}

int accidentalOf(int semitones)
{
    // The tritone stays positive: 6 and -6 both give 6, while 11 gives -1.
    const int e = mod(semitones, 12);
    return e > 6 ? e - 12 : e;
}

int R(double x)
{
    return roundToInt(x);
}

int pixelSize(const QFont& font)
{
    // QFont reports -1 when its size was set in points, so the lower limit keeps later size
    // calculations positive.
    return std::max(1, font.pixelSize());
}

QFont smallFont(const QFont& font)
{
    QFont small(font);
    small.setPixelSize(std::max(1, R(0.6 * pixelSize(font))));
    return small;
}

QString flatSign()
{
    return QString(QChar(0x266D));
}

QString sharpSign()
{
    return QString(QChar(0x266F));
}

QString naturalSign()
{
    return QString(QChar(0x266E));
}

QString doubleFlatSign()
{
    // This character lies beyond U+FFFF and does not fit into one QChar, so the string holds two
    // code units.
    return QString::fromUcs4(U"\U0001D12B");
}

QString doubleSharpSign()
{
    return QString::fromUcs4(U"\U0001D12A");
}

QString intervalMark(int alteration)
{
    return alteration == -1 ? QStringLiteral(">") : alteration == 1 ? QStringLiteral("<") : QString();
}

QRectF addPiece(MusicMultiString* symbol, const QFont& font, const QString& text, const QPointF& at)
{
    auto* piece = new MusicText(font, text);
    // The bounds are measured before the piece is handed to the symbol, then moved to its place so
    // that a caller can set the next piece beside them.
    const QRectF placed = piece->bounds().translated(at);
    symbol->addText(piece, at);
    return placed;
}

MusicMultiString* singleText(const QFont& font, const QString& text)
{
    auto* symbol = new MusicMultiString;
    addPiece(symbol, font, text, QPointF(0, 0));
    return symbol;
}

int parseInt(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    while (*p >= '0' && *p <= '9') {
        // Further digits are skipped once the value has passed the int range, so long long cannot
        // overflow. The limit INT_MAX + 1 still lets the digits of INT_MIN through, and the last
        // line clamps the rest: 99999999999 gives INT_MAX.
        if (value < (long long)INT_MAX + 1)
            value = value * 10 + (*p - '0');
        ++p;
    }
    if (negative)
        value = -value;
    return int(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

bool readIntChild(XmlNode element, const char* name, int* value)
{
    // A child that is present but holds no digits sets the value to 0; a missing one changes
    // nothing.
    const XmlNode child = element.child(name);
    if (child.isEmpty())
        return false;
    *value = parseInt(child.text());
    return true;
}

bool readFlagChild(XmlNode element, const char* name, bool* value)
{
    int v = 0;
    if (!readIntChild(element, name, &v))
        return false;
    *value = v != 0;
    return true;
}

void writeIntChild(XmlNode element, const char* name, int value)
{
    element.addChild(name).setText(QByteArray::number(value).constData());
}

void writeDegreeChild(XmlNode element, const char* name, int degree, int alteration)
{
    // Leaving the child out means that readDegreeChild returns false and the reader keeps its own
    // values.
    if (degree == 0 && alteration == 0)
        return;
    XmlNode child = element.addChild(name);
    child.addAttribute("degree", QByteArray::number(degree).constData());
    if (alteration != 0)
        child.addAttribute("alteration", QByteArray::number(alteration).constData());
}

bool readDegreeChild(XmlNode element, const char* name, int* degree, int* alteration)
{
    const XmlNode child = element.child(name);
    if (child.isEmpty())
        return false;
    *degree = parseInt(child.getAttribute("degree"));
    *alteration = parseInt(child.getAttribute("alteration"));
    return true;
}

} // namespace HarmonyTools
} // namespace VezEdaviv
