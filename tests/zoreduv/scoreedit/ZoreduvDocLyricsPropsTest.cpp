// Lyrics exchanged as text and the flags of one syllable through the document interface.
#include "../model/ScoreText.h"
#include "DocEditTestSupport.h"
#include "api/Zoreduv.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ScorePropsLyrics.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <gtest/gtest.h>

namespace lyricspropstest {

// Exchanges lyrics with a one-voice score as text and as the flags of a single syllable, through
// the score's ZoreduvDoc. The free helpers write syllables straight into chords and build
// selections in lyrics mode, while the fixture sets up the same four chords for the tests. Edits
// go through doc and are then read back from the chord with GetVerse, and the undo list shows
// whether a step was recorded and under which name.
NChord* lyricsTestChord(Score& score, int object)
{
    // The cast is unchecked, so object must be a chord: 2 to 5 in the fixture's voice, as 0 is the
    // clef and 1 the time signature.
    return static_cast<NChord*>(scoreCommandTestVoice(score)->GetNoteObj(object));
}

void lyricsTestSyllable(Score& score, int object, int verse, const char* text, bool hyphen = false)
{
    LyricSyllable s;
    s.text = QString::fromUtf8(text);
    s.hyphen = hyphen;
    lyricsTestChord(score, object)->SetVerse(verse, s);
}

// lyricsMode and verse are set after Reset, so that nothing it does to the selection can undo
// them.
TSelection lyricsTestCursor(int object, int verse)
{
    TSelection sel;
    sel.cursor = TPos(0, 0, 0, object, 0, 0, 0);
    sel.Reset();
    sel.lyricsMode = true;
    sel.verse = verse;
    return sel;
}

class ZoreduvDocLyricsProps : public ::testing::Test
{
protected:
    // Verse 0 has "Ky" with a hyphen on chord 2 and "rie" on chord 3, and verse 1 has only "Glo"
    // on chord 4. Chord 5 stays without lyrics, which the tests for a missing syllable rely on.
    // The syllables bypass doc, so the score is updated by hand afterwards.
    void SetUp() override
    {
        score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
        lyricsTestSyllable(*score, 2, 0, "Ky", true);
        lyricsTestSyllable(*score, 3, 0, "rie");
        lyricsTestSyllable(*score, 4, 1, "Glo");
        score->UpdateScoreNode(6);
        doc = score->zoreduvDoc;
    }

    Zoreduv lib;
    std::unique_ptr<Score> score;
    ZoreduvDoc* doc = nullptr;
};

TEST_F(ZoreduvDocLyricsProps, OutsideLyricsModeTheRecordStays)
{
    TSelection sel = lyricsTestCursor(2, 0);
    sel.lyricsMode = false;
    ScorePropsLyrics props;
    // Recognisable values in all three fields, so that any write by getLyricsProps outside lyrics
    // mode would show.
    props.text = QStringLiteral("unverändert");
    props.selStart = 4;
    props.selEnd = 7;
    EXPECT_FALSE(doc->canLyricsProps(sel));
    doc->getLyricsProps(sel, props);
    EXPECT_EQ(props.text, QStringLiteral("unverändert"));
    EXPECT_EQ(props.selStart, 4);
    EXPECT_EQ(props.selEnd, 7);

    // In lyrics mode the voice's text comes back with the syllables.
    sel.lyricsMode = true;
    doc->getLyricsProps(sel, props);
    EXPECT_TRUE(props.text.contains(QStringLiteral("Ky"))) << props.text.toStdString();
    EXPECT_TRUE(props.text.contains(QStringLiteral("rie")));
}

TEST_F(ZoreduvDocLyricsProps, TenLinesFillNineVerses)
{
    TSelection sel = lyricsTestCursor(2, 0);
    ScorePropsLyrics props;
    // With these two settings a line of the text stands for a verse, not for a stretch of the
    // voice.
    props.voiceScope = false;
    props.allVerses = true;
    QStringList lines;
    for (int i = 1; i <= 10; ++i)
        lines << QStringLiteral("v%1").arg(i);
    props.text = lines.join(QLatin1Char('\n'));
    props.selStart = props.selEnd = -1;
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setLyricsProps(sel, props, false); }));
    QString name;
    score->UndoName(name);
    EXPECT_EQ(name, QStringLiteral("Liedtextstrophen überarbeiten"));
    const NChord* first = lyricsTestChord(*score, 2);
    LyricSyllable s;
    // Verses count from 0, so line v9 belongs in verse 8. Finding v9 there also shows that the
    // surplus line v10 was dropped and did not overwrite the last verse.
    ASSERT_TRUE(first->GetVerse(8, s));
    EXPECT_EQ(s.text, QStringLiteral("v9"));
    // Passes when verse 9 is missing and also when it exists but is empty.
    EXPECT_FALSE(first->GetVerse(9, s) && !s.IsEmpty());
    EXPECT_LE(first->NVerses(), 9);
}

TEST_F(ZoreduvDocLyricsProps, AVoiceTextIsOneStepAndDirectRecordsNothing)
{
    TSelection sel = lyricsTestCursor(2, 0);
    ScorePropsLyrics props;
    // The slash separates syllables, so the first chord gets "La" alone.
    props.text = QStringLiteral("La/la");
    props.selStart = props.selEnd = -1;
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setLyricsProps(sel, props, false); }));
    QString name;
    score->UndoName(name);
    EXPECT_EQ(name, QStringLiteral("Liedtext überarbeiten"));
    LyricSyllable s;
    lyricsTestChord(*score, 2)->GetVerse(0, s);
    EXPECT_EQ(s.text, QStringLiteral("La"));
    EXPECT_FALSE(props.verseLengths.isEmpty());

    const int steps = score->UndoRedoIndex();
    sel = lyricsTestCursor(2, 0);
    props.text = QStringLiteral("Do/re");
    doc->setLyricsProps(sel, props, true);
    // The direct call changes the text but adds no step, and it must not leave an undo command
    // open either.
    EXPECT_EQ(score->UndoRedoIndex(), steps);
    EXPECT_TRUE(score->undoList.closed);
    lyricsTestChord(*score, 2)->GetVerse(0, s);
    EXPECT_EQ(s.text, QStringLiteral("Do"));
}

TEST_F(ZoreduvDocLyricsProps, SyllableFlags)
{
    // Verse 1 of the first chord is empty while verse 0 has text: five false flags.
    TSelection sel = lyricsTestCursor(2, 1);
    ASSERT_TRUE(doc->canLyricsSyllableProps(sel));
    // All true beforehand, so the false values can only come from the call.
    bool flags[5] = {true, true, true, true, true};
    doc->getLyricsSyllableProps(sel, flags[0], flags[1], flags[2], flags[3], flags[4]);
    for (bool f : flags)
        EXPECT_FALSE(f);

    sel = lyricsTestCursor(2, 0);
    doc->getLyricsSyllableProps(sel, flags[0], flags[1], flags[2], flags[3], flags[4]);
    EXPECT_TRUE(flags[3]);   // the hyphen

    // The fourth flag is the hyphen, which SetUp had set and this call clears; the last one is
    // melisms. The syllable's text must survive the change of its flags.
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setLyricsSyllableProps(sel, true, true, false, false, true); }));
    QString name;
    score->UndoName(name);
    EXPECT_EQ(name, QStringLiteral("Eigenschaften Liedtextsilbe"));
    LyricSyllable s;
    lyricsTestChord(*score, 2)->GetVerse(0, s);
    EXPECT_TRUE(s.leftAligned);
    EXPECT_TRUE(s.noExtentControl);
    EXPECT_FALSE(s.hyphen);
    EXPECT_TRUE(s.melisms);
    EXPECT_EQ(s.text, QStringLiteral("Ky"));

    // A chord without lyrics has no syllable to change.
    const int steps = score->UndoRedoIndex();
    doc->setLyricsSyllableProps(lyricsTestCursor(5, 0), true, true, true, true, true);
    EXPECT_EQ(score->UndoRedoIndex(), steps);
}

TEST_F(ZoreduvDocLyricsProps, AVoiceWithLyricsAnywhereCounts)
{
    TSelection sel;
    sel.cursor = TPos(0, 0, 0, 5, 0, 0, 0);   // on the chord without lyrics
    sel.Reset();
    EXPECT_TRUE(doc->canVoiceLyricsProps(sel));
    // A selected note head is enough to refuse, although the voice still has lyrics.
    sel.head = 0;
    EXPECT_FALSE(doc->canVoiceLyricsProps(sel));

    auto bare = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4")});
    // The head is deselected again, so that the refusal below comes from the missing lyrics. The
    // cursor moves to 2 because this shorter voice ends with object 3.
    sel.head = -1;
    sel.cursor.object = 2;
    sel.Reset();
    EXPECT_FALSE(bare->zoreduvDoc->canVoiceLyricsProps(sel));
}

} // namespace lyricspropstest
