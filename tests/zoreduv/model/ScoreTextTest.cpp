#include "ScoreText.h"

#include "api/Zoreduv.h"
#include "model/System.h"
#include "scoredoc/Score.h"

#include <gtest/gtest.h>

#include <memory>

// The compact form written from a score reads back as the same text: notes
// with accidentals and octaves in a key, chords, ties, dots and triplets,
// rests (plain, filler, hidden, multi-bar), clefs, keys, meters, implicit and
// explicit barlines, two voices and two staves.
TEST(ScoreText, CompactFormWrittenFromAScore)
{
    Zoreduv library;
    const char* const cases[] = {
        "treble 4/4 c4 d8 e8 f2 | r1 |.",
        "bass key:8 3/4 <g c e>4 fis4~ fis4 | x2 s4 |",
        "treble 4/4 c,8t d,8t e'8t r4 r2 || bes'4. ees''8 r2 :|",
        "alto 6/8 r1*3 | c4. d4. |: e2. :|: f2. bar g2. bar:dashed",
        "tenor key:6 2/2 b2 aes2 | open",
        "treble 4/4 g4 a4 b2 | & treble 4/4 x2 c2 | ; bass 4/4 c1 |.",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        std::unique_ptr<Score> score(scoretext::score({QLatin1String(text)}));
        ASSERT_EQ(score->NSystems(), 1);
        EXPECT_EQ(scoretext::compactSystem(*score->systems.at(0)).toStdString(), std::string(text));
        EXPECT_EQ(scoretext::compactSystems(*score).join(QStringLiteral(" // ")).toStdString(), std::string(text));
    }
}
