/*
 * Reads accompaniment patterns written as comma-separated tokens and offers a fixed catalogue of
 * them. parse goes through the tokens once, carrying a current Step: a key token changes it for
 * the steps that follow, while a step token appends its digits to steps and a copy of current to
 * stepRecords. The two lists thus stay equally long and belong together by index. The free
 * functions translate between a catalogue row number, its pattern text and its translated name.
 */
#include "export/AccompPattern.h"

#include <QCoreApplication>
#include <QStringList>

#include <bitset>

namespace {

// One catalogue row: name is the untranslated source text, text is a pattern in the form parse
// reads.
struct AccompPattern_Entry
{
    const char* name;
    const char* text;
};

// The row number is the type, so order matters: inserting or moving a row shifts the numbers
// accompPatternType returns and those fixed in accompPatternStartsGroup.
const AccompPattern_Entry AccompPattern_catalogue[accompPatternCount] = {
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Akkorde"), "D=2/1,1234"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Akkorde (1/4)"), "D=1/4,1234"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Akkorde (1/8)"), "D=1/8,1234"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Akkorde (1/16)"), "D=1/16,1234"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Akkorde (mit Basston)"), "NUM=BASS,D=2/1,1234"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Akkorde (1/4, mit Basston)"), "NUM=BASS,D=1/4,1234"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Akkorde (1/8, mit Basston)"), "NUM=BASS,D=1/8,1234"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Akkorde (1/16, mit Basston)"), "NUM=BASS,D=1/16,1234"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Fächer (1/4)"), "D=1/4,1,2,3,4,3,2"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Fächer (1/8)"), "D=1/8,1,2,3,4,3,2"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Fächer (1/16)"), "D=1/16,1,2,3,4,3,2,1,2"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Fächer (1/4, mit Basston)"), "NUM=BASS,D=1/4,1,2,3,4,3,2"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Fächer (1/8, mit Basston)"), "NUM=BASS,D=1/8,1,2,3,4,3,2"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Fächer (1/16, mit Basston)"), "NUM=BASS,D=1/16,1,2,3,4,3,2,1,2"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Pop 1"), "NUM=MIN,D=1/4,123,D=1/8,123,123"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Pop 2"), "NUM=MIN,D=1/8,1,2,123,1"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Pop 3"), "NUM=MIN,D=1/8,1,123,D=1/16,1,2,3,2"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Rock 1"),
     "NUM=MIN,D=1/8,123,D=1/16,1,2,D=1/8,123,1,D=1/16,123,123,d=1/8,1,123,1"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Rock 2"),
     "NUM=MIN,D=1/8,123,D=1/16,1,2,1,2,123,123,1,2,1,2,D=1/8,123,D=1/16,1,2"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Tango"), "NUM=MIN,D=1/4,1,123,1,D=1/8,123,123"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Walzer"), "NUM=MIN,D=1/4,-,123,123,123"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Nachschlagend"), "NUM=MIN,D=1/8,-,123"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Grundtöne"), "D=2/1,1"},
    {QT_TRANSLATE_NOOP("VoiceAccParams", "Basstöne"), "NUM=BASS,D=2/1,1"},
};

// The shortest duration a "D=" token may set.
const CFraction AccompPattern_shortest(1, 128);

// n or n/m with positive integers; false for anything else.
bool AccompPattern_readDuration(const QString& value, CFraction& duration)
{
    // split returns at least one part even for an empty value, so at(0) is valid and toInt then
    // refuses it.
    const QStringList parts = value.split(QLatin1Char('/'));
    if (parts.size() > 2)
        return false;
    bool ok = false;
    const int n = parts.at(0).trimmed().toInt(&ok);
    if (!ok || n <= 0)
        return false;
    int m = 1;
    if (parts.size() == 2) {
        m = parts.at(1).trimmed().toInt(&ok);
        if (!ok || m <= 0)
            return false;
    }
    // "3" gives 3/1 and "1/128" still passes, while "1/256" is refused.
    const CFraction d(n, m);
    if (d < AccompPattern_shortest)
        return false;
    duration = d;
    return true;
}

// The digit set of a step token, ascending; false unless the token is made
// of the digits 1 .. 9 only.
bool AccompPattern_readDigits(const QString& token, QString& digits)
{
    // The set both sorts and removes repeats: "3213" becomes "123". Ten bits let a digit serve as
    // its own index.
    std::bitset<10> set;
    for (QChar c : token) {
        if (c < QLatin1Char('1') || c > QLatin1Char('9'))
            return false;
        set.set(size_t(c.unicode() - '0'));
    }
    digits.clear();
    for (int d = 1; d <= 9; ++d)
        if (set.test(size_t(d)))
            digits += QLatin1Char(char('0' + d));
    return true;
}

} // namespace

void AccompPattern::parse(const QString& text)
{
    steps.clear();
    stepRecords.clear();
    niceBass = true;
    Step current;
    const QStringList tokens = text.split(QLatin1Char(','));
    for (const QString& raw : tokens) {
        // Upper case makes keys and values independent of case, which the "d=1/8" in a catalogue
        // row relies on.
        const QString token = raw.trimmed().toUpper();
        if (token.isEmpty())
            continue;
        if (token == QLatin1String("-")) {
            // A dash is a step with no digits. It still gets a record, so "D=1/8,-,123" yields two
            // steps of 1/8 each.
            steps.append(QString());
            stepRecords.append(current);
            continue;
        }
        const QStringList parts = token.split(QLatin1Char('='));
        if (parts.size() == 1) {
            QString digits;
            // A token with any other character is dropped whole: "120" adds no step, not a step
            // "12".
            if (AccompPattern_readDigits(token, digits)) {
                steps.append(digits);
                stepRecords.append(current);
            }
            continue;
        }
        if (parts.size() != 2)
            continue;
        const QString key = parts.at(0).trimmed();
        const QString value = parts.at(1).trimmed();
        if (key == QLatin1String("D")) {
            // The result can be ignored because duration is written only on success: in
            // "D=1/4,1,D=0,2" both steps last 1/4.
            AccompPattern_readDuration(value, current.duration);
        } else if (key == QLatin1String("NUM")) {
            // An unknown value keeps the numbering in force so far.
            if (value == QLatin1String("BASE"))
                current.numbering = Base;
            else if (value == QLatin1String("MIN"))
                current.numbering = Min;
            else if (value == QLatin1String("BASS"))
                current.numbering = Bass;
        } else if (key == QLatin1String("NICEBASS")) {
            // Unlike duration and numbering this is not stored per step: the last valid setting
            // holds for the whole pattern, including steps before it.
            if (value == QLatin1String("ON"))
                niceBass = true;
            else if (value == QLatin1String("OFF"))
                niceBass = false;
        }
    }
}

void accompPatternText(int type, QString& text)
{
    // For a type outside the catalogue text keeps what the caller had in it.
    if (type >= 0 && type < accompPatternCount)
        text = QLatin1String(AccompPattern_catalogue[type].text);
}

QString accompPatternName(int type)
{
    if (type < 0 || type >= accompPatternCount)
        return QString();
    // The context must equal the one in the catalogue's QT_TRANSLATE_NOOP entries, or the
    // translation is not found.
    return QCoreApplication::translate("VoiceAccParams", AccompPattern_catalogue[type].name);
}

int accompPatternType(const QString& text)
{
    // The comparison is exact, so a text with an added blank gives -1 although parse would read it
    // the same way.
    for (int type = 0; type < accompPatternCount; ++type)
        if (text == QLatin1String(AccompPattern_catalogue[type].text))
            return type;
    return -1;
}

bool accompPatternStartsGroup(int type)
{
    // These rows split the catalogue into 0-3, 4-7, 8-10, 11-13, 14-21 and 22-23; row 0 gives
    // false although it opens the first run.
    return type == 4 || type == 8 || type == 11 || type == 14 || type == 22;
}
