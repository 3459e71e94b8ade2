/*
 * Translates a clef's packed byte into staff offsets, signature positions, text and pitches. The
 * offset methods combine a per-form table value with the line or octave field. ChromaticAtLine and
 * ChromaticToLine run in opposite directions between staff position and pitch, both counting from
 * the key's tonic; the second reads the shared mask g_blackKeySharps when the caller states no
 * accidental. ToString and FromString rely on the same names and form letters, so they must change
 * together.
 */
#include "base/Clef.h"

#include "base/Key.h"

namespace {

const int clefMajorScale[7] = { 0, 2, 4, 5, 7, 9, 11 };
const char kFormLetters[] = "GCFPNU";

// Lowest position an accidental may take, indexed by the letter on the middle line (C = 0). A
// signature stays within the seven positions from there up.
const int kSharpLow[7] = { -2, -3, -4, -3, -4, -2, -1 };
const int kFlatLow[7] = { -4, -5, -1, -2, -3, -2, -3 };

// Scale degree at or below a pitch class relative to the major tonic, and the
// number (1-5) of the black key, 0 for white keys.
const int kLowerDegree[12] = { 0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6 };
const int kBlackKey[12] = { 0, 1, 0, 2, 0, 0, 3, 0, 4, 0, 5, 0 };

// Default black-key spelling: C#, Eb, F#, G#, Bb.
unsigned char g_blackKeySharps = 0x01 | 0x04 | 0x08;

int clefFloorDiv(int a, int b)
{
    // C++ division truncates toward zero, so -1 / 7 gives 0; the correction makes it -1, which
    // keeps clefFloorMod in 0 to b - 1 for positive b.
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

int clefFloorMod(int a, int b)
{
    return a - clefFloorDiv(a, b) * b;
}

} // namespace

// Form() has three bits, so eight entries cover every raw byte.
const int Clef::Tonlage[8] = { 0, -4, -8, 2, 2, 0, 0, 0 };
const int Clef::InputTonlage[8] = { -7, -4, -1, -5, -5, 0, 0, 0 };
const int Clef::_FormOct[8] = { 0, 7, 14, 0, 0, 0, 0, 0 };

const unsigned char Clef::StdForm[Clef::STD_COUNT] = { 0, 0, 0, 1, 1, 1, 0, 1, 2, 1, 2, 2, 2, 3, 4 };
const unsigned char Clef::StdLage[Clef::STD_COUNT] = { 3, 4, 3, 4, 3, 2, 3, 1, 2, 0, 1, 0, 1, 2, 2 };
const unsigned char Clef::StdOkt[Clef::STD_COUNT] = { 0, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 2, 1, 1 };

void Clef::MakeSpecial(unsigned char index)
{
    if (index >= STD_COUNT)
        return;
    m_byte = pack(StdForm[index], StdLage[index], StdOkt[index]);
}

unsigned char Clef::SpecialListIndex() const
{
    for (int i = 0; i < STD_COUNT; ++i) {
        if (m_byte == pack(StdForm[i], StdLage[i], StdOkt[i]))
            return static_cast<unsigned char>(i);
    }
    return NO_SPECIAL;
}

int Clef::Pitch() const
{
    // Two positions per staff line. Treble gives 0 + 6 - 7 + 7 = 6, bass -8 + 2 - 7 + 7 = -6.
    return Tonlage[Form()] + 2 * Line() - 7 * Oct() + 7;
}

int Clef::InputPitch() const
{
    // The octave field is left out here, unlike in Pitch().
    return InputTonlage[Form()] + 2 * Line();
}

int Clef::FormOct() const
{
    return _FormOct[Form()];
}

int Clef::Base() const
{
    return 49 - 7 * Oct() - _FormOct[Form()];
}

int Clef::MidiBase() const
{
    return 72 - 12 * (_FormOct[Form()] / 7) - 12 * Oct();
}

int Clef::AccidentalY(int n) const
{
    if (n == 0)
        return 0;
    const int r = clefFloorMod(Pitch() + 77, 7);
    const int low = n > 0 ? kSharpLow[r] : kFlatLow[r];
    // Sharps advance by fifths from F, flats by fourths from B. First sharp in treble: r = 6, low
    // = -1, letter = 3, so the result is -1 + 75 % 7 = 4, the top line.
    const int letter = n > 0 ? clefFloorMod(4 * n + 6, 7) : clefFloorMod(3 - 3 * n, 7);
    return low + clefFloorMod(letter - low - r + 77, 7);
}

int Clef::LeftWidth(bool small) const
{
    if (Form() == FORM_NONE)
        return 0;
    return small ? 24 : 32;
}

int Clef::RightWidth(bool small) const
{
    if (Form() == FORM_NONE)
        return 0;
    return small ? 72 : 96;
}

std::string Clef::ToString() const
{
    if (IsTreble())
        return "treble";
    if (IsBass())
        return "bass";
    if (IsAlto())
        return "alto";
    if (IsTenor())
        return "tenor";
    std::string text;
    // Forms 6 and 7 have no letter; they are never created.
    const int form = Form();
    text += form < 6 ? kFormLetters[form] : '?';
    text += static_cast<char>('0' + (5 - Line()));
    if (Oct() == OCT_UP)
        text += '+';
    else if (Oct() == OCT_DOWN)
        text += '-';
    return text;
}

void Clef::FromString(const std::string& text)
{
    if (text == "treble") {
        MakeTreble();
        return;
    }
    if (text == "bass") {
        MakeBass();
        return;
    }
    if (text == "alto") {
        MakeAlto();
        return;
    }
    if (text == "tenor") {
        MakeTenor();
        return;
    }
    // Unknown letters read as a G clef, missing or out-of-range line digits
    // as the middle line.
    int form = FORM_G;
    if (!text.empty()) {
        for (int i = 0; i < 6; ++i) {
            if (text[0] == kFormLetters[i]) {
                form = i;
                break;
            }
        }
    }
    int line = LINE_2;
    if (text.size() >= 2 && text[1] >= '1' && text[1] <= '5')
        line = 5 - (text[1] - '0');
    int oct = OCT_NORMAL;
    if (text.size() == 3) {
        if (text[2] == '+')
            oct = OCT_UP;
        else if (text[2] == '-')
            oct = OCT_DOWN;
    }
    m_byte = pack(form, line, oct);
}

QString Clef::toQString() const
{
    return QString::fromLatin1(ToString().c_str());
}

void Clef::fromQString(const QString& text)
{
    FromString(text.toUtf8().toStdString());
}

int Clef::ChromaticAtLine(Clef clef, int keyCode, int position, int alteration)
{
    // The added 56 is eight octaves, so / and % below work on non-negative numbers. A treble clef
    // at position 0 gives a = 49: degree 0, 12 * 6 = 72 above the tonic.
    const int a = position + 56 - 7 * clef.Oct() - _FormOct[clef.Form()];
    if (a < 0)
        return -1;
    const Key key(static_cast<unsigned char>(keyCode));
    return alteration + key.ChromaticPitch() + clefMajorScale[a % 7] + 12 * (a / 7 - 1);
}

void Clef::ChromaticToLine(int pitch, Clef clef, int keyCode, int& position, int& sign)
{
    const Key key(static_cast<unsigned char>(keyCode));
    const int r = pitch - key.ChromaticPitch() + 12;
    const int o = clefFloorDiv(r, 12);
    const int c = clefFloorMod(r, 12);
    position = kLowerDegree[c] + 7 * (o - 7);
    const int b = kBlackKey[c];
    if (b == 0) {
        sign = 0;
    } else {
        if (sign == 0)
            sign = (g_blackKeySharps & (1 << (b - 1))) ? 1 : -1;
        // The table gives the degree below the black key; a flat is written on the degree above.
        // Pitch 75 in C has c = 3: degree 1 plus 1, with sign -1.
        if (sign < 0)
            ++position;
    }
    position += _FormOct[clef.Form()] + 7 * clef.Oct() - 7;
}

void Clef::setBlackKeySharpMask(unsigned char mask)
{
    g_blackKeySharps = mask & 0x1F;
}

unsigned char Clef::blackKeySharpMask()
{
    return g_blackKeySharps;
}
