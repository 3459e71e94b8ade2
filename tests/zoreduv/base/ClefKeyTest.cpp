// Clef and key signature value types.
#include "base/Clef.h"
#include "base/Interval.h"
#include "base/Key.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Parsing starts from a default treble clef, and returning the result lets the tests keep it
// const.
Clef parsed(const std::string& text)
{
    Clef c;
    c.FromString(text);
    return c;
}

} // namespace

TEST(ClefTest, DefaultIsTrebleAndPacksIntoOneByte)
{
    Clef c;
    EXPECT_TRUE(c.IsTreble());
    EXPECT_EQ(88, static_cast<unsigned char>(c));
    EXPECT_EQ("treble", c.ToString());
    static_assert(sizeof(Clef) == 1, "a clef is one byte");

    c.setTristate();
    EXPECT_TRUE(c.IsTristate());
    EXPECT_EQ(255, static_cast<unsigned char>(c));
    // Line and octave are set as well: had the bits of the tristate value stayed in them, the
    // comparison below would fail.
    c.SetUnchanged();
    EXPECT_TRUE(c.IsUnchanged());
    EXPECT_EQ(Clef(Clef::FORM_UNCHANGED, Clef::LINE_3, Clef::OCT_NORMAL), c);
}

TEST(ClefTest, TextFormsParseAndPrint)
{
    struct Case {
        const char* in;
        int form, line, oct;
        const char* out;
    };
    // The letter chooses the form and the digit the staff line. The stored line is 5 minus the
    // digit, so G2 gives 3 and F4 gives 1. A plus sign stores octave 0, no sign 1 and a minus sign
    // 2. Printing prefers the four names, so "C3" comes back as "alto", while a clef with an
    // octave sign keeps its short form.
    const Case cases[] = {
        { "treble", 0, 3, 1, "treble" }, { "bass", 2, 1, 1, "bass" },  { "alto", 1, 2, 1, "alto" },
        { "tenor", 1, 1, 1, "tenor" },   { "G2", 0, 3, 1, "treble" },  { "F4", 2, 1, 1, "bass" },
        { "C3", 1, 2, 1, "alto" },       { "C4", 1, 1, 1, "tenor" },   { "G2+", 0, 3, 0, "G2+" },
        { "G2-", 0, 3, 2, "G2-" },       { "F4-", 2, 1, 2, "F4-" },    { "C1", 1, 4, 1, "C1" },
        { "P3", 3, 2, 1, "P3" },         { "N3", 4, 2, 1, "N3" },      { "U2", 5, 3, 1, "U2" },
        { "G5", 0, 0, 1, "G5" },
        // A sign only counts as the third of exactly three characters.
        { "G2+x", 0, 3, 1, "treble" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const Clef clef = parsed(c.in);
        EXPECT_EQ(c.form, clef.Form());
        EXPECT_EQ(c.line, clef.Line());
        EXPECT_EQ(c.oct, clef.Oct());
        EXPECT_EQ(c.out, clef.ToString());
        EXPECT_EQ(QString::fromLatin1(c.out), clef.toQString());
        // Starting from an F clef instead of the default treble shows that parsing overwrites the
        // old form, line and octave.
        Clef viaQ(Clef::FORM_F);
        viaQ.fromQString(QString::fromLatin1(c.in));
        EXPECT_EQ(clef, viaQ);
    }
}

TEST(ClefTest, PitchReferencesOfTheNamedClefs)
{
    struct Case {
        const char* text;
        int pitch, inputPitch, base, midiBase, formOct;
    };
    // Pitch counts diatonic steps from middle C to the middle staff line: 6 for treble (B), -6 for
    // bass (D). It equals Base + InputPitch - 35, for bass 28 + 1 - 35 = -6. An octave sign moves
    // Base by 7 and MidiBase by 12 but leaves InputPitch and FormOct alone, so "G2+" has 49 and 72
    // where treble has 42 and 60.
    const Case cases[] = {
        { "treble", 6, -1, 42, 60, 0 }, { "alto", 0, 0, 35, 48, 7 },   { "tenor", -2, -2, 35, 48, 7 },
        { "bass", -6, 1, 28, 36, 14 },  { "G2+", 13, -1, 49, 72, 0 },  { "F4-", -13, 1, 21, 24, 14 },
        { "P3", 6, -1, 42, 60, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Clef clef = parsed(c.text);
        EXPECT_EQ(c.pitch, clef.Pitch());
        EXPECT_EQ(c.inputPitch, clef.InputPitch());
        EXPECT_EQ(c.base, clef.Base());
        EXPECT_EQ(c.midiBase, clef.MidiBase());
        EXPECT_EQ(c.formOct, clef.FormOct());
    }
}

TEST(ClefTest, StandardListRoundTripsAndUnknownClefIsNotListed)
{
    for (int i = 0; i < Clef::STD_COUNT; ++i) {
        // Starts without a form, so the form has to come from MakeSpecial.
        Clef c(Clef::FORM_NONE);
        c.MakeSpecial(static_cast<unsigned char>(i));
        EXPECT_EQ(Clef::StdForm[i], c.Form());
        // The search must return the same index, so no two entries of the list may describe the
        // same clef.
        EXPECT_EQ(i, c.SpecialListIndex()) << "index " << i;
    }
    EXPECT_EQ(2, Clef::createTreble().SpecialListIndex());
    EXPECT_EQ(10, Clef::createBass().SpecialListIndex());
    // 255 is the answer for a clef that is not in the list, so callers must test for it before
    // using the result as an index.
    EXPECT_EQ(255, Clef(Clef::FORM_G, Clef::LINE_0).SpecialListIndex());

    Clef c = Clef::createBass();
    c.MakeSpecial(15); // outside the list: unchanged
    EXPECT_TRUE(c.IsBass());
}

TEST(ClefTest, KeySignatureAccidentalPositions)
{
    const Clef treble;
    // Positions count from the middle line, upwards positive. In treble the middle line is B, so
    // the first sharp, F on the top line, is 4 and the first flat, B, is 0. A positive argument
    // asks for sharps, a negative one for flats.
    const int sharps[] = { 4, 1, 5, 2, -1, 3, 0 };
    const int flats[] = { 0, 3, -1, 2, -2, 1, -3 };
    for (int n = 1; n <= 7; ++n) {
        EXPECT_EQ(sharps[n - 1], treble.AccidentalY(n)) << "sharp " << n;
        EXPECT_EQ(flats[n - 1], treble.AccidentalY(-n)) << "flat " << n;
    }
    // Same letters in the bass clef, a line distance lower relative to the middle line.
    const Clef bass = Clef::createBass();
    EXPECT_EQ(2, bass.AccidentalY(1));  // F on the fourth line
    EXPECT_EQ(-2, bass.AccidentalY(-1)); // B on the second line
}

TEST(ClefTest, Widths)
{
    EXPECT_EQ(32, Clef().LeftWidth(false));
    // With true the widths shrink to three quarters: 32 becomes 24 and 96 becomes 72.
    EXPECT_EQ(24, Clef().LeftWidth(true));
    EXPECT_EQ(96, Clef().RightWidth(false));
    EXPECT_EQ(72, Clef().RightWidth(true));
    EXPECT_EQ(0, parsed("N3").LeftWidth(false));
    EXPECT_EQ(0, parsed("N3").RightWidth(true));
}

TEST(ClefTest, ChromaticAtLine)
{
    // Code 7 is C major, and position 0 is the tonic: 72 in treble, 60 in alto, 48 in bass.
    EXPECT_EQ(72, Clef::ChromaticAtLine(Clef::createTreble(), 7, 0, 0));
    EXPECT_EQ(60, Clef::ChromaticAtLine(Clef::createAlto(), 7, 0, 0));
    EXPECT_EQ(48, Clef::ChromaticAtLine(Clef::createBass(), 7, 0, 0));
    // Positions are relative to the tonic: position 0 in G major is G.
    EXPECT_EQ(79, Clef::ChromaticAtLine(Clef::createTreble(), 8, 0, 0));
    EXPECT_EQ(73, Clef::ChromaticAtLine(Clef::createTreble(), 7, 0, 1));
    EXPECT_EQ(-1, Clef::ChromaticAtLine(Clef::createBass(), 7, -36, 0));
    EXPECT_EQ(0, Clef::ChromaticAtLine(Clef::createBass(), 7, -35, 12));
}

TEST(ClefTest, ChromaticToLineInvertsChromaticAtLine)
{
    for (int i = 0; i < Clef::STD_COUNT; ++i) {
        Clef clef;
        clef.MakeSpecial(static_cast<unsigned char>(i));
        for (int code = 0; code <= 14; ++code) {
            for (int pitch = 12; pitch <= 108; ++pitch) {
                for (int wish : { -1, 0, 1 }) {
                    int position = 0;
                    // The sign is read as a wish and overwritten with the sign chosen, so it has
                    // to be set again before each call.
                    int sign = wish;
                    Clef::ChromaticToLine(pitch, clef, code, position, sign);
                    // ASSERT ends the test at the first mismatch. With 4365 combinations for each
                    // clef, EXPECT could flood the output.
                    ASSERT_EQ(pitch, Clef::ChromaticAtLine(clef, code, position, sign))
                        << "clef " << i << " code " << code << " pitch " << pitch << " wish " << wish;
                    // A wish may go unused, since a note of the key or a white key can need no
                    // sign. If a sign is set, it must be the wished one.
                    if (wish != 0 && sign != 0) {
                        EXPECT_EQ(wish, sign);
                    }
                }
            }
        }
    }
}

TEST(ClefTest, ChromaticToLineSpellsBlackKeysByPreference)
{
    // The mask is static and shared by the whole process. The checks below are all EXPECT, so a
    // failure cannot leave the test before the mask is restored.
    const unsigned char saved = Clef::blackKeySharpMask();
    const Clef treble;
    int position = 0;
    int sign = 0;

    // Default preference spells C# as sharp, Eb as flat.
    Clef::ChromaticToLine(61, treble, 7, position, sign);
    EXPECT_EQ(1, sign);
    EXPECT_EQ(-7, position);
    // The previous call left 1 here, which would now count as a wish for a sharp.
    sign = 0;
    Clef::ChromaticToLine(63, treble, 7, position, sign);
    EXPECT_EQ(-1, sign);
    EXPECT_EQ(-5, position);

    // An explicit wish wins; white keys never get a sign.
    sign = -1;
    // The same key 61 is now D flat, so the position moves from -7 to -6 while the pitch stays.
    Clef::ChromaticToLine(61, treble, 7, position, sign);
    EXPECT_EQ(-1, sign);
    EXPECT_EQ(-6, position);
    sign = 1;
    Clef::ChromaticToLine(60, treble, 7, position, sign);
    EXPECT_EQ(0, sign);
    EXPECT_EQ(-7, position);

    // With no bit set, no black key prefers a sharp, so 61 becomes a flat without any wish.
    Clef::setBlackKeySharpMask(0);
    sign = 0;
    Clef::ChromaticToLine(61, treble, 7, position, sign);
    EXPECT_EQ(-1, sign);
    Clef::setBlackKeySharpMask(saved);
}

TEST(KeyTest, DefaultsAndPitchOfTheTonic)
{
    Key k;
    EXPECT_EQ(7, k.Code());
    EXPECT_EQ(Key::MAJOR, k.Mode());
    EXPECT_TRUE(k.IsNeutral());
    static_assert(sizeof(Key) == 8, "code byte and mode int");

    struct Case {
        int code, chromatic, diatonic;
    };
    // The chromatic pitch stays within 0 to 11. C flat (code 0) is therefore 11 and its diatonic
    // pitch is 7, the C above, so that both values name the same note.
    const Case cases[] = { { 7, 0, 0 }, { 8, 7, 4 }, { 6, 5, 3 }, { 0, 11, 7 }, { 14, 1, 0 }, { 1, 6, 4 }, { 12, 11, 6 } };
    for (const Case& c : cases) {
        const Key key(static_cast<unsigned char>(c.code));
        EXPECT_EQ(c.chromatic, key.ChromaticPitch()) << "code " << c.code;
        EXPECT_EQ(c.diatonic, key.DiatonicPitch()) << "code " << c.code;
    }
    k.SetSignature(-3);
    // The code is the signature plus 7, so three flats give 4.
    EXPECT_EQ(4, k.Code());
    EXPECT_EQ(-3, k.Signature());
    EXPECT_EQ(16, k.LeftWidth());
    EXPECT_EQ(128, k.RightWidth());
    k.SetUnchanged();
    EXPECT_TRUE(k.IsUnchanged());
    k.SetDefault();
    EXPECT_EQ(Key(), k);
}

TEST(KeyTest, AlterationMatchesTheSignature)
{
    const Key g(8);
    const Key f(6);
    for (int step = 0; step < 7; ++step) {
        // Degrees count from the tonic, not from C: in G major the seventh degree, F, is raised,
        // and in F major the fourth, B, is lowered.
        EXPECT_EQ(step == 6 ? 1 : 0, g.Alteration(step)) << step;
        EXPECT_EQ(step == 3 ? -1 : 0, f.Alteration(step)) << step;
    }
    // Every signature alters exactly as many degrees as it has accidentals,
    // in every octave.
    for (int code = 0; code <= 14; ++code) {
        const Key key(static_cast<unsigned char>(code));
        int sharps = 0;
        int flats = 0;
        // These seven steps are one whole octave below zero. Adding 21 compares them with an
        // octave above zero, so the remainder for negative steps is checked too.
        for (int step = -14; step < -7; ++step) {
            const int a = key.Alteration(step);
            EXPECT_EQ(a, key.Alteration(step + 21));
            sharps += a > 0;
            flats += a < 0;
        }
        EXPECT_EQ(code > 7 ? code - 7 : 0, sharps) << "code " << code;
        EXPECT_EQ(code < 7 ? 7 - code : 0, flats) << "code " << code;
    }
}

TEST(KeyTest, TransposeBySemitones)
{
    struct Case {
        int code, semitones;
        bool sharps;
        int preference, newCode, result;
    };
    // The result tells in which octave the new tonic lies: 7 above, -7 below, 0 the same. B flat
    // is 10, and 10 + 2 = 12 passes the octave. It does not count octaves, as -12 and -36 both
    // give -7.
    const Case cases[] = {
        { 7, 2, false, 0, 9, 0 },   // C -> D
        { 5, 2, false, 0, 7, 7 },   // Bb -> C, tonic passes the octave
        { 7, -1, false, 0, 0, -7 }, // C -> Cb
        { 7, -1, true, 0, 12, -7 }, // C -> B
        { 7, 1, true, 0, 14, 0 },   // C -> C#
        { 7, 1, true, 1, 2, 0 },    // C -> Db (preference 1 keeps code 2)
        { 7, 1, true, 2, 2, 0 },
        { 7, 6, false, 0, 1, 0 },   // C -> Gb
        { 7, -12, false, 0, 7, -7 },
        { 1, 0, false, 0, 1, 0 },   // re-spelled, stays Gb
        { 1, 0, true, 0, 13, 0 },   // re-spelled to F#
        { 1, 0, true, 1, 13, 0 },
        { 1, 0, true, 2, 1, 0 },    // preference 2 keeps everything
        { 2, 0, true, 1, 2, 0 },    // inside 2..12 for preference 1
        { 13, 0, false, 0, 1, 0 },  // F# re-spelled to Gb
        { 7, -36, false, 0, 7, -7 },
    };
    for (const Case& c : cases) {
        // Minor is not the default mode, so a transposition that reset the mode would be noticed.
        Key key(static_cast<unsigned char>(c.code), Key::MINOR);
        const int r = key.Transpose(c.semitones, c.sharps, static_cast<Key::PREFERENCE>(c.preference));
        EXPECT_EQ(c.newCode, key.Code()) << "code " << c.code << " by " << c.semitones;
        EXPECT_EQ(c.result, r) << "code " << c.code << " by " << c.semitones;
        EXPECT_EQ(Key::MINOR, key.Mode());
    }
}

TEST(KeyTest, TransposeByInterval)
{
    struct Case {
        int code, step, modification;
        bool up;
        int newCode, result;
    };
    // Modifications run from 0, diminished, over minor, perfect and major to 4, augmented. The
    // interval fixes the spelling: C sharp and D flat are both one semitone above C but get codes
    // 14 and 2.
    const Case cases[] = {
        { 7, 1, 3, true, 9, 0 },   // C + major second = D
        { 7, 0, 4, true, 14, 0 },  // C + augmented prime = C#
        { 7, 1, 1, true, 2, 0 },   // C + minor second = Db
        { 8, 3, 2, true, 7, 7 },   // G + fourth = C above
        { 7, 2, 3, false, 3, -7 }, // C - major third = Ab
        { 7, 3, 4, true, 13, 0 },  // C + augmented fourth = F#
        { 7, 4, 0, true, 1, 0 },   // C + diminished fifth = Gb
        { 7, 6, 3, true, 12, 0 },  // C + major seventh = B
    };
    for (const Case& c : cases) {
        Key key(static_cast<unsigned char>(c.code));
        const int r = key.Transpose(Interval(c.step, c.modification, c.up));
        EXPECT_EQ(c.newCode, key.Code()) << "code " << c.code << " step " << c.step;
        EXPECT_EQ(c.result, r) << "code " << c.code << " step " << c.step;
    }
}

TEST(KeyTest, ChromaticIntervalAndEquality)
{
    // The last argument gives the direction. From C up to G are 7 semitones, from G up to C are 5,
    // and from G down to C are 7 again.
    EXPECT_EQ(7, Key(7).ChromaticInterval(Key(8), true));
    EXPECT_EQ(5, Key(8).ChromaticInterval(Key(7), true));
    EXPECT_EQ(7, Key(8).ChromaticInterval(Key(7), false));

    // Code 15 lies beyond the last signature, 14, and there the mode does not count for equality.
    EXPECT_EQ(Key(15, Key::MAJOR), Key(15, Key::MINOR));
    EXPECT_NE(Key(7, Key::MAJOR), Key(7, Key::MINOR));
    EXPECT_NE(Key(7), Key(8));
    EXPECT_EQ(Key(9, Key::MINOR), Key(9, Key::MINOR));
}

TEST(KeyTest, RadiosFromChromaticGivesAnIntervalOfThatSize)
{
    for (int s = 0; s <= 12; ++s) {
        int index = -1, modification = -1, step = -1;
        Key::RadiosFromChromatic(s, &index, &modification, &step);
        EXPECT_GE(index, 0);
        EXPECT_LE(index, 25);
        EXPECT_EQ(s, Interval::Semitones(step, modification)) << "semitones " << s;
    }
    int index = -1, modification = -1, step = -1;
    Key::RadiosFromChromatic(7, &index, &modification, &step);
    EXPECT_EQ(14, index);
    EXPECT_EQ(4, step);
    EXPECT_EQ(Interval::PERFECT, modification);
    // Outside 0 to 12 the outputs must stay untouched, which the value 99 makes visible.
    index = modification = step = 99;
    Key::RadiosFromChromatic(13, &index, &modification, &step);
    EXPECT_EQ(99, index);
    // Null pointers are accepted here as well, together with a size below the range.
    Key::RadiosFromChromatic(-1, &index, nullptr, nullptr);
    EXPECT_EQ(99, index);
}
