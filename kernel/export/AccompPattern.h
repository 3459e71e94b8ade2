#pragma once

#include "music/CFraction.h"

#include <QString>
#include <QVector>

// The rhythm pattern of an accompaniment voice, read from its text. A
// pattern is a list of tokens separated by ","; each is trimmed and
// upper-cased, empty ones are skipped:
//   digits 1 .. 9 ("1", "123")  one step sounding those tones of the current
//                               numbering (a set: order and repeats do not
//                               matter; tone 1 is the lowest)
//   "-"                         one step of silence
//   D=n or D=n/m                the current duration, n/m whole notes (m
//                               defaults to 1); ignored unless n > 0, m > 0
//                               and n/m is at least 1/128
//   NUM=BASE | MIN | BASS       the tone numbering: from the chord's root,
//                               from the lowest chord tone in the voice's
//                               range, or from the chord's bass
//   NICEBASS=ON | OFF           bass smoothing (the last setting counts for
//                               the whole pattern)
// Anything else is ignored. Duration and numbering start as 1/4 and BASE,
// NICEBASS as on.
class AccompPattern
{
public:
    enum Numbering { Base = 0, Min = 1, Bass = 2 };

    struct Step
    {
        CFraction duration = CFraction(1, 4);
        int numbering = Base;
    };

    AccompPattern() = default;
    explicit AccompPattern(const QString& text) { parse(text); }

    // Empties the steps, switches NICEBASS on and reads the text.
    void parse(const QString& text);
    bool isEmpty() const { return steps.isEmpty(); }

    QVector<QString> steps; // the digits of each step, ascending; empty for a rest
    QVector<Step> stepRecords; // parallel to steps
    bool niceBass = true;
};

// The catalogue of ready-made patterns, types 0 .. 23.
constexpr int accompPatternCount = 24;
// Sets text to the pattern of the type; any other type leaves it unchanged.
void accompPatternText(int type, QString& text);
// The translated display name of the type; empty for any other type.
QString accompPatternName(int type);
// The first type whose pattern text equals text exactly; -1 when none.
int accompPatternType(const QString& text);
// Whether a list of the catalogue shows a separator before the type (4, 8,
// 11, 14 and 22).
bool accompPatternStartsGroup(int type);
