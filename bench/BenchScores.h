#pragma once

// The scores that the layout benchmarks share, built with the tests' score text form.

#include "ScoreText.h"

#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <memory>

namespace benchscore {

// count systems of the same text (one system in the score text form) on A4 paper.
inline std::unique_ptr<Score> repeatedSystems(const QString& text, int count)
{
    QStringList systems;
    for (int i = 0; i < count; ++i)
        systems << text;
    std::unique_ptr<Score> score(scoretext::score(systems));
    score->paperWidth = 21000;
    score->paperHeight = 29700;
    return score;
}

// count systems of two bars on A4 paper, each of 4 staves with 2 voices: quarters
// against halves and a whole note.
inline std::unique_ptr<Score> fourStaveSystems(int count)
{
    const QString voices = QStringLiteral("4/4 c d e f | g a b c' | & 4/4 c2 e2 | g1 |");
    return repeatedSystems(voices + QLatin1Char(';') + voices + QLatin1Char(';') + voices + QLatin1Char(';') + voices,
                           count);
}

// The page benchmarks' piece: count systems of four bars (16 beats a stave)
// on 4 staves (treble, treble, treble, bass) with chords and beamed eighths,
// and two verses in the top voice with hyphens, an extender and a melisma in
// every system. Not yet laid out: callers add their own decoration, then
// call finishChorale.
inline std::unique_ptr<Score> chorale(int count)
{
    const QString bar1 = QStringLiteral("c4 d e f | <c e g>2 a4 b | c'8 b a g f e d c | <d f a>1 |");
    const QString bar2 = QStringLiteral("r4 e g e | f2 <a c'>2 | g4. f8 e4 d | c1 |");
    QStringList systems;
    for (int s = 0; s < count; ++s) {
        const QString head = s == 0 ? QStringLiteral("treble 4/4 ") : QString();
        const QString bass = s == 0 ? QStringLiteral("bass 4/4 ") : QString();
        systems << head + bar1 + QStringLiteral(" ; ") + head + bar2 + QStringLiteral(" ; ") + head + bar2
                       + QStringLiteral(" ; ") + bass + bar1;
    }
    std::unique_ptr<Score> score(scoretext::score(systems));
    for (int s = 0; s < score->NSystems(); ++s) {
        VozOvudo* voice = score->System(s)->GetStave(0)->GetVoice(0);
        voice->SyllablesFromText(QStringLiteral("Lo-/bet/den/Her-/ren/al-/le=/////Vol_/ker///Ha-/lle-/lu-/ja//\n"
                                                "Sin-/get/ihm/neu-/e/Lie-/der/und/spielt/schön/dem/Her-/ren/"),
                                 0, 0, nullptr, nullptr, false, -1);
    }
    return score;
}

// The chorale on A4 paper, synchronised and arranged in systems.
inline void finishChorale(Score& score)
{
    score.paperWidth = 21000;
    score.paperHeight = 29700;
    score.Synchronize(0);
    score.ArrangeSystems(true);
}

// The page items benchmarks' score: the chorale of count systems with stave
// names, a brace and a bracket, bar numbers every 5 bars and tempo changes,
// laid out on A4.
inline std::unique_ptr<Score> pageItemsScore(int count)
{
    std::unique_ptr<Score> score = chorale(count);
    CScoreLayout& layout = score->layout;
    const wchar_t* names[4] = {L"Sopran", L"Alt", L"Tenor", L"Bass"};
    for (int i = 0; i < 4 && i < layout.NStaveLayouts(); ++i)
        layout.StaveLayout(i)->name = names[i];
    layout.SetBracket(0, 1, 2);
    layout.SetBracket(0, 3, 1);
    score->barIntervalOn = true;
    score->barInterval = 5;
    for (int s = 0; s < score->NSystems(); ++s) {
        System* system = score->System(s);
        if (s % 7 == 3)
            system->tempo = {96.0f, 0.0f};
    }
    finishChorale(*score);
    return score;
}

} // namespace benchscore
