/*
 * Translates a Roman numeral into function-theory parameters, and draws and stores the numeral
 * itself. The translation first settles special cases, then picks a function by degree, mode and
 * third, and compares the numeral's pitches with those of the function's chord; whatever differs
 * is recorded as an added interval. The bass is chosen last, because it depends on the recorded
 * intervals. The chord is built from these parameters, while text and XML work on the plain
 * fields.
 */
#include "harmony/InterpretationRomanNumeral.h"

#include "base/Key.h"
#include "harmony/HarmonyData.h"
#include "harmony/HarmonyTools.h"
#include "musictext/MusicMultiString.h"

#include <algorithm>

namespace VezEdaviv {

using namespace HarmonyTools;

namespace {

// One table row; function, parallel and secondaryDominant use the codes of FunctionChord and are
// copied into the result.
struct RomanFunction
{
    int function;
    int parallel;
    int secondaryDominant;
    // Zero-based scale step on which the function's chord has its root, used to read its other
    // members from functionScale; 4 is the fifth step, as for a dominant.
    int q;
};

// By degree 1..7 and third lowered, unaltered, raised.
const RomanFunction romanMajorTable[7][3] = {
    {{4, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}},
    {{2, 2, 0, 1}, {2, 2, 0, 1}, {8, 0, 0, 4}},
    {{3, 2, 0, 2}, {3, 2, 0, 2}, {3, 0, 3, 4}},
    {{5, 0, 0, 3}, {2, 0, 0, 3}, {2, 0, 0, 3}},
    {{6, 0, 0, 4}, {3, 0, 0, 4}, {3, 0, 0, 4}},
    {{1, 2, 0, 5}, {1, 2, 0, 5}, {3, 0, 4, 4}},
    {{3, 0, 5, 4}, {3, 0, 5, 4}, {3, 0, 5, 4}},
};

// Minor keys; the fifth degree always uses the major table.
const RomanFunction romanMinorTable[7][3] = {
    {{4, 0, 0, 0}, {4, 0, 0, 0}, {1, 0, 0, 0}},
    {{8, 0, 0, 4}, {8, 0, 0, 4}, {8, 0, 0, 4}},
    {{4, 1, 0, 2}, {4, 1, 0, 2}, {4, 1, 0, 2}},
    {{5, 0, 0, 3}, {5, 0, 0, 3}, {2, 0, 0, 3}},
    {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {{5, 1, 0, 2}, {5, 1, 0, 5}, {5, 1, 0, 2}},
    {{7, 0, 0, 3}, {6, 1, 0, 6}, {6, 1, 0, 2}},
};

const char* const romanNumerals[7] = {"I", "II", "III", "IV", "V", "VI", "VII"};

struct RomanAddedInterval
{
    int interval;
    int alteration;
};

// The bass interval of an inversion; with a recorded 4, 6 or 8 the bass is
// that interval instead of the third, fifth or seventh.
int romanBassOfInversion(int inversion, const FunctionChord& c)
{
    // Looks at add1 and add2 of the result, so these must be set before the call. First inversion
    // with a recorded 4 puts the 4 in the bass.
    auto recorded = [&](int k) { return c.add1 == k || c.add2 == k; };
    switch (inversion) {
    case 1: return recorded(4) ? 4 : 3;
    case 2: return recorded(6) ? 6 : 5;
    case 3: return recorded(8) ? 8 : 7;
    case 4: return 9;
    default: return 0;
    }
}


} // namespace

FunctionChord InterpretationRomanNumeral::functionParameters(bool minor) const
{
    FunctionChord result;
    // Rejected values answer a default FunctionChord with function 0. Past this point degree - 1
    // and alterationThird + 1 are valid table indexes.
    if (degree < 1 || degree > 7 || alteration < -1 || alteration > 1 || alterationThird < -1 || alterationThird > 1
        || inversion < 0 || inversion > 4)
        return result;

    RomanAddedInterval added[2];
    int addedCount = 0;
    if (add1 > 0)
        added[addedCount++] = {add1, accidentalOf(alter1)};
    if (add2 > 0)
        added[addedCount++] = {add2, accidentalOf(alter2)};
    if (addedCount == 2 && added[1].interval < added[0].interval)
        std::swap(added[0], added[1]);
    auto isAdded = [&](int k) {
        for (int i = 0; i < addedCount; ++i)
            if (added[i].interval == k)
                return true;
        return false;
    };
    // Answers 0 for an absent interval too, so isAdded has to be asked first. If both entries name
    // the same interval, the first one counts.
    auto addedAlteration = [&](int k) {
        for (int i = 0; i < addedCount; ++i)
            if (added[i].interval == k)
                return added[i].alteration;
        return 0;
    };

    result.shortened = shortened;
    // Degree 5 uses the major scale in minor keys too, which gives it a major third: scale[6] is
    // 11 instead of 10.
    const int* scale = (minor && degree != 5) ? minorScale : majorScale;
    int inv = inversion;

    // The Neapolitan sixth.
    if (degree == 2 && alteration == -1 && alterationThird == 0 && addedCount == 0 && inv >= 1) {
        // Expressed through the minor subdominant, whose root is the third of the lowered II
        // chord. In C the chord is Db F Ab; its first inversion has F in the bass, the root of F
        // minor, hence inv - 1 and bass 0.
        result.function = 5;
        result.add1 = 15;
        result.bass = romanBassOfInversion(inv - 1, result);
        return result;
    }

    RomanFunction row;
    // Semitones from the tonic to the root of the function's chord.
    int rootPitch;
    const int third = alterationThird + 1;
    if (minor && degree != 5) {
        // Minor keys other than on degree 5 are settled here, so the tests for degrees 1, 2, 3, 6
        // and 7 below concern major keys.
        row = romanMinorTable[degree - 1][third];
        rootPitch = scale[degree - 1];
    } else if (degree == 1 && isAdded(7) && addedAlteration(7) == -1) {
        row = {3, 0, 1, 4}; // the dominant of the subdominant
        rootPitch = 0;
    } else if (alteration == -1 && degree == 3) {
        // In C this is Eb, the "P" of t, 3 semitones above the tonic. The next two branches borrow
        // from s in the same way.
        row = {4, 1, 0, 2};
        rootPitch = 3;
    } else if (alteration == -1 && degree == 6) {
        row = {5, 1, 0, 5};
        rootPitch = 8;
    } else if (alteration == -1 && degree == 2) {
        row = {5, 3, 0, 5};
        rootPitch = 1;
    } else if (degree == 7 && alteration == -1) {
        row = {7, 0, 0, 3};
        rootPitch = 10;
    } else if (degree == 7 && alteration == 0 && alterationThird == 0 && addedCount <= 1 && !shortened && inv <= 3) {
        // The shortened dominant seventh: intervals counted from the left-out root.
        RomanAddedInterval moved[2];
        int movedCount = 0;
        // Counting from the left-out root adds two steps: on B in C major a 7 is A, the ninth
        // above G, so 7 + 2 = 9.
        for (int i = 0; i < addedCount; ++i)
            moved[movedCount++] = {added[i].interval >= 1 && added[i].interval <= 7 ? added[i].interval + 2
                                                                                      : added[i].interval,
                                   added[i].alteration};
        bool hasSeventh = false;
        for (int i = 0; i < movedCount; ++i)
            hasSeventh = hasSeventh || moved[i].interval == 7;
        // The numeral's own fifth is the dominant's seventh, so 7 is needed unless an added 5 has
        // already become one. At most one interval was moved before, so the second slot is free.
        if (!hasSeventh)
            moved[movedCount++] = {7, 0};
        // An added 7 leaves the order 9, 7 here; the swap puts the 7 into add1.
        if (movedCount == 2 && moved[1].interval < moved[0].interval)
            std::swap(moved[0], moved[1]);
        result.function = 3;
        result.shortened = true;
        result.add1 = moved[0].interval;
        result.alter1 = moved[0].alteration;
        if (movedCount == 2) {
            result.add2 = moved[1].interval;
            result.alter2 = moved[1].alteration;
        }
        // The bass moves up one chord member as well: first inversion passes 2 and gets bass 5,
        // third inversion passes 4 and gets 9. A fourth inversion would have no entry, hence the
        // limit in the condition.
        result.bass = romanBassOfInversion(inv > 0 ? inv + 1 : 0, result);
        return result;
    } else {
        row = romanMajorTable[degree - 1][third];
        rootPitch = scale[degree - 1];
    }
    result.function = row.function;
    result.parallel = row.parallel;
    result.secondaryDominant = row.secondaryDominant;

    // Members whose pitch differs between the numeral's chord and the
    // function's chord, and every added interval, become added intervals.
    const int* functionScale = (row.function >= 4 && row.function <= 6) ? minorScale : majorScale;
    // The numeral's own members in ascending order. With no more than two added intervals, at most
    // five entries are used.
    int members[8];
    int memberCount = 0;
    members[memberCount++] = 1;
    // An added 2 or 4 displaces the third unless 3 is recorded with it: 4 alone gives 1, 4, 5.
    if (isAdded(2) || isAdded(4)) {
        for (int k = 2; k <= 4; ++k)
            if (isAdded(k))
                members[memberCount++] = k;
    } else {
        members[memberCount++] = 3;
    }
    if (isAdded(6)) {
        // A 6 displaces the fifth in the same way; 5 and 6 recorded together keep both.
        if (isAdded(5))
            members[memberCount++] = 5;
        members[memberCount++] = 6;
    } else {
        members[memberCount++] = 5;
    }
    for (int k = 7; k <= 9; ++k)
        if (isAdded(k))
            members[memberCount++] = k;

    // These triads have a diminished fifth in the key. With a raised third the fifth goes up too
    // and becomes perfect, as in D F# A in C minor.
    const bool raisedFifth = alterationThird == 1 && ((minor && degree == 2) || (!minor && degree == 7));
    int recordCount = 0;
    for (int i = 0; i < memberCount; ++i) {
        const int k = members[i];
        int numeralPitch = scale[mod(degree - 1 + k - 1, 7)];
        // An added interval takes its own alteration and ignores those of the root and third.
        if (isAdded(k))
            numeralPitch += addedAlteration(k);
        else if (k == 1)
            numeralPitch += alteration;
        else if (k == 3)
            numeralPitch += alterationThird;
        if (k == 5 && raisedFifth)
            numeralPitch += 1;
        const int functionPitch = rootPitch + functionScale[mod(row.q + k - 1, 7)] - functionScale[row.q];
        // The + 1 makes 1 mean equal, 0 a semitone lower and 2 a semitone higher, and mod drops
        // octaves. In the same case the numeral has 11 - 1 = 10, so 10 + 2 + 1 = 13 gives 1 and
        // the 7 is stored with alteration 0.
        const int d = mod(numeralPitch - functionPitch + 1, 12);
        if (d == 1 && !isAdded(k))
            continue;
        // The result has two slots; a further difference is counted but not stored.
        if (recordCount == 0) {
            result.add1 = k;
            result.alter1 = d - 1;
        } else if (recordCount == 1) {
            result.add2 = k;
            result.alter2 = d - 1;
        }
        ++recordCount;
    }
    result.bass = romanBassOfInversion(inv, result);
    return result;
}

void InterpretationRomanNumeral::toHarmony(HarmonyData* record, const Key& key) const
{
    // The mode decides the function: VI becomes "p" of T in major but "P" of s in minor.
    functionChordToHarmony(functionParameters(key.IsMinor()), record, key);
}

MusicMultiString* InterpretationRomanNumeral::createText(const QFont& font) const
{
    if (degree == 0 && alteration == 0)
        return singleText(font, emptyText);
    // Numerals and inversion letters outside their tables (foreign files).
    if (degree < 1 || degree > 7 || inversion < 0 || inversion > 4)
        return singleText(font, emptyText);

    const int P = pixelSize(font);
    const QFont small = smallFont(font);
    auto* symbol = new MusicMultiString;
    // The numeral's rectangle anchors the stroke and the marks on its right, so they don't depend
    // on pieces added in between.
    const QRectF numeral = addPiece(symbol, font, QString::fromLatin1(romanNumerals[degree - 1]), QPointF(0, 0));
    if (shortened)
        symbol->addStroke(QLineF(numeral.topLeft(), numeral.bottomRight()), 30);
    if (alteration != 0)
        addPiece(symbol, small, alteration == -1 ? flatSign() : sharpSign(), QPointF(-0.3 * P, -R(0.4 * P)));
    const double right = numeral.right() + R(0.05 * P);
    if (alterationThird != 0)
        addPiece(symbol, small, alterationThird == -1 ? flatSign() : sharpSign(), QPointF(right, -R(0.4 * P)));
    // The range test above keeps the index within the four letters: inversion 1 gives b and 4
    // gives e.
    if (inversion > 0)
        addPiece(symbol, small, QString(QStringLiteral("bcde").at(inversion - 1)), QPointF(right, R(0.4 * P)));
    // The added intervals stack upward in steps of 0.5 P. A mark for the third takes the 0.4 P
    // height, so both then move up one step.
    if (add1 > 0)
        addPiece(symbol, small, QString::number(add1) + intervalMark(alter1),
                 QPointF(right, alterationThird != 0 ? -R(0.9 * P) : -R(0.4 * P)));
    if (add2 > 0)
        addPiece(symbol, small, QString::number(add2) + intervalMark(alter2),
                 QPointF(right, alterationThird != 0 ? -R(1.4 * P) : -R(0.9 * P)));
    return symbol;
}

// Makes no range test itself; createText and functionParameters test degree and inversion before
// indexing with them.
int InterpretationRomanNumeral::ReadXML(XmlNode element)
{
    readDegreeChild(element, "base", &degree, &alteration);
    readIntChild(element, "alterationThird", &alterationThird);
    readIntChild(element, "inversion", &inversion);
    readIntChild(element, "add1", &add1);
    readIntChild(element, "alter1", &alter1);
    readIntChild(element, "add2", &add2);
    readIntChild(element, "alter2", &alter2);
    readFlagChild(element, "shortened", &shortened);
    return 0;
}

// Writes the raw fields and not the derived function, so the numeral can be read back. The child
// names must match those in ReadXML.
int InterpretationRomanNumeral::WriteXML(XmlNode parent) const
{
    XmlNode element = parent.addChild("interpretation");
    element.addAttribute("type", "romanNumeral");
    writeDegreeChild(element, "base", degree, alteration);
    writeIntChild(element, "alterationThird", alterationThird);
    writeIntChild(element, "inversion", inversion);
    writeIntChild(element, "add1", add1);
    writeIntChild(element, "alter1", alter1);
    writeIntChild(element, "add2", add2);
    writeIntChild(element, "alter2", alter2);
    writeIntChild(element, "shortened", shortened ? 1 : 0);
    return 0;
}

} // namespace VezEdaviv
