/*
 * Builds chords from function-theory parameters and draws and stores such a chord. buildChord()
 * finds the root from tables of offsets above the tonic, collects up to five members with their
 * alterations, drops the root or moves the bass to the front if asked, and spells each member from
 * a scale. functionChordToHarmony() runs it twice, in root position and with the bass, and passes
 * both results to buildTones(). Values read from XML are stored unchecked; buildChord() and
 * createText() do the range checks.
 */
#include "harmony/InterpretationFunctionTheory.h"

#include "base/Key.h"
#include "harmony/HarmonyData.h"
#include "harmony/HarmonyTools.h"
#include "musictext/MusicMultiString.h"
#include "musictext/MusicText.h"

#include <algorithm>

namespace VezEdaviv {

using namespace HarmonyTools;

namespace {

// A distance in semitones and in letters. Both are needed for spelling: {3, 2} above C is E flat,
// while {3, 1} would be D sharp.
struct FunctionTheoryOffset
{
    int pitch;
    int step;
};

// Root of the functions 1..6 (T S D t s d) by parallel (none, P, p, G, g)
// above the key's tonic.
const FunctionTheoryOffset functionOffsets[6][5] = {
    {{0, 0}, {9, 5}, {9, 5}, {4, 2}, {4, 2}},
    {{5, 3}, {2, 1}, {2, 1}, {9, 5}, {9, 5}},
    {{7, 4}, {4, 2}, {4, 2}, {11, 6}, {11, 6}},
    {{0, 0}, {3, 2}, {3, 2}, {8, 5}, {8, 5}},
    {{5, 3}, {8, 5}, {8, 5}, {1, 1}, {1, 1}},
    {{7, 4}, {10, 6}, {10, 6}, {3, 2}, {3, 2}},
};

// Roots of the secondary-dominant targets (none, S, D, Tp, Sp, Dp).
const FunctionTheoryOffset targetOffsetsMajor[6] = {{0, 0}, {5, 3}, {7, 4}, {9, 5}, {2, 1}, {4, 2}};
// The first three equal the major table; the parallels lie elsewhere. In C minor they are E flat,
// A flat and B flat.
const FunctionTheoryOffset targetOffsetsMinor[6] = {{0, 0}, {5, 3}, {7, 4}, {3, 2}, {8, 5}, {10, 6}};

// One added or changed interval of step 8 of the builder.
void functionTheoryApplyInterval(int add, int alter, quint8* members, int* alterations)
{
    // Slot 2 holds the fifth and slot 1 the third, so a 6 or a 4 takes the place of that tone.
    // Sevenths and ninths match no branch because the builder has already placed them.
    if (add == 5 || add == 6) {
        members[2] = quint8(add);
        alterations[2] += alter;
    } else if (add >= 2 && add <= 4) {
        members[1] = quint8(add);
        alterations[1] += alter;
    } else if (add == 1) {
        alterations[0] += alter;
    }
}

bool functionTheoryNeighbours(int a, int b)
{
    // True for the pairs 1-2, 3-4 and 5-6 in either order.
    const int lo = std::min(a, b);
    return std::max(a, b) == lo + 1 && (lo == 1 || lo == 3 || lo == 5);
}


} // namespace

int buildChord(int fifths, bool minor, const FunctionChord& chord, ChordTones* tones)
{
    // Cleared before any check, so a rejected chord leaves no old tones. The 0 returned then is
    // also a valid pitch class and does not by itself signal failure.
    tones->clear();
    int function = chord.function;
    int add1 = chord.add1;
    int add2 = chord.add2;
    // 15 in either place stands for the whole chord: it forces function 5 with a lowered sixth
    // instead of the fifth. This must precede the range checks, since the new function indexes the
    // table with parallel.
    if (add1 == 15 || add2 == 15) {
        add1 = add2 = 15;
        if (function != 0)
            function = 5;
    }
    if (function < 1 || function > 8)
        return 0;
    // Functions 7 and 8 do not use the table, so their parallel value is ignored.
    if (function <= 6 && (chord.parallel < 0 || chord.parallel > 4))
        return 0;

    FunctionTheoryOffset offset;
    int q;
    if (function <= 6) {
        offset = functionOffsets[function - 1][chord.parallel];
        // q is the scale degree whose intervals the chord borrows, normally that of its root. The
        // two exceptions change the chord quality: function 5 with parallel 3 takes a major triad
        // from degree 5 instead of a diminished one from degree 1, and function 3 with parallel 4
        // takes a minor triad from degree 2 instead of a diminished one from degree 6.
        q = offset.step;
        if (function == 5 && chord.parallel == 3)
            q = 5;
        else if (function == 3 && chord.parallel == 4)
            q = 2;
    } else if (function == 7) {
        // These roots borrow a major triad from the major scale: degree 3 here, degree 4 for
        // function 8, whose seventh is therefore minor.
        offset = {10, 6};
        q = 3;
    } else {
        offset = {2, 1};
        q = 4;
    }
    // The function, not the mode of the key, picks the scale.
    const int* scale = (function >= 4 && function <= 6) ? minorScale : majorScale;

    const int tonic = tonicPitchClass(fifths, minor);
    const int tonicLetter = letterOfPitchClass(tonic, fifths);
    // An unknown target counts as none.
    const int target = chord.secondaryDominant >= 0 && chord.secondaryDominant <= 5 ? chord.secondaryDominant : 0;
    const FunctionTheoryOffset targetOffset = minor ? targetOffsetsMinor[target] : targetOffsetsMajor[target];
    // Offsets add up: in C major, function 3 with target 2 gives 7 + 7 = 14, pitch class 2, and
    // letter 4 + 4 = 8, reduced to 1, so the root is D.
    const int rootPitch = mod(tonic + offset.pitch + targetOffset.pitch, 12);
    const int rootLetter = mod(tonicLetter + offset.step + targetOffset.step, 7);

    // Members are numbered from the root, and count says how many of the slots are in use. A plain
    // triad uses the first three.
    quint8 members[ChordTones::Size] = {1, 3, 5, 7, 9};
    int alterations[ChordTones::Size] = {0, 0, 0, 0, 0};
    int count = 3;
    // Alterations count modulo the octave (the tones are pitch classes); so
    // values from foreign files cannot overflow the sums below.
    const int alter1 = mod(chord.alter1, 12);
    const int alter2 = mod(chord.alter2, 12);

    // Sevenths and ninths; a ninth brings the diatonic seventh with it.
    if (add2 == 15) {
        // In C minor this yields F, A flat and D flat.
        members[2] = 6;
        alterations[2] = -1;
    } else if (add2 == 7 && add1 != 9) {
        count = 4;
        alterations[3] = alter2;
    } else if (add1 == 7 && add2 == 9) {
        count = 5;
        alterations[3] = alter1;
        alterations[4] = alter2;
    } else if (add1 == 7) {
        count = 4;
        alterations[3] += alter1;
    } else if (add1 == 9 && add2 == 7) {
        count = 5;
        alterations[3] = alter2;
        alterations[4] = alter1;
    } else if (add1 == 9) {
        count = 5;
        // If both places hold a ninth, their alterations add up.
        alterations[4] = alter1 + (add2 == 9 ? alter2 : 0);
    } else if (add2 == 9) {
        count = 5;
        alterations[4] = alter2;
    }

    // Other intervals replace the fifth, the third or alter the root.
    if (add2 == 5 && add1 == 6) {
        members[3] = 6;
        alterations[2] += alter2;
        alterations[3] = alter1;
        count = 4;
    } else if (add2 == 6 && add1 == 5) {
        members[3] = 6;
        alterations[3] = alter2;
        alterations[2] += alter1;
        count = 4;
    } else {
        functionTheoryApplyInterval(add2, alter2, members, alterations);
        // For equal or neighbouring numbers add2 alone counts; a 3 and a 4, for instance, would
        // compete for the same slot.
        if (add1 != add2 && !functionTheoryNeighbours(add1, add2))
            functionTheoryApplyInterval(add1, alter1, members, alterations);
    }

    // A shortened dominant leaves out its root.
    if (chord.shortened && (function == 3 || function == 6 || function == 8)) {
        // Members keep their numbers relative to the missing root: 1 3 5 7 becomes 3 5 7. The
        // return value is still the pitch class of that root.
        for (int i = 0; i + 1 < ChordTones::Size; ++i) {
            members[i] = members[i + 1];
            alterations[i] = alterations[i + 1];
        }
        --count;
    }

    // The bass member goes first.
    if (chord.bass != 0 && count > 0) {
        // (taken modulo first: a bass from a foreign file may be any number)
        const int bassClass = mod(mod(chord.bass, 7) - 1, 7) + 1;
        int found = -1;
        // Octaves are ignored, so bass 9 and bass 2 both find the ninth.
        for (int i = 0; i < count && found < 0; ++i)
            if (mod(members[i] - 1, 7) + 1 == bassClass)
                found = i;
        // Failing that, the tone that replaced the wanted one serves: bass 5 finds a sixth, as (6
        // - 1) / 2 and (5 - 1) / 2 are both 2. Testing for a positive bass first keeps chord.bass
        // - 1 from overflowing.
        for (int i = 0; i < count && found < 0 && chord.bass > 0; ++i)
            if ((members[i] - 1) / 2 == (chord.bass - 1) / 2)
                found = i;
        // Rotation keeps the order of the other members: with bass 5, 1 3 5 7 becomes 5 7 1 3. A
        // bass the chord lacks leaves the order unchanged.
        for (int r = 0; r < found && found > 0; ++r) {
            const quint8 m = members[0];
            const int a = alterations[0];
            for (int i = 0; i + 1 < count; ++i) {
                members[i] = members[i + 1];
                alterations[i] = alterations[i + 1];
            }
            members[count - 1] = m;
            alterations[count - 1] = a;
        }
    }

    for (int i = 0; i < count; ++i) {
        const int c = members[i];
        // Interval within the scale, moved to the root; it may be negative or exceed an octave.
        // For the D chord above, member 3 gives 11 - 7 + 2 = 6 on letter 3, and 6 - 5 = 1 makes it
        // F sharp.
        const int pitch = scale[mod(q + c - 1, 7)] - scale[q] + rootPitch;
        const int letter = mod(rootLetter + c - 1, 7);
        tones->steps[i] = letter;
        tones->alterations[i] = accidentalOf(mod(alterations[i], 12) + pitch - majorScale[letter]);
        tones->members[i] = quint8(c);
    }
    return rootPitch;
}

void functionChordToHarmony(const FunctionChord& chord, HarmonyData* record, const Key& key)
{
    // Bass 0 skips the rotation, so both arrays hold the same tones and differ at most in their
    // order.
    FunctionChord rootPosition = chord;
    rootPosition.bass = 0;
    ChordTones withoutBass;
    ChordTones withBass;
    buildChord(key.Signature(), key.IsMinor(), rootPosition, &withoutBass);
    buildChord(key.Signature(), key.IsMinor(), chord, &withBass);
    HarmonyInterpretation::buildTones(record, withoutBass, withBass);
}

FunctionChord InterpretationFunctionTheory::parameters() const
{
    // Copied without checks; a new parameter has to be added here to reach buildChord().
    FunctionChord c;
    c.function = function;
    c.parallel = parallel;
    c.secondaryDominant = secondaryDominant;
    c.bass = bass;
    c.add1 = add1;
    c.alter1 = alter1;
    c.add2 = add2;
    c.alter2 = alter2;
    c.shortened = shortened;
    return c;
}

void InterpretationFunctionTheory::toHarmony(HarmonyData* record, const Key& key) const
{
    functionChordToHarmony(parameters(), record, key);
}

MusicMultiString* InterpretationFunctionTheory::createText(const QFont& font) const
{
    // Values outside the tables (from foreign files) show the placeholder.
    const bool known = function >= 1 && function <= 8 && (function > 6 || (parallel >= 0 && parallel <= 4));
    if (!known)
        return singleText(font, emptyText);

    const int P = pixelSize(font);
    const QFont small = smallFont(font);
    auto* symbol = new MusicMultiString;
    // The leading blank lets function index the string directly; the string for parallel works the
    // same way.
    const QString letters = QStringLiteral(" TSDtsdSD");
    QString letter(letters.at(function));
    if (function <= 6 && parallel >= 1)
        letter += QStringLiteral(" PpGg").at(parallel);
    QRectF block = addPiece(symbol, font, letter, QPointF(0, 0));
    // Functions 7 and 8 show their letter twice, slightly shifted. The block grows with it, so the
    // stroke, the bass number and the right column allow for both.
    if (function >= 7)
        block |= addPiece(symbol, font, letter, QPointF(R(0.3 * P), R(0.3 * P)));
    if (shortened)
        symbol->addStroke(QLineF(block.topLeft(), block.bottomRight()), 30);
    if (bass > 0) {
        auto* number = new MusicText(small, QString::number(bass));
        // The width is needed to centre the number below the letters.
        const QRectF b = number->bounds();
        symbol->addText(number, QPointF((block.left() + block.right() - b.width()) / 2,
                                        block.bottom() + b.height() / 2 + R(0.05 * P)));
    }
    const double right = block.right() + R(0.05 * P);
    // The added intervals are stacked to the right, add2 above add1, and the secondary target goes
    // below them.
    if (add1 > 0) {
        const QString number = add1 == 15 ? QStringLiteral("n") : QString::number(add1);
        addPiece(symbol, small, number + intervalMark(alter1), QPointF(right, -R(0.4 * P)));
    }
    if (add2 > 0)
        addPiece(symbol, small, QString::number(add2) + intervalMark(alter2), QPointF(right, -R(0.9 * P)));
    if (secondaryDominant >= 1 && secondaryDominant <= 5) {
        static const char* const labels[5] = {"S ", "D ", "Tp", "Sp", "Dp"};
        addPiece(symbol, small, QString::fromLatin1(labels[secondaryDominant - 1]), QPointF(right, R(0.4 * P)));
    }
    return symbol;
}

int InterpretationFunctionTheory::ReadXML(XmlNode element)
{
    // Values are taken as they come, even outside the tables.
    readIntChild(element, "function", &function);
    readIntChild(element, "parallel", &parallel);
    readIntChild(element, "secondaryDominant", &secondaryDominant);
    readIntChild(element, "bass", &bass);
    readIntChild(element, "add1", &add1);
    readIntChild(element, "alter1", &alter1);
    readIntChild(element, "add2", &add2);
    readIntChild(element, "alter2", &alter2);
    readFlagChild(element, "shortened", &shortened);
    return 0;
}

int InterpretationFunctionTheory::WriteXML(XmlNode parent) const
{
    // Uses the child names ReadXML() looks for; a name changed on one side alone loses that value
    // on reloading.
    XmlNode element = parent.addChild("interpretation");
    element.addAttribute("type", "functional");
    writeIntChild(element, "function", function);
    writeIntChild(element, "parallel", parallel);
    writeIntChild(element, "secondaryDominant", secondaryDominant);
    writeIntChild(element, "bass", bass);
    writeIntChild(element, "add1", add1);
    writeIntChild(element, "alter1", alter1);
    writeIntChild(element, "add2", add2);
    writeIntChild(element, "alter2", alter2);
    writeIntChild(element, "shortened", shortened ? 1 : 0);
    return 0;
}

} // namespace VezEdaviv
