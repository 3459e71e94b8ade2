#pragma once

#include "zoreduv_global.h"

#include <QString>
#include <string>

// A clef, packed in one byte:
//   bits 0-2  FORM: 0 G, 1 C, 2 F, 3 percussion, 4 no clef, 5 unchanged
//   bits 3-5  LINE: staff line of the clef, 0 = top line ... 4 = bottom line
//   bits 6-7  OCT:  0 an octave higher, 1 normal, 2 an octave lower
// The whole byte 255 is the tri-state value of multi-selection editing.
class ZOREDUV_EXPORT Clef
{
public:
    enum FORM { FORM_G = 0, FORM_C = 1, FORM_F = 2, FORM_PERCUSSION = 3, FORM_NONE = 4, FORM_UNCHANGED = 5 };
    enum LINE { LINE_0 = 0, LINE_1 = 1, LINE_2 = 2, LINE_3 = 3, LINE_4 = 4 };
    enum OCT { OCT_UP = 0, OCT_NORMAL = 1, OCT_DOWN = 2 };

    enum { TRISTATE = 255, STD_COUNT = 15, NO_SPECIAL = 255 };

    Clef(FORM form = FORM_G, LINE line = LINE_3, OCT oct = OCT_NORMAL)
        : m_byte(pack(form, line, oct)) {}
    Clef(unsigned char raw) : m_byte(raw) {}

    int Form() const { return m_byte & 7; }
    int Line() const { return (m_byte >> 3) & 7; }
    int Oct() const { return (m_byte >> 6) & 3; }
    operator unsigned char() const { return m_byte; }

    void setForm(unsigned char form) { m_byte = static_cast<unsigned char>((m_byte & ~0x07) | (form & 7)); }
    void setLine(unsigned char line) { m_byte = static_cast<unsigned char>((m_byte & ~0x38) | ((line & 7) << 3)); }
    void setOct(unsigned char oct) { m_byte = static_cast<unsigned char>((m_byte & ~0xC0) | ((oct & 3) << 6)); }

    bool IsTreble() const { return m_byte == pack(FORM_G, LINE_3, OCT_NORMAL); }
    bool IsBass() const { return m_byte == pack(FORM_F, LINE_1, OCT_NORMAL); }
    bool IsAlto() const { return m_byte == pack(FORM_C, LINE_2, OCT_NORMAL); }
    bool IsTenor() const { return m_byte == pack(FORM_C, LINE_1, OCT_NORMAL); }
    void MakeTreble() { m_byte = pack(FORM_G, LINE_3, OCT_NORMAL); }
    void MakeBass() { m_byte = pack(FORM_F, LINE_1, OCT_NORMAL); }
    void MakeAlto() { m_byte = pack(FORM_C, LINE_2, OCT_NORMAL); }
    void MakeTenor() { m_byte = pack(FORM_C, LINE_1, OCT_NORMAL); }
    static Clef createTreble() { return Clef(FORM_G, LINE_3, OCT_NORMAL); }
    static Clef createBass() { return Clef(FORM_F, LINE_1, OCT_NORMAL); }
    static Clef createAlto() { return Clef(FORM_C, LINE_2, OCT_NORMAL); }
    static Clef createTenor() { return Clef(FORM_C, LINE_1, OCT_NORMAL); }

    bool IsUnchanged() const { return Form() == FORM_UNCHANGED; }
    void SetUnchanged() { m_byte = pack(FORM_UNCHANGED, LINE_3, OCT_NORMAL); }
    bool IsTristate() const { return m_byte == TRISTATE; }
    void setTristate() { m_byte = TRISTATE; }

    // Standard clef list (index 0-14); indexes outside the list change nothing.
    void MakeSpecial(unsigned char index);
    // Index of the first standard clef equal to this one, else 255.
    unsigned char SpecialListIndex() const;

    // Diatonic step of the middle staff line relative to the clef's reference C.
    int Pitch() const;
    int InputPitch() const;
    int FormOct() const;
    int Base() const;
    int MidiBase() const;
    // Staff position of the n-th sharp (n > 0) or n-th flat (n < 0) of a key signature.
    int AccidentalY(int n) const;
    int LeftWidth(bool small) const;
    int RightWidth(bool small) const;

    std::string ToString() const;
    void FromString(const std::string& text);
    QString toQString() const;
    void fromQString(const QString& text);

    // Chromatic pitch of a staff position (relative to the tonic of the key with
    // the given code); -1 below the range.
    static int ChromaticAtLine(Clef clef, int keyCode, int position, int alteration);
    // Staff position of a chromatic pitch; sign is the accidental wish on entry
    // (0: use the library's black-key preference) and the accidental on exit.
    static void ChromaticToLine(int pitch, Clef clef, int keyCode, int& position, int& sign);

    // Library-wide black-key spelling preference used by ChromaticToLine: bit k
    // set means black key k (C#/Db, D#/Eb, F#/Gb, G#/Ab, A#/Bb) is spelled sharp.
    // The note-input state keeps it in step with its own preference.
    static void setBlackKeySharpMask(unsigned char mask);
    static unsigned char blackKeySharpMask();

    static const int Tonlage[8];
    static const int InputTonlage[8];
    static const int _FormOct[8];
    static const unsigned char StdForm[STD_COUNT];
    static const unsigned char StdLage[STD_COUNT];
    static const unsigned char StdOkt[STD_COUNT];

private:
    static constexpr unsigned char pack(int form, int line, int oct)
    {
        return static_cast<unsigned char>((form & 7) | ((line & 7) << 3) | ((oct & 3) << 6));
    }

    unsigned char m_byte;
};
