#pragma once

// The scores that the layout benchmarks share, built with the tests' score text form.

#include "ScoreText.h"

#include "document/Score.h"

#include <memory>

namespace benchscore {

// count systems of two bars on A4 paper, each of 4 staves with 2 voices: quarters
// against halves and a whole note.
inline std::unique_ptr<Score> fourStaveSystems(int count)
{
    const QString voices = QStringLiteral("4/4 c d e f | g a b c' | & 4/4 c2 e2 | g1 |");
    const QString text = voices + QLatin1Char(';') + voices + QLatin1Char(';') + voices + QLatin1Char(';') + voices;
    QStringList systems;
    for (int i = 0; i < count; ++i)
        systems << text;
    std::unique_ptr<Score> score(scoretext::score(systems));
    score->paperWidth = 21000;
    score->paperHeight = 29700;
    return score;
}

} // namespace benchscore
