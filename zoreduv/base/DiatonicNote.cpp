/*
 * Handles notes whose step and alteration are kept apart, so that moving by fifths preserves the
 * spelling. Steps below octave 0 are negative, so scale degree and octave come from the floor
 * helpers rather than plain % and /.
 */
#include "base/DiatonicNote.h"

#include <cstdlib>

namespace {

const int diatonicNoteMajorScale[7] = { 0, 2, 4, 5, 7, 9, 11 };

int diatonicNoteFloorDiv(int a, int b)
{
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

int diatonicNoteFloorMod(int a, int b)
{
    return a - diatonicNoteFloorDiv(a, b) * b;
}

} // namespace

DiatonicNote::DiatonicNote(int fifths)
{
    const int m = std::abs(fifths);
    m_step = (4 * m) % 7;
    m_alteration = m >= 6 ? 1 : 0;
    if (fifths < 0) {
        m_step = -m_step;
        m_alteration = -m_alteration;
    }
}

int DiatonicNote::Chromatic() const
{
    return diatonicNoteMajorScale[diatonicNoteFloorMod(m_step, 7)] + 12 * diatonicNoteFloorDiv(m_step, 7) + m_alteration;
}

void DiatonicNote::AddFifths(int fifths)
{
    // Only the fifth up from degree 6 (B to F sharp) adds a sharp. The octave is not folded back:
    // two fifths from step 0 end at step 8.
    for (; fifths > 0; --fifths) {
        if (diatonicNoteFloorMod(m_step, 7) == 6)
            ++m_alteration;
        m_step += 4;
    }
    for (; fifths < 0; ++fifths) {
        if (diatonicNoteFloorMod(m_step, 7) == 3)
            --m_alteration;
        m_step -= 4;
    }
}

std::string DiatonicNote::ToString() const
{
    static const char kLetters[] = "C-D-EF-G-A-B";
    // Without the alteration this is a white key, so the dashes are never picked.
    const int n = Chromatic() - m_alteration;
    std::string text(1, kLetters[diatonicNoteFloorMod(n, 12)]);
    text += std::to_string(diatonicNoteFloorDiv(n, 12));
    return text;
}

void DiatonicNote::FromString(const std::string&)
{
}
