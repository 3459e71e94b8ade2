/*
 * Turns a column of figures over a bass note into chord tones, draws it as a symbol and stores it
 * as XML. figuresToTones() completes short figures, adds the implied third and fifth, sorts the
 * intervals from the bass upward and spells them by the key signature; toHarmony() hands the
 * result to buildTones(). The bass note must be set on the object before that, because neither
 * ReadXML() nor Clone() supplies it. A dash or an anticipation slash yields no tones, only a sign.
 */
#include "harmony/InterpretationFiguredBass.h"

#include "base/Key.h"
#include "harmony/HarmonyData.h"
#include "harmony/HarmonyTools.h"
#include "musictext/MusicMultiString.h"

#include <QVarLengthArray>

#include <algorithm>

namespace VezEdaviv {

using namespace HarmonyTools;

namespace {

// A figure split into its leading digits and its accidental text.
void figuredSplitFigure(const QString& figure, QString* digits, QString* accidental)
{
    // Only 0 to 9 count as digits, so "4#" gives "4" and "#", while a lone "b" gives empty digits
    // and "b".
    int n = 0;
    while (n < figure.size() && figure.at(n) >= QLatin1Char('0') && figure.at(n) <= QLatin1Char('9'))
        ++n;
    *digits = figure.left(n);
    *accidental = figure.mid(n);
}

QString figuredAccidentalSign(const QString& accidental)
{
    if (accidental == QLatin1String("bb"))
        return doubleFlatSign();
    if (accidental == QLatin1String("b"))
        return flatSign();
    if (accidental == QLatin1String("N"))
        return naturalSign();
    if (accidental == QLatin1String("#"))
        return sharpSign();
    if (accidental == QLatin1String("x"))
        return doubleSharpSign();
    // Other text, such as "+" or an empty accidental, is drawn as it was written.
    return accidental;
}

// One collected tone above the bass. The index is not folded into an octave: a ninth has index 8,
// a second index 1, so both can stand in one chord.
struct FigureInterval
{
    int index;      // interval number - 1 above the bass
    int alteration; // against the natural letter
};

} // namespace

HarmonyInterpretation* InterpretationFiguredBass::Clone() const
{
    // Filled field by field, since the copy constructor would bring the bass note along. A field
    // added to the class must be added here as well, or clones lose it.
    auto* copy = new InterpretationFiguredBass;
    copy->numerals = numerals;
    copy->isChord = isChord;
    copy->isAnticipation = isAnticipation;
    return copy;
}

void InterpretationFiguredBass::figuresToTones(int fifths, ChordTones* tones) const
{
    tones->clear();
    if (!isChord || isAnticipation)
        return;
    // Letters run from 0 to 6 here, while bassStep counts from 1 and uses 0 for an unset bass.
    const int L = bassStep >= 1 ? mod(bassStep - 1, 7) : 0;
    // Pitch class of the bass. The alteration is reduced before the sum, so a large value cannot
    // overflow it; C flat becomes 0 + 11 = 11.
    const int B = mod(majorScale[L] + mod(bassAlteration, 12), 12);

    // The key signature's alteration of each letter.
    int signature[7] = {0, 0, 0, 0, 0, 0, 0};
    static const int sharpOrder[7] = {3, 0, 4, 1, 5, 2, 6}; // F C G D A E B
    static const int flatOrder[7] = {6, 2, 5, 1, 4, 0, 3};  // B E A D G C F
    // A signature beyond seven accidentals is cut to seven, the length of the order tables. With
    // fifths 2 the loop marks letters 3 and 0, F and C sharp.
    for (int i = 0; i < std::min(7, std::abs(std::max(-7, std::min(7, fifths)))); ++i) {
        if (fifths > 0)
            signature[sharpOrder[i]] = 1;
        else
            signature[flatOrder[i]] = -1;
    }

    QVarLengthArray<FigureInterval, 16> intervals;
    auto present = [&](int index) {
        for (const FigureInterval& iv : intervals)
            if (iv.index == index)
                return true;
        return false;
    };

    // A single "0" asks for the bass alone, so the implied third and fifth are left out.
    if (numerals.size() == 1 && numerals.first() == QLatin1String("0")) {
        intervals.append({0, reduceAlteration(B - majorScale[L])});
    } else {
        QStringList figures = numerals;
        // Abbreviated figures are written out first: "2" becomes 2 4 6, and a pair such as "2 4"
        // or "3 4" gains its 6. Without this the loop below would see no sixth and add a fifth
        // instead.
        if (figures.size() == 1 && figures.at(0).startsWith(QLatin1Char('2'))) {
            figures << QStringLiteral("4") << QStringLiteral("6");
        } else if (figures.size() == 2
                   && (figures.at(0).startsWith(QLatin1Char('2')) || figures.at(0).startsWith(QLatin1Char('3'))
                       || figures.at(0) == QLatin1String("b"))
                   && figures.at(1).startsWith(QLatin1Char('4'))) {
            figures << QStringLiteral("6");
        }
        bool noThird = false;
        bool noFifth = false;
        for (const QString& figure : figures) {
            QString digits;
            QString accidental;
            figuredSplitFigure(figure, &digits, &accidental);
            // An accidental without a number belongs to the third.
            if (digits.isEmpty()) {
                if (accidental.isEmpty())
                    continue;
                digits = QStringLiteral("3");
            }
            // The bass is added later, so "1" is skipped. Nine digits at most keep toInt() and the
            // octave sum 12 * (position / 7) within an int.
            if (digits == QLatin1String("1") || digits.size() > 9)
                continue;
            const int n = digits.toInt();
            if (n < 1)
                continue;
            // A written fourth displaces the implied third and a sixth displaces the fifth, also
            // an octave higher: "6" gives 1 3 6, "4" gives 1 4 5, "7" gives 1 3 5 7.
            if (n == 3 || n == 4 || n == 10 || n == 11)
                noThird = true;
            if (n == 5 || n == 6 || n == 12 || n == 13)
                noFifth = true;
            const int index = n - 1;
            // The first of two equal figures wins.
            if (present(index))
                continue;
            const int letter = mod(L + index, 7);
            // Sharps and flats shift what the signature gives the letter, while "N" discards it.
            // Over E without a signature, "#" means letter (2 + 2) mod 7 = 4, G, raised to G
            // sharp.
            int alteration = signature[letter];
            if (accidental == QLatin1String("#") || accidental == QLatin1String("+"))
                alteration += 1;
            else if (accidental == QLatin1String("x"))
                alteration += 2;
            else if (accidental == QLatin1String("b"))
                alteration -= 1;
            else if (accidental == QLatin1String("bb"))
                alteration -= 2;
            else if (accidental == QLatin1String("N"))
                alteration = 0;
            intervals.append({index, alteration});
        }
        // Implied tones come after the written ones, so a figure that is present keeps its
        // accidental.
        if (!present(0))
            intervals.append({0, reduceAlteration(B - majorScale[L])});
        if (!noThird && !present(2))
            intervals.append({2, signature[mod(L + 2, 7)]});
        if (!noFifth && !present(4))
            intervals.append({4, signature[mod(L + 4, 7)]});
    }
    // Puts index 0, the bass, first; the loop below measures from entry 0 and callers expect the
    // bass there.
    std::stable_sort(intervals.begin(), intervals.end(),
                     [](const FigureInterval& a, const FigureInterval& b) { return a.index < b.index; });

    // If there are more intervals than slots, the highest ones are dropped.
    const int count = std::min<int>(ChordTones::Size, intervals.size());
    int lowest = 0;
    for (int i = 0; i < count; ++i) {
        const int position = L + intervals[i].index;
        // Height counted from the C below the bass, with an octave added for each pass beyond B.
        const int pitch = majorScale[position % 7] + intervals[i].alteration + 12 * (position / 7);
        if (i == 0)
            lowest = pitch;
        const int letter = position % 7;
        tones->steps[i] = letter;
        // The distance from the bass is added to B and compared with the natural letter. G sharp
        // over E: 4 + (8 - 4) - 7 = 1. The C above that E gives 4 + (12 - 4) - 0 = 12, so the
        // argument may lie an octave off the wanted 0.
        tones->alterations[i] = accidentalOf(B + (pitch - lowest) - majorScale[letter]);
        tones->members[i] = quint8(intervals[i].index + 1);
    }
}

void InterpretationFiguredBass::toHarmony(HarmonyData* record, const Key& key) const
{
    // The bass is the first entry already: the same arrays serve both ways.
    ChordTones tones;
    // Only the signature is passed on; the mode of the key plays no part in reading figures.
    figuresToTones(key.Signature(), &tones);
    buildTones(record, tones, tones);
}

MusicMultiString* InterpretationFiguredBass::createText(const QFont& font) const
{
    // The order matters: a dash wins over the slash if both flags call for a sign, and either
    // hides the figures.
    if (!isChord)
        return singleText(font, QStringLiteral("-"));
    if (isAnticipation)
        return singleText(font, QStringLiteral("/"));
    if (numerals.isEmpty())
        return new MusicMultiString;
    if (numerals.first() == QLatin1String("!"))
        return singleText(font, emptyText);

    const int P = pixelSize(font);
    auto* symbol = new MusicMultiString;
    for (int i = 0; i < numerals.size(); ++i) {
        QString digits;
        QString accidental;
        figuredSplitFigure(numerals.at(i), &digits, &accidental);
        // Figures stand 0.8 of the pixel size apart: for P = 10 the offsets are 8, 0 and -8, so
        // the first figure is the lowest.
        addPiece(symbol, font, digits + figuredAccidentalSign(accidental), QPointF(0, R((0.8 - 0.8 * i) * P)));
    }
    return symbol;
}

int InterpretationFiguredBass::ReadXML(XmlNode element)
{
    const XmlNode list = element.child("numerals");
    // A list in the file replaces the present figures; without one they stay as they are.
    if (!list.isEmpty()) {
        numerals.clear();
        for (XmlNode numeral = list.firstChild("numeral"); !numeral.isEmpty(); numeral = numeral.nextSibling("numeral"))
            numerals.append(QString::fromUtf8(numeral.text()));
    }
    readFlagChild(element, "isChord", &isChord);
    readFlagChild(element, "isAnticipation", &isAnticipation);
    return 0;
}

int InterpretationFiguredBass::WriteXML(XmlNode parent) const
{
    // The child names must match those in ReadXML(), or the values are lost on reloading.
    XmlNode element = parent.addChild("interpretation");
    element.addAttribute("type", "figuredBass");
    XmlNode list = element.addChild("numerals");
    for (const QString& numeral : numerals)
        list.addChild("numeral").setText(numeral.toUtf8().constData());
    writeIntChild(element, "isChord", isChord ? 1 : 0);
    writeIntChild(element, "isAnticipation", isAnticipation ? 1 : 0);
    return 0;
}

} // namespace VezEdaviv
