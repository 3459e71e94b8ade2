/*
 * Converts between pitches, frequencies, semitone distances and note names. The functions keep no
 * state and can be called in any order; the logarithms need positive frequencies or ratios to give
 * a finite result.
 */
#include "analysis/PitchHelpers.h"

#include "tools/Err.h"
#include "tools/Tools.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdlib>

double semitonesFromRatio(double r)
{
    return 12.0 * std::log2(r);
}

double semitonesToRatio(double s)
{
    return std::pow(2.0, s / 12.0);
}

double frqToPitch(double refFrq, double f)
{
    // An f of twice refFrq gives 12 + 69 = 81.
    return 12.0 * std::log2(f / refFrq) + 69.0;
}

double pitchToFrq(double refFrq, double p)
{
    return refFrq * std::pow(2.0, (p - 69.0) / 12.0);
}

int wrapPitchToRange(int p, int low, int high)
{
    return wrapIntoRange(p, low, high, 12);
}

// With low = 60, the list 67, 60, 64 has classes 7, 0, 4 and becomes 67, 72, 76: 7 fits above 60
// at once, 0 is a fall and moves up an octave, 4 stays in that octave.
void stackPitchClasses(int low, std::vector<int>& pitches)
{
    if (pitches.empty())
        return;
    for (int& p : pitches)
        p = pitchClass(p);

    // Floor division keeps the octave right for a negative low.
    int octave = divFloor(low, 12);
    int previousClass = pitches[0];
    pitches[0] = previousClass + 12 * octave;
    if (pitches[0] < low)
        pitches[0] += 12;
    else
        --octave; // the formula below adds one octave
    for (size_t i = 1; i < pitches.size(); ++i) {
        const int c = pitches[i];
        if (c < previousClass)
            ++octave;
        pitches[i] = 12 * (octave + 1) + c;
        previousClass = c;
    }
}

QString noteName(bool english, int step, int alteration, bool musicSigns)
{
    // Guards letters.at, which needs an index within the seven letters.
    if (step < 0 || step > 6)
        ERR(QStringLiteral("noteName - Invalid step"));
    const QString letters = english ? QStringLiteral("CDEFGAB") : QStringLiteral("CDEFGAH");
    QString result(letters.at(step));
    if (alteration > 0)
        result += QString(musicSigns ? QChar(0x266F) : QChar('#')).repeated(alteration);
    else if (alteration < 0)
        result += QString(musicSigns ? QChar(0x266D) : QChar('b')).repeated(-alteration);
    return result;
}

int pitchClassFromName(const QString& name)
{
    QString text = name;
    // The signs are replaced before upper-casing, so a flat arrives as B, and the table spells B
    // flat as BB and HB.
    text.replace(QChar(0x266F), QChar('#'));
    text.replace(QChar(0x266D), QChar('b'));
    text = text.toUpper();

    struct Spelling
    {
        const char* text;
        int pitchClass;
    };
    static const Spelling spellings[] = {
        {"C", 0},   {"H#", 0},  {"B#", 0},  {"C#", 1}, {"DB", 1},  {"D", 2},   {"D#", 3},  {"EB", 3},
        {"E", 4},   {"FB", 4},  {"F", 5},   {"E#", 5}, {"F#", 6},  {"GB", 6},  {"G", 7},   {"G#", 8},
        {"AB", 8},  {"A", 9},   {"A#", 10}, {"HB", 10}, {"BB", 10}, {"H", 11}, {"CB", 11}, {"B", 11},
    };
    for (const Spelling& s : spellings) {
        if (text == QLatin1String(s.text))
            return s.pitchClass;
    }
    return -1;
}

QString Wave_formatStdPitchFrq(double frq, const QString& unit)
{
    const double semitones = 12.0 * std::log2(frq / 440.0);
    const QString shownUnit =
        unit.isEmpty() ? QCoreApplication::translate("Wave_formatStdPitchFrq", "Halbtöne") : unit;
    if (frq >= 440.0)
        return QCoreApplication::translate("Wave_formatStdPitchFrq", "440 Hz + %1 %2")
            .arg(QString::number(semitones, 'f', 2), shownUnit);
    // The text already carries the minus sign, hence the absolute value: 432 Hz gives 440 Hz -
    // 0.32.
    return QCoreApplication::translate("Wave_formatStdPitchFrq", "440 Hz - %1 %2")
        .arg(QString::number(std::abs(semitones), 'f', 2), shownUnit);
}

double halfOf(double x)
{
    return x * 0.5;
}
