// One note head: the packed pitch, alteration and accidental fields, the
// pitch conversions and the enharmonic respelling of the editor's commands.
#include "model/NoteHead.h"

#include "base/ClavAlteration.h"
#include "base/Clef.h"
#include "base/Key.h"
#include "base/LibraryContext.h"
#include "model/NChord.h"
#include "model/PackedFields.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"
#include "scoreedit/ZoreduvInputState.h"

#include "layout/CStaveLayout.h"

namespace {
int noteHeadField(quint32 bits, int shift, int width)
{
    return PackedFields::get(bits, shift, width);
}

quint32 noteHeadWithField(quint32 bits, int shift, int width, int value)
{
    return PackedFields::with(bits, shift, width, value);
}

// Degree 0..6 of a pitch counted from the tonic.
int noteHeadDegree(int pitch)
{
    // The remainder of a negative number is negative in C++, so 7 is added: pitch -1 is degree 6.
    return ((pitch % 7) + 7) % 7;
}

// The library's keyboard preference follows a respelling: a flat on a degree
// other than 0 and 3 makes its black key a flat, a sharp on a degree other
// than 2 and 6 makes its black key a sharp.
void noteHeadFollowPreference(int pitch, int alter)
{
    // Both tables give the index of one of five black keys: a sharp on degree 0 and a flat on
    // degree 1 are both key 0. The entries for degrees excluded below are never read.
    static const int flatKey[7] = {0, 0, 1, 1, 2, 3, 4};
    static const int sharpKey[7] = {0, 1, 1, 2, 3, 4, 4};
    LibraryContext* impl = LibraryContext::instance();
    if (!impl)
        return;
    const int k = noteHeadDegree(pitch);
    // This is a local copy; the change takes effect through setClavAlteration.
    ClavAlteration pref = impl->input().clavAlteration();
    if (alter == -1 && k != 0 && k != 3)
        pref.sharp[flatKey[k]] = false;
    else if (alter == 1 && k != 2 && k != 6)
        pref.sharp[sharpKey[k]] = true;
    else
        return;
    impl->input().setClavAlteration(pref);
}
} // namespace

int NoteHead::Pitch() const
{
    return noteHeadField(bits, 16, 7);
}

void NoteHead::SetPitch(int pitch)
{
    bits = noteHeadWithField(bits, 16, 7, pitch);
}

int NoteHead::Alter() const
{
    return noteHeadField(bits, 13, 3);
}

void NoteHead::SetAlter(int alter)
{
    bits = noteHeadWithField(bits, 13, 3, alter);
}

// Alter() is relative to the key signature. Where the key raises the degree by 1, a natural is
// stored as -1 and comes out here as 0.
int NoteHead::AbsAlter() const
{
    return (chord ? chord->key.Alteration(Pitch()) : 0) + Alter();
}

void NoteHead::SetAbsAlter(int absAlter)
{
    // The key's share depends on the pitch, so the pitch has to be set before this.
    SetAlter(absAlter - (chord ? chord->key.Alteration(Pitch()) : 0));
}

int NoteHead::AccidentalKind() const
{
    return noteHeadField(bits, 0, 3);
}

void NoteHead::SetAccidentalKind(int kind)
{
    bits = noteHeadWithField(bits, 0, 3, kind);
}

int NoteHead::AccidentalX() const
{
    return noteHeadField(bits, 3, 9);
}

void NoteHead::SetAccidentalX(int distance)
{
    bits = noteHeadWithField(bits, 3, 9, distance);
}

bool NoteHead::IsDisplaced() const
{
    return bits & 0x1000u;
}

void NoteHead::SetDisplaced(bool on)
{
    bits = on ? (bits | 0x1000u) : (bits & ~0x1000u);
}

int NoteHead::AlterDisplay() const
{
    // Masked directly because the field helper returns signed values, as the -4 of the accidental
    // kind shows, and 3 would come out negative.
    return int((bits >> 24) & 3u);
}

void NoteHead::SetAlterDisplay(int display)
{
    // Display 3 is display 1 with parentheses, so asking for 1 keeps them; setting 0 or 2 drops
    // them.
    if (AlterParenth() && display == 1)
        return;
    bits = noteHeadWithField(bits, 24, 2, display);
}

int NoteHead::EffectiveAlterDisplay() const
{
    const int d = AlterDisplay();
    if (d == 3)
        return 1;
    if (d == 2 && chord && chord->voice && chord->voice->StemDirSuppressed())
        return 0;
    return d;
}

bool NoteHead::AlterParenth() const
{
    return AlterDisplay() == 3;
}

// Switches between 1 and 3 only. With display 0 or 2 the call has no effect.
void NoteHead::SetAlterParenth(bool on)
{
    const int d = AlterDisplay();
    if (on && d == 1)
        bits = noteHeadWithField(bits, 24, 2, 3);
    else if (!on && d == 3)
        bits = noteHeadWithField(bits, 24, 2, 1);
}

int NoteHead::AlterXShift(bool manualOnly) const
{
    return manualOnly ? accXShift : accXShift + accAutoXShift;
}

void NoteHead::SetAlterXShift(int shift)
{
    accXShift = qint8(shift);
    // The automatic part is dropped so that the total equals the manual value. A value other than
    // 0 also keeps the chord's collision layout from moving this accidental.
    accAutoXShift = 0;
}

bool NoteHead::IsSilent() const
{
    return bits & (1u << 23);
}

void NoteHead::SetSilent(bool on)
{
    bits = on ? (bits | (1u << 23)) : (bits & ~(1u << 23));
}

void NoteHead::SetShape(int headShape)
{
    shape = qint8(headShape);
}

void NoteHead::SetNotationStaff(int staff)
{
    notationStaff = qint8(staff);
}

// ---- pitch conversions ------------------------------------------------------------

void NoteHead::GetPitchInfo(const Clef& clef, const Key& key, int& line, int& alter) const
{
    line = clef.Base() + key.DiatonicPitch() + Pitch();
    alter = Alter() + key.Alteration(Pitch());
}

int NoteHead::ChromaticOf(int pitch, int alter, const Clef& clef, const Key& key)
{
    static const int majorScale[7] = {0, 2, 4, 5, 7, 9, 11};
    const int e = pitch + clef.Base() + 7;
    // Division truncates towards zero, so a negative e that is no multiple of 7 would fall in the
    // wrong octave. It is reported as below the range instead.
    if (e < 0 && e % 7 != 0)
        return ChromaticBelowRange;
    // The 7 added to e and the 12 taken off here cancel out. With e = 16 the degree is 2 in octave
    // 2: 4 + 24 - 12 = 16, plus the key's share and the alteration.
    return alter - 12 + key.ChromaticPitch() + majorScale[((e % 7) + 7) % 7] + 12 * (e / 7);
}

int NoteHead::SoundingPitch(DurationalObj* obj) const
{
    // The clef and key of the object passed in come first; the head's own chord serves when there
    // is none.
    const NoteObj* o = obj ? static_cast<const NoteObj*>(obj) : static_cast<const NoteObj*>(chord);
    if (!o)
        return 0;
    int c = ChromaticOf(Pitch(), Alter(), o->clef, o->key);
    if (c == ChromaticBelowRange)
        c = 0;
    // Unlike NChord::ChromaticPitch the result is not limited to 0..127.
    return c + StaveTransposition(o);
}

int NoteHead::StaveTransposition(const NoteObj* obj)
{
    const Stave* stave = (obj && obj->voice) ? obj->voice->stave : nullptr;
    const CStaveLayout* layout = stave ? stave->Layout() : nullptr;
    return layout ? layout->transpose : 0;
}

// ---- enharmonic respelling ---------------------------------------------------------

bool NoteHead::ChangeEnharmonic()
{
    const int d = noteHeadDegree(Pitch());
    const int a = Alter();
    // In the major scale the step below degrees 0 and 3 and the step above degrees 2 and 6 is a
    // semitone; elsewhere it is a whole tone. The cases below depend on this.
    const bool semitoneBelow = d == 0 || d == 3;
    const bool semitoneAbove = d == 2 || d == 6;
    int p = Pitch();
    int n = a;
    // A double alteration moves one step in its own direction. With C as tonic, C double sharp
    // becomes D, E double sharp becomes F sharp and C double flat becomes B flat.
    if (a == 2 || a == -2) {
        if (semitoneBelow) {
            p += a > 0 ? 1 : -1;
            n = a > 0 ? 0 : -1;
        } else if (semitoneAbove) {
            p += a > 0 ? 1 : -1;
            n = a > 0 ? 1 : 0;
        } else {
            p += a > 0 ? 1 : -1;
            n = 0;
        }
    } else if (a > -2 && a < 2) {
        // Next to a semitone even a natural has a second spelling: with C as tonic, C becomes B
        // sharp and E becomes F flat.
        if (semitoneBelow) {
            if (a == 1) {
                p += 1;
                n = -1;
            } else if (a == 0) {
                p -= 1;
                n = 1;
            } else {
                p -= 1;
                n = 0;
            }
        } else if (semitoneAbove) {
            if (a == -1) {
                p -= 1;
                n = 1;
            } else if (a == 0) {
                p += 1;
                n = -1;
            } else {
                p += 1;
                n = 0;
            }
        } else {
            // A natural between two whole tones has no spelling with a single sign. Otherwise the
            // sign flips, as D sharp becomes E flat.
            if (a == 0)
                return false;
            p += a;
            n = -a;
        }
    } else {
        return false;
    }
    if (n == 1 || n == -1)
        noteHeadFollowPreference(p, n);
    // The pitch has moved by a step, while the order of the chord's heads is not touched here;
    // that is the work of NChord::OrderHeads.
    SetPitch(p);
    SetAlter(n);
    return true;
}

// Respells one step up for -1, one step down for 1 and by default for 0. Returns false with the
// head unchanged when no spelling is possible, and leaves the keyboard preference alone.
bool NoteHead::StepEnharmonic(int direction)
{
    const int d = noteHeadDegree(Pitch());
    const int a = Alter();
    int p = Pitch();
    int n = a;
    if (direction == -1) {
        // Going up a step, the alteration falls by the size of that step: C becomes D double flat.
        // The limits on a keep the result from going below -2.
        if ((d == 2 || d == 6) && a > -2)
            n = a - 1;
        else if (a >= 0 && d != 2 && d != 6)
            n = a - 2;
        else
            return false;
        p += 1;
    } else if (direction == 1) {
        // The reverse way, down a step with a raised alteration: D becomes C double sharp. Here
        // the limits keep the result from exceeding 2.
        if ((d == 0 || d == 3) && a <= 1)
            n = a + 1;
        else if (d != 0 && d != 3 && a <= 0)
            n = a + 2;
        else
            return false;
        p -= 1;
    } else if (direction == 0) {
        // The default spelling of the sounding pitch in C major: every octave
        // goes through the chromatic value, so the sounding pitch is kept.
        const Clef treble = Clef::createTreble();
        const int c = Clef::ChromaticAtLine(treble, Key::NEUTRAL, p, a);
        if (c < 0)
            return false;
        int sign = 0;
        Clef::ChromaticToLine(c, treble, Key::NEUTRAL, p, sign);
        n = sign;
    } else {
        return false;
    }
    SetPitch(p);
    SetAlter(n);
    return true;
}
