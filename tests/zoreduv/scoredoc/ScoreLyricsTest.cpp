// The lyrics of a voice across all systems as text, setting them back, and the
// lyrics cursor of the keyboard's lyrics mode.
#include "../scoreedit/ScoreCommandTestSupport.h"
#include "ScoreSnapshotStepSupport.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

NChord* scoreLyricsTestChord(Score& score, int system, int object, int stave = 0)
{
    return static_cast<NChord*>(scoreCommandTestVoice(score, system, stave)->GetNoteObj(object));
}

void scoreLyricsTestSet(Score& score, int system, int object, int verse, const char* text)
{
    LyricSyllable s;
    s.text = QString::fromUtf8(text);
    scoreLyricsTestChord(score, system, object)->SetVerse(verse, s);
}

QString scoreLyricsTestSyllable(Score& score, int system, int object, int verse)
{
    LyricSyllable s;
    scoreLyricsTestChord(score, system, object)->GetVerse(verse, s);
    return s.text;
}

// Two systems of one stave, four quarters each (objects 2 to 5 in the first, 1 to 4 in the second),
// and a second stave whose lyrics must never mix in.
std::unique_ptr<Score> scoreLyricsTestScore()
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | ; bass 4/4 c1 |"),
                                        QStringLiteral("treble g4 a b c' | ; bass c1 |")});
    const char* first[3][4] = {{"a", "b", "c", "d"}, {"e", "f", "g", "h"}, {"i", "j", "k", "l"}};
    const char* second[3][4] = {{"m", "n", "o", "p"}, {"q", "r", "s", "t"}, {"u", "v", "w", "x"}};
    for (int verse = 0; verse < 3; ++verse) {
        for (int k = 0; k < 4; ++k) {
            scoreLyricsTestSet(*score, 0, 2 + k, verse, first[verse][k]);
            scoreLyricsTestSet(*score, 1, 1 + k, verse, second[verse][k]);
        }
    }
    LyricSyllable other;
    other.text = QStringLiteral("zz");
    scoreLyricsTestChord(*score, 0, 2, 1)->SetVerse(0, other);
    score->UpdateScoreNode(6);
    return score;
}

TSelection scoreLyricsTestCursor(int system, int object, int verse)
{
    TSelection sel;
    sel.cursor = sel.anchor = TPos(system, 0, 0, object, 0, 0, 0);
    sel.lyricsMode = true;
    sel.verse = verse;
    sel.textPos = 0;
    return sel;
}

} // namespace

TEST(ScoreLyrics, AllVersesGiveOneLinePerVerseWithTheOffsetsInTheCursorsLine)
{
    auto score = scoreLyricsTestScore();
    QString text;
    int start = 0;
    int end = 0;
    // The cursor on "w" of verse 2 in the second system.
    score->GetLyricsAllVerses(text, scoreLyricsTestCursor(1, 3, 2), start, end);
    EXPECT_EQ(text, QStringLiteral("a/b/c/d/m/n/o/p/\ne/f/g/h/q/r/s/t/\ni/j/k/l/u/v/w/x/"));
    const int thirdLine = text.lastIndexOf(QLatin1Char('\n')) + 1;
    EXPECT_GE(start, thirdLine);
    EXPECT_EQ(text.mid(start, end - start), QStringLiteral("w"));

    // One verse: the text of both systems, the offsets inside it.
    score->GetLyricsVerse(text, scoreLyricsTestCursor(0, 3, 1), start, end);
    EXPECT_EQ(text, QStringLiteral("e/f/g/h/q/r/s/t/"));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 3);
    score->GetLyricsVerse(text, scoreLyricsTestCursor(1, 4, 0), start, end);
    EXPECT_EQ(text.mid(start, end - start), QStringLiteral("p"));

    // A verse past the ones in use leaves the offsets at -1.
    score->GetLyricsAllVerses(text, scoreLyricsTestCursor(0, 3, 5), start, end);
    EXPECT_EQ(start, -1);
    EXPECT_EQ(end, -1);
}

TEST(ScoreLyrics, SettingTwoLinesClearsTheOtherVersesAndIsUndone)
{
    auto score = scoreLyricsTestScore();
    scoreLyricsTestSet(*score, 0, 4, 6, "late");
    score->UpdateScoreNode(6);
    TSelection sel = scoreLyricsTestCursor(0, 2, 0);
    QList<int> consumed;
    scoreSnapshotStep(
        *score,
        [&] {
            score->SetLyricsAllVerses(QStringLiteral("A/B/C/D/E/F/G/H/\nI/J"), 0, 0, 100, 100, sel, consumed,
                                      false);
        },
        QStringLiteral("Liedtextstrophen überarbeiten"));
    EXPECT_EQ(consumed, QList<int>({16, 4, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(scoreLyricsTestSyllable(*score, 0, 2, 0), QStringLiteral("A"));
    EXPECT_EQ(scoreLyricsTestSyllable(*score, 1, 4, 0), QStringLiteral("H"));
    EXPECT_EQ(scoreLyricsTestSyllable(*score, 0, 3, 1), QStringLiteral("J"));
    EXPECT_EQ(scoreLyricsTestSyllable(*score, 0, 4, 1), QString());
    // Verses 2 to 8 are gone everywhere; the short second line reached the first system only.
    EXPECT_EQ(scoreCommandTestVoice(*score, 0)->NVerses(), 2);
    EXPECT_EQ(scoreCommandTestVoice(*score, 1)->NVerses(), 1);
    // The other stave's lyrics are untouched.
    EXPECT_EQ(scoreLyricsTestChord(*score, 0, 2, 1)->NVerses(), 1);
}

TEST(ScoreLyrics, SettingOneVerseMovesTheCursorUnlessKept)
{
    auto score = scoreLyricsTestScore();
    QString text;
    int start = 0;
    int end = 0;
    TSelection sel = scoreLyricsTestCursor(0, 2, 1);
    score->GetLyricsVerse(text, sel, start, end);
    text.replace(QStringLiteral("s/"), QStringLiteral("S/"));
    // The caret after "S" in the second system.
    const int caret = text.indexOf(QLatin1Char('S')) + 1;
    int consumed = 0;
    TSelection kept = sel;
    scoreSnapshotStep(
        *score, [&] { score->SetLyricsVerse(text, 0, 0, caret, caret, kept, &consumed, true); },
        QStringLiteral("Liedtextstrophe überarbeiten"));
    EXPECT_EQ(consumed, text.size());
    EXPECT_EQ(scoreLyricsTestSyllable(*score, 1, 3, 1), QStringLiteral("S"));
    EXPECT_EQ(kept.cursor, sel.cursor);

    score->SetLyricsVerse(text, 0, 0, caret, caret, sel, &consumed, false);
    EXPECT_EQ(sel.cursor.system, 1);
    EXPECT_EQ(sel.cursor.object, 3);
    EXPECT_EQ(sel.verse, 1);
}

TEST(ScoreLyrics, VerseStepsStopAtTheEndsAndSystemStepsEndTheModeAtTheLastSystem)
{
    auto score = scoreLyricsTestScore();
    TPos pos(0, 0, 0, 3, 0, 0, 0);
    int chars = 1;
    int verse = 7;
    EXPECT_EQ(score->LyricsVerseStep(pos, chars, verse, 1, false, false), 0);
    EXPECT_EQ(score->LyricsVerseStep(pos, chars, verse, 1, false, false), 0);
    EXPECT_EQ(verse, 8);
    verse = 1;
    score->LyricsVerseStep(pos, chars, verse, -1, false, false);
    score->LyricsVerseStep(pos, chars, verse, -1, false, false);
    EXPECT_EQ(verse, 0);
    EXPECT_EQ(pos, TPos(0, 0, 0, 3, 0, 0, 0));

    // By system: down into the second system onto a chord, then no further.
    verse = 2;
    EXPECT_EQ(score->LyricsVerseStep(pos, chars, verse, 1, true, false), 0);
    EXPECT_EQ(pos.system, 1);
    EXPECT_TRUE(score->VoiceAt(pos)->GetNoteObj(pos.object)->IsChord());
    EXPECT_EQ(chars, 0);
    EXPECT_EQ(verse, 2);
    EXPECT_EQ(score->LyricsVerseStep(pos, chars, verse, 1, true, false), -1);
    EXPECT_EQ(verse, 0);
    TPos top(0, 0, 0, 2, 0, 0, 0);
    verse = 1;
    EXPECT_EQ(score->LyricsVerseStep(top, chars, verse, -1, true, false), -1);
}

TEST(ScoreLyrics, CursorStepsByCharacterSyllableAndToTheEnds)
{
    auto score = scoreLyricsTestScore();
    scoreLyricsTestSet(*score, 0, 2, 0, "ab");
    scoreLyricsTestSet(*score, 1, 4, 0, "xyz");
    int verse = 0;

    // Left at character 0 of the first syllable of system 0 keeps the caret.
    TPos pos(0, 0, 0, 2, 0, 0, 0);
    int chars = 0;
    score->LyricsCursorStep(pos, chars, verse, -1, 0, false);
    EXPECT_EQ(pos, TPos(0, 0, 0, 2, 0, 0, 0));
    EXPECT_EQ(chars, 0);
    // Right by character inside "ab", then on to the next syllable.
    score->LyricsCursorStep(pos, chars, verse, 1, 0, false);
    score->LyricsCursorStep(pos, chars, verse, 1, 0, false);
    EXPECT_EQ(chars, 2);
    EXPECT_EQ(pos.object, 2);
    score->LyricsCursorStep(pos, chars, verse, 1, 0, false);
    EXPECT_EQ(pos.object, 3);
    EXPECT_EQ(chars, 0);
    // A caret past the syllable is clamped to it first.
    chars = 50;
    score->LyricsCursorStep(pos, chars, verse, -1, 0, false);
    EXPECT_EQ(pos.object, 3);
    EXPECT_EQ(chars, 0);

    // By syllable: off the last syllable of system 0 into the start of system 1, and back to
    // the end of system 0's last syllable.
    pos = TPos(0, 0, 0, 5, 0, 0, 0);
    chars = 1;
    score->LyricsCursorStep(pos, chars, verse, 1, 1, false);
    EXPECT_EQ(pos.system, 1);
    EXPECT_EQ(pos.object, 1);
    EXPECT_EQ(chars, 0);
    score->LyricsCursorStep(pos, chars, verse, -1, 1, false);
    EXPECT_EQ(pos.system, 0);
    EXPECT_EQ(pos.object, 5);
    EXPECT_EQ(chars, INT_MAX);

    // The first syllable of the score: by syllable left goes to its start, then stays.
    pos = TPos(0, 0, 0, 2, 0, 0, 0);
    chars = 2;
    score->LyricsCursorStep(pos, chars, verse, -1, 1, false);
    EXPECT_EQ(chars, 0);
    score->LyricsCursorStep(pos, chars, verse, -1, 1, false);
    EXPECT_EQ(pos, TPos(0, 0, 0, 2, 0, 0, 0));
    EXPECT_EQ(chars, 0);

    // The last syllable of the score: by syllable right goes to its end and stays there.
    pos = TPos(1, 0, 0, 4, 0, 0, 0);
    chars = 0;
    score->LyricsCursorStep(pos, chars, verse, 1, 1, false);
    EXPECT_EQ(chars, 3);
    score->LyricsCursorStep(pos, chars, verse, 1, 1, false);
    EXPECT_EQ(pos, TPos(1, 0, 0, 4, 0, 0, 0));
    EXPECT_EQ(chars, 3);

    // End goes behind the last syllable of the voice, Home to the start of its first.
    pos = TPos(1, 0, 0, 2, 0, 0, 0);
    chars = 1;
    score->LyricsCursorStep(pos, chars, verse, 1, 2, false);
    EXPECT_EQ(pos.system, 1);
    EXPECT_EQ(pos.object, 4);
    EXPECT_EQ(chars, INT_MAX);
    score->LyricsCursorStep(pos, chars, verse, -1, 2, false);
    EXPECT_EQ(pos.object, 1);
    EXPECT_EQ(chars, 0);
}

TEST(ScoreLyrics, LeavingASystemFindsTheChordBehindTrailingRests)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d r2 |"), QStringLiteral("treble e4 f g a |")});
    int verse = 0;
    TPos pos(1, 0, 0, 1, 0, 0, 0);
    int chars = 0;
    // Left of the first syllable of system 1: the last chord of system 0 lies before a rest.
    score->LyricsCursorStep(pos, chars, verse, -1, 0, false);
    EXPECT_EQ(pos.system, 0);
    EXPECT_EQ(pos.object, 3);
    EXPECT_EQ(chars, INT_MAX);
    // With withLyrics no chord of system 0 qualifies: the cursor stays.
    pos = TPos(1, 0, 0, 1, 0, 0, 0);
    chars = 0;
    score->LyricsCursorStep(pos, chars, verse, -1, 0, true);
    EXPECT_EQ(pos, TPos(1, 0, 0, 1, 0, 0, 0));
    EXPECT_EQ(chars, 0);
}

TEST(ScoreLyrics, TheCaretOfARestPositionIsFiftyWide)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 r4 d2 |")});
    const TPos rest(0, 0, 0, 3, 0, 0, 0);
    const QRect rect = score->LyricsCursorRect(rest, 0, 0);
    EXPECT_EQ(rect.width(), 50);
    EXPECT_EQ(rect.height(), 4 * score->layout.normalLineDist);
    const Stave* stave = score->System(0)->GetStave(0);
    EXPECT_EQ(rect.topLeft(), score->CursorPoint(rest, 0) + QPoint(0, 4 * stave->LineDist()));

    // On a chord the syllable's caret rectangle.
    scoreLyricsTestSet(*score, 0, 2, 0, "la");
    const TPos chord(0, 0, 0, 2, 0, 0, 0);
    EXPECT_EQ(score->LyricsCursorRect(chord, 0, 1), scoreLyricsTestChord(*score, 0, 2)->LyricRect(0, 1));
}
