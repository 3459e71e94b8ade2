/*
 * Treats a scale degree with figures as a function-theory chord, and also draws it and stores it
 * in XML. functionParameters sorts the added intervals into figures and matches them against a
 * compact direct rule and a table for the mode. toHarmony passes the resulting FunctionChord to
 * functionChordToHarmony, which fills the record. The rule texts are parsed once and then shared
 * by later lookups. Degrees 1 to 7 are the upper-case numerals and 8 to 14 the lower-case ones.
 */
#include "harmony/InterpretationDegrees.h"

#include "base/Key.h"
#include "harmony/HarmonyData.h"
#include "harmony/HarmonyTools.h"
#include "musictext/MusicMultiString.h"

#include <QStringList>
#include <QVector>

#include <algorithm>

namespace VezEdaviv {

using namespace HarmonyTools;

namespace {

// One combination of the rule tables: the numeral (upper case, "#" after it
// for a raised third), the figures from the largest down ("b" lowered, "#"
// raised) and the function-theory result: the function letter with its
// parallel letter ("DD" the double dominant), then "of:" and the target of a
// secondary dominant, "bass:" and the bass, "add:" and an added interval
// (">" lowered), "shortened".
struct DegreeRule
{
    const char* numeral;
    // Must run from the largest interval down, because the match compares the figures in order; an
    // empty text means that no figures are given.
    const char* figures;
    const char* result;
};

// Searched in major keys after degreeDirectRule has found nothing. The row "III#" with 6/5 becomes
// degree 3, raised third and figures 6 and 5, and its result has function 3 (D), secondaryDominant
// 3 (Tp), bass 3 and add1 7.
const DegreeRule degreeRulesMajor[] = {
    {"III", "5b/1b", "tP"},
    {"III", "6b/3b/1b", "tP bass:3"},
    {"III", "6/4b/1b", "tP bass:5"},
    {"III", "7b/5b/1b", "tP add:7"},
    {"III", "6b/5b/1b", "tP bass:3 add:7"},
    {"III", "4b/3b/1b", "tP bass:5 add:7"},
    {"III", "6b/2b/1b", "tP bass:7 add:7"},
    {"VI", "5b/1b", "sP"},
    {"VI", "6b/3b/1b", "sP bass:3"},
    {"VI", "6/4b/1b", "sP bass:5"},
    {"VI", "7b/5b/1b", "sP add:7"},
    {"VI", "6b/5b/1b", "sP bass:3 add:7"},
    {"VI", "4b/3b/1b", "sP bass:5 add:7"},
    {"VI", "6b/2b/1b", "sP bass:7 add:7"},
    {"VII", "1b", "dP"},
    {"VII", "6b/1b", "dP bass:3"},
    {"VII", "6/4b/1b", "dP bass:5"},
    {"VII", "7b/1b", "dP add:7"},
    {"VII", "6b/5b/1b", "dP bass:3 add:7"},
    {"VII", "4b/3b/1b", "dP bass:5 add:7"},
    {"VII", "6b/2b/1b", "dP bass:7 add:7"},
    {"II#", "", "DD"},
    {"II#", "6", "DD bass:3"},
    {"II", "6#/4", "DD bass:5"},
    {"II#", "7", "DD add:7"},
    {"II#", "6/5", "DD bass:3 add:7"},
    {"II", "6#/4/3", "DD bass:5 add:7"},
    {"II", "6/4#/2", "DD bass:7 add:7"},
    {"III#", "", "D of:Tp"},
    {"III", "6/3#/1#", "D of:Tp bass:3"},
    {"III", "6#/4", "D of:Tp bass:5"},
    {"III#", "7", "D of:Tp add:7"},
    {"III#", "6/5", "D of:Tp bass:3 add:7"},
    {"III#", "6#/4/3", "D of:Tp bass:5 add:7"},
    {"III", "4#/2", "D of:Tp bass:7 add:7"},
    {"VI#", "", "D of:Sp"},
    {"VI", "6/3#/1#", "D of:Sp bass:3"},
    {"VI", "6#/4", "D of:Sp bass:5"},
    {"VI#", "7", "D of:Sp add:7"},
    {"VI#", "6/5", "D of:Sp bass:3 add:7"},
    {"VI", "6#/4/3", "D of:Sp bass:5 add:7"},
    {"VI", "4#/2", "D of:Sp bass:7 add:7"},
    {"VII#", "", "D of:Dp"},
    {"VII", "6/3#/1#", "D of:Dp bass:3"},
    {"VII", "6#/4", "D of:Dp bass:5"},
    {"VII#", "7", "D of:Dp add:7"},
    {"VII#", "6/5", "D of:Dp bass:3 add:7"},
    {"VII#", "6#/4/3", "D of:Dp bass:5 add:7"},
    {"VII", "4#/2", "D of:Dp bass:7 add:7"},
    {"I", "", "D of:S"},
    {"I", "6", "D of:S bass:3"},
    {"I", "6/4", "D of:S bass:5"},
    {"I", "7b", "D of:S add:7"},
    {"I", "6/5b", "D of:S bass:3 add:7"},
    {"I", "4/3b", "D of:S bass:5 add:7"},
    {"I", "2/1b", "D of:S bass:7 add:7"},
    {"V", "9", "D add:9"},
    {"V", "13/7", "D bass:3 add:9"},
    {"V", "7/6/5", "D bass:5 add:9"},
    {"V", "11/4/2", "D bass:7 add:9"},
    {"VII", "", "D add:7 shortened"},
    {"II", "6b/3b", "s add:15"},
};

// Searched in minor keys before degreeDirectRule. The row with two "add:" parts fills both added
// intervals: 3 with -1 and 5 with -1.
const DegreeRule degreeRulesMinor[] = {
    {"II", "5#/3#", "DD"},
    {"II", "6/3#", "DD bass:3"},
    {"II", "6#/4/1#", "DD bass:5"},
    {"II", "7/5#/3#", "DD add:7"},
    {"II#", "6/5", "DD bass:3 add:7"},
    {"II", "6#/4/3", "DD bass:5 add:7"},
    {"II", "6#/4#/2", "DD bass:7 add:7"},
    {"I#", "", "D of:S"},
    {"I", "7b", "D of:S add:7"},
    {"V#", "9/7", "D add:9"},
    {"V", "13/7/1#", "D bass:3 add:9"},
    {"V", "7/6#/5", "D bass:5 add:9"},
    {"V", "11/4#/2", "D bass:7 add:9"},
    {"II", "", "DD add:3> add:5>"},
    {"II", "6b/3b", "s add:15"},
};

const char* const degreeUpperNumerals[7] = {"I", "II", "III", "IV", "V", "VI", "VII"};
// Degree 8 is index 0. The rule tables contain upper-case numerals alone, so degrees 8 to 14 can
// be resolved by degreeDirectRule but not by a table.
const char* const degreeLowerNumerals[7] = {"i", "ii", "iii", "iv", "v", "vi", "vii"};

struct DegreeFigure
{
    int interval;
    int alteration;
    // Comparing whole QVectors of figures relies on this operator. Both parts count, so a plain 5
    // does not match 5b.
    bool operator==(const DegreeFigure& o) const { return interval == o.interval && alteration == o.alteration; }
};

// A rule made ready for matching.
struct DegreeParsedRule
{
    int degree;
    int alterationThird;
    QVector<DegreeFigure> figures;
    FunctionChord result;
};

// Cuts one sign off the end and returns it as -1 or 1, leaving a text that can be compared or
// converted: "6#" becomes "6" with 1, "3>" becomes "3" with -1. Without a sign the text stays as
// it is and the result is 0.
int degreeTrailingAlteration(QString* text)
{
    if (text->endsWith(QLatin1Char('b'))) {
        text->chop(1);
        return -1;
    }
    if (text->endsWith(QLatin1Char('#')) || text->endsWith(QLatin1Char('>')) || text->endsWith(QLatin1Char('<'))) {
        const QChar c = text->at(text->size() - 1);
        text->chop(1);
        return c == QLatin1Char('>') ? -1 : 1;
    }
    return 0;
}

DegreeParsedRule degreeParseRule(const DegreeRule& rule)
{
    DegreeParsedRule parsed;
    QString numeral = QString::fromLatin1(rule.numeral);
    // The sign has to go first, since "II#" would equal none of the numerals.
    parsed.alterationThird = degreeTrailingAlteration(&numeral);
    parsed.degree = 0;
    for (int i = 0; i < 7; ++i)
        if (numeral == QLatin1String(degreeUpperNumerals[i]))
            parsed.degree = i + 1;
    // Skipping empty parts makes an empty text give no figures at all, as needed to match a degree
    // without added intervals.
    for (QString figure : QString::fromLatin1(rule.figures).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const int alteration = degreeTrailingAlteration(&figure);
        parsed.figures.append({figure.toInt(), alteration});
    }
    const QStringList tokens = QString::fromLatin1(rule.result).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    FunctionChord& r = parsed.result;
    const QString function = tokens.value(0);
    // The index is the function number stored in the result. The entries in degreeDirectRule use
    // the same numbers, so the two must change together.
    static const char* const functionLetters[9] = {"", "T", "S", "D", "t", "s", "d", "DS", "DD"};
    for (int f = 1; f <= 8; ++f) {
        const QString letter = QString::fromLatin1(functionLetters[f]);
        if (function == letter) {
            r.function = f;
        } else if (f <= 6 && function.size() == 2 && function.startsWith(letter)) {
            // The place of the second letter is the parallel number, and the leading space
            // reserves 0 for none: "tP" gives function 4 and parallel 1. "DD" also starts with D,
            // but its second letter is not in the list, so it is left to match entry 8.
            const int parallel = QStringLiteral(" PpGg").indexOf(function.at(1));
            if (parallel > 0) {
                r.function = f;
                r.parallel = parallel;
            }
        }
    }
    int addCount = 0;
    for (int i = 1; i < tokens.size(); ++i) {
        QString token = tokens.at(i);
        if (token == QLatin1String("shortened")) {
            r.shortened = true;
        } else if (token.startsWith(QLatin1String("of:"))) {
            // The index becomes secondaryDominant, so "of:Tp" gives 3.
            static const char* const targets[6] = {"", "S", "D", "Tp", "Sp", "Dp"};
            for (int t = 1; t <= 5; ++t)
                if (token.mid(3) == QLatin1String(targets[t]))
                    r.secondaryDominant = t;
        } else if (token.startsWith(QLatin1String("bass:"))) {
            r.bass = token.mid(5).toInt();
        } else if (token.startsWith(QLatin1String("add:"))) {
            token = token.mid(4);
            const int alteration = degreeTrailingAlteration(&token);
            // The first added interval goes to add1 and a later one to add2. A third would
            // overwrite the second, so a rule can carry two.
            if (addCount++ == 0) {
                r.add1 = token.toInt();
                r.alter1 = alteration;
            } else {
                r.add2 = token.toInt();
                r.alter2 = alteration;
            }
        }
    }
    return parsed;
}

// N comes from the array itself, so rows can be added to a table without adjusting a count.
template <int N>
QVector<DegreeParsedRule> degreeParseRules(const DegreeRule (&rules)[N])
{
    QVector<DegreeParsedRule> parsed;
    parsed.reserve(N);
    for (const DegreeRule& rule : rules)
        parsed.append(degreeParseRule(rule));
    return parsed;
}

const QVector<DegreeParsedRule>& degreeRulesOf(bool minor)
{
    // Both tables are parsed on the first call, whichever mode is asked for, and live until the
    // program ends, so the returned reference stays valid.
    static const QVector<DegreeParsedRule> major = degreeParseRules(degreeRulesMajor);
    static const QVector<DegreeParsedRule> minorRules = degreeParseRules(degreeRulesMinor);
    return minor ? minorRules : major;
}

// Degree, third and the full list of figures must be equal; there is no partial match. The first
// matching row wins, and result is left untouched when none matches.
bool degreeLookUpTable(bool minor, int degree, int alterationThird, const QVector<DegreeFigure>& figures, FunctionChord* result)
{
    for (const DegreeParsedRule& rule : degreeRulesOf(minor)) {
        if (rule.degree == degree && rule.alterationThird == alterationThird && rule.figures == figures) {
            *result = rule.result;
            return true;
        }
    }
    return false;
}

bool degreeDirectRule(bool minor, int degree, int alterationThird, const QVector<DegreeFigure>& figures, FunctionChord* result)
{
    // Handles unaltered chords alone. No figure pattern below has more than two numbers, so longer
    // lists can be turned away at once.
    if (alterationThird != 0 || figures.size() > 2)
        return false;
    for (const DegreeFigure& f : figures)
        if (f.alteration != 0)
            return false;
    // Links a degree to its function and parallel numbers, counted as in degreeParseRule.
    struct Entry
    {
        int degree;
        int function;
        int parallel;
    };
    // In major, degree 9 (ii) is function 2 with parallel 2, written Sp, and degree 13 (vi) is
    // function 1 with parallel 2, written Tp. In minor, degree 3 (III) is function 4 with parallel
    // 1, written tP.
    static const Entry majorEntries[] = {{1, 1, 0}, {4, 2, 0}, {5, 3, 0}, {8, 4, 0}, {9, 2, 2},
                                         {10, 3, 2}, {11, 5, 0}, {12, 6, 0}, {13, 1, 2}};
    static const Entry minorEntries[] = {{1, 1, 0}, {3, 4, 1}, {4, 2, 0}, {5, 3, 0}, {6, 5, 1},
                                         {7, 6, 1}, {8, 4, 0}, {11, 5, 0}, {12, 6, 0}};
    const Entry* found = nullptr;
    for (const Entry& e : minor ? minorEntries : majorEntries)
        if (e.degree == degree)
            found = &e;
    if (!found)
        return false;
    QVector<int> numbers;
    for (const DegreeFigure& f : figures)
        numbers.append(f.interval);
    // -1 stands for a figure pattern that is not known here, while 0 is a valid result meaning
    // that no bass is given. The patterns are written from the largest number down and depend on
    // the sorting done by functionParameters.
    int bass = -1;
    bool seventh = false;
    if (numbers.isEmpty())
        bass = 0;
    else if (numbers == QVector<int>{6})
        bass = 3;
    else if (numbers == QVector<int>{6, 4})
        bass = 5;
    else if (numbers == QVector<int>{7})
        bass = 0, seventh = true;
    else if (numbers == QVector<int>{6, 5})
        bass = 3, seventh = true;
    else if (numbers == QVector<int>{4, 3})
        bass = 5, seventh = true;
    else if (numbers == QVector<int>{2})
        bass = 7, seventh = true;
    if (bass < 0)
        return false;
    *result = FunctionChord();
    // vi with 6 and 5 in major gives function 1, parallel 2, bass 3 and add1 7. The result is
    // reset first so that nothing from an earlier use remains.
    result->function = found->function;
    result->parallel = found->parallel;
    result->bass = bass;
    if (seventh)
        result->add1 = 7;
    return true;
}

} // namespace

FunctionChord InterpretationDegrees::functionParameters(bool minor) const
{
    // The given intervals from the largest down.
    QVector<DegreeFigure> figures;
    // An interval of 0 or less marks an unused slot, and its alteration is then ignored.
    const int adds[3][2] = {{add1, alter1}, {add2, alter2}, {add3, alter3}};
    for (const auto& a : adds)
        if (a[0] > 0)
            figures.append({a[0], a[1]});
    // The order in which the intervals were entered must not matter: 1b and 5b become 5b/1b, the
    // form used in the tables. Equal intervals keep their entered order.
    std::stable_sort(figures.begin(), figures.end(),
                     [](const DegreeFigure& a, const DegreeFigure& b) { return a.interval > b.interval; });

    FunctionChord result;
    if (minor) {
        if (!degreeLookUpTable(true, degree, alterationThird, figures, &result))
            degreeDirectRule(true, degree, alterationThird, figures, &result);
    } else if (!degreeDirectRule(false, degree, alterationThird, figures, &result)) {
        degreeLookUpTable(false, degree, alterationThird, figures, &result);
    }
    return result;
}

void InterpretationDegrees::toHarmony(HarmonyData* record, const Key& key) const
{
    // The key is used twice: its mode picks the rules, and the key itself is then needed to turn
    // the function into notes.
    functionChordToHarmony(functionParameters(key.IsMinor()), record, key);
}

MusicMultiString* InterpretationDegrees::createText(const QFont& font) const
{
    // Degree 0 has no numeral; numbers outside the tables come from foreign files.
    if (degree < 1 || degree > 14)
        return singleText(font, emptyText);

    const int P = pixelSize(font);
    const QFont small = smallFont(font);
    auto* symbol = new MusicMultiString;
    // Degree 7 takes the last upper-case numeral and degree 8 the first lower-case one; the range
    // check above keeps both indexes inside their arrays.
    const char* numeral = degree <= 7 ? degreeUpperNumerals[degree - 1] : degreeLowerNumerals[degree - 8];
    QRectF block = addPiece(symbol, font, QString::fromLatin1(numeral), QPointF(0, 0));
    if (alterationThird != 0)
        block |= addPiece(symbol, small, alterationThird == -1 ? flatSign() : sharpSign(),
                          QPointF(block.right() + R(0.05 * P), 0));
    // Taken after the accidental has widened the block, so the figures share one left edge to the
    // right of it.
    const double x = block.right() + R(0.05 * P);
    const int adds[3][2] = {{add1, alter1}, {add2, alter2}, {add3, alter3}};
    // Heights above the baseline as parts of the pixel size; at 20 pixels they are 8, 18 and 28.
    // They belong to the slots, so an unused slot leaves a gap and the figures appear in stored
    // order, not sorted.
    const double lifts[3] = {0.4, 0.9, 1.4};
    for (int i = 0; i < 3; ++i) {
        if (adds[i][0] <= 0)
            continue;
        const QString mark = adds[i][1] == -1 ? flatSign() : adds[i][1] == 1 ? sharpSign() : QString();
        addPiece(symbol, small, QString::number(adds[i][0]) + mark, QPointF(x, -R(lifts[i] * P)));
    }
    return symbol;
}

int InterpretationDegrees::ReadXML(XmlNode element)
{
    // A missing child leaves its field as it was, so the results of these calls need no check.
    readIntChild(element, "degree", &degree);
    readIntChild(element, "alterationThird", &alterationThird);
    readIntChild(element, "add1", &add1);
    readIntChild(element, "alter1", &alter1);
    readIntChild(element, "add2", &add2);
    readIntChild(element, "alter2", &alter2);
    readIntChild(element, "add3", &add3);
    readIntChild(element, "alter3", &alter3);
    return 0;
}

int InterpretationDegrees::WriteXML(XmlNode parent) const
{
    XmlNode element = parent.addChild("interpretation");
    element.addAttribute("type", "degrees");
    // Zeros are written too, because ReadXML would otherwise keep whatever value the field already
    // had.
    writeIntChild(element, "degree", degree);
    writeIntChild(element, "alterationThird", alterationThird);
    writeIntChild(element, "add1", add1);
    writeIntChild(element, "alter1", alter1);
    writeIntChild(element, "add2", add2);
    writeIntChild(element, "alter2", alter2);
    writeIntChild(element, "add3", add3);
    writeIntChild(element, "alter3", alter3);
    return 0;
}

} // namespace VezEdaviv
