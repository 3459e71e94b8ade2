/*
 * Reads the settings of staves and voices over a selection and writes them back through the
 * document. Reading merges the selected staves or voices into one property object: equal values
 * come through, differing ones turn into a marker that leaves each its own value when written. The
 * tests set model fields directly, read or write the properties, and then look at the model and
 * the commands of the last undo step. Verse fonts are stored in shortened form and extended again
 * on reading, so those two tests describe both halves of one rule.
 */
#include "DocEditTestSupport.h"
#include "../model/ScoreText.h"
#include "api/Zoreduv.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdStaveFormat.h"
#include "scoreedit/CmdVoiceFormat.h"
#include "scoreedit/ScorePropsStave.h"
#include "scoreedit/ScorePropsVoice.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <gtest/gtest.h>

namespace {

TSelection formatTestRange(const TPos& anchor, const TPos& cursor)
{
    TSelection sel;
    sel.anchor = anchor;
    sel.cursor = cursor;
    return sel;
}

// A font as a voice keeps it (the score's font handles resolve the family).
ScoreFont formatTestFont(const char* family, int size)
{
    // Sent through a FontRef and back, so that later comparisons with fonts read from a voice are
    // between values that took the same path.
    QFont font(QString::fromLatin1(family));
    font.setPointSize(size);
    FontRef kept;
    kept.SetScoreFont(ScoreFont(font, Qt::black, 1));
    return kept.ToScoreFont();
}

// The object at this index has to be a chord, since the cast is unchecked. Verses count from 0,
// and the text goes straight into the model without an undo step.
void formatTestSyllable(VozOvudo* voice, int object, int verse, const char* text)
{
    LyricSyllable s;
    s.text = QString::fromUtf8(text);
    static_cast<NChord*>(voice->GetNoteObj(object))->SetVerse(verse, s);
}

QList<ScoreFont> formatTestFonts(const VozOvudo* voice)
{
    QList<ScoreFont> fonts;
    for (const FontRef& f : voice->fonts)
        fonts.append(f.ToScoreFont());
    return fonts;
}

class ZoreduvDocStaveVoiceSettings : public ::testing::Test
{
protected:
    Zoreduv lib;
};

TEST_F(ZoreduvDocStaveVoiceSettings, DifferentTopDistancesAreMarkedAndKeptWhenWrittenBack)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 ; bass 4/4 c,1")});
    System* system = score->System(0);
    // The top distances differ and the bottom distances agree, so a single reading shows both
    // outcomes. The line colour keeps red in its lowest byte: 0x000000FF reads as QColor(255, 0,
    // 0), and a green of 128 is later stored as 0x00008000.
    system->GetStave(0)->extraDistTop = 3;
    system->GetStave(1)->extraDistTop = -4;
    system->GetStave(0)->extraDistBottom = 6;
    system->GetStave(1)->extraDistBottom = 6;
    system->GetStave(0)->lineColor = 0x000000FF;
    system->GetStave(1)->lineColor = 0x000000FF;
    score->UpdateScoreNode(6);
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel = formatTestRange(TPos(0, 0, 0, 2, 0, 0, 0), TPos(0, 1, 0, 2, 0, 0, 0));

    ScorePropsStave props;
    doc->getStaveProps(sel, props);
    EXPECT_EQ(props.general.distTop, ScorePropsStaveGeneral::_NO_DIST);
    EXPECT_EQ(props.general.distBottom, 6);
    EXPECT_EQ(props.color, QColor(255, 0, 0));

    // Written back unchanged, every stave keeps its own distances.
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    // distTop still holds the marker here, so 3 and -4 must survive; writing the marker itself
    // would give both staves the same false distance.
    doc->setStaveProps(sel, props);
    EXPECT_EQ(system->GetStave(0)->extraDistTop, 3);
    EXPECT_EQ(system->GetStave(1)->extraDistTop, -4);
    EXPECT_EQ(scoreCommandTestDump(*score).model.toStdString(), before.model.toStdString());

    // A common bottom distance and a colour reach both staves, in one step with one command per stave.
    props.general.distBottom = -2;
    props.color = QColor(0, 128, 0);
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setStaveProps(sel, props); }));
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(system->GetStave(s)->extraDistBottom, -2);
        EXPECT_EQ(system->GetStave(s)->lineColor, 0x00008000u);
    }
    // The marker was also part of the second write, so changing the other values must not disturb
    // the top distances.
    EXPECT_EQ(system->GetStave(0)->extraDistTop, 3);
    QString name;
    score->UndoName(name);
    EXPECT_EQ(name, QStringLiteral("Notenzeilenformat"));
    EXPECT_EQ(score->undoList.steps.at(score->undoList.current - 1)->commands.size(), 2);
}

TEST_F(ZoreduvDocStaveVoiceSettings, TrailingRepeatedFontsAreDropped)
{
    const ScoreFont a = formatTestFont("Serif", 10);
    const ScoreFont b = formatTestFont("Sans", 14);
    struct Case { QList<ScoreFont> given; QList<ScoreFont> stored; };
    // Only a run of equal fonts at the end is cut down to its first member. In a, b, a the last
    // font differs from the one before it and has to stay, or the third verse would be shown in b.
    const Case cases[] = {
        {{a, b, b}, {a, b}},
        {{a, b, a}, {a, b, a}},
        {{a, a, a}, {a}},
    };
    for (const Case& c : cases) {
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f ; bass 4/4 c,1")});
        ZoreduvDoc* doc = score->zoreduvDoc;
        TSelection sel = formatTestRange(TPos(0, 0, 0, 2, 0, 0, 0), TPos(0, 1, 0, 2, 0, 0, 0));
        ScorePropsVoice props;
        doc->getVoiceProps(sel, props);
        props.lyrics.verseFonts = c.given;
        EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setVoiceProps(sel, props); }));
        EXPECT_EQ(formatTestFonts(scoreCommandTestVoice(*score, 0, 0)), c.stored);
        EXPECT_EQ(formatTestFonts(scoreCommandTestVoice(*score, 0, 1)), c.stored);
        QString name;
        score->UndoName(name);
        EXPECT_EQ(name, QStringLiteral("Stimmenformat"));
    }
}

TEST_F(ZoreduvDocStaveVoiceSettings, VersesInUseRepeatTheLastStoredFont)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f")});
    VozOvudo* voice = scoreCommandTestVoice(*score);
    const ScoreFont a = formatTestFont("Serif", 11);
    // One stored font for two verses: the list read back is as long as the verses in use, and
    // verse 1 takes the last font stored.
    voice->fonts.resize(1);
    voice->fonts[0].SetScoreFont(a);
    formatTestSyllable(voice, 2, 0, "la");
    formatTestSyllable(voice, 2, 1, "le");
    ScorePropsVoice props;
    score->zoreduvDoc->getVoiceProps(formatTestRange(TPos(0, 0, 0, 2, 0, 0, 0), TPos(0, 0, 0, 2, 0, 0, 0)), props);
    ASSERT_EQ(props.lyrics.verseFonts.size(), 2);
    EXPECT_EQ(props.lyrics.verseFonts.at(0), a);
    EXPECT_EQ(props.lyrics.verseFonts.at(1), a);
}

TEST_F(ZoreduvDocStaveVoiceSettings, VoicesThatDifferAreMarked)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 ; bass 4/4 c,1")});
    VozOvudo* upper = scoreCommandTestVoice(*score, 0, 0);
    VozOvudo* lower = scoreCommandTestVoice(*score, 0, 1);
    upper->stemDir = 1;
    lower->stemDir = 1;
    upper->firstLine = 4;
    lower->firstLine = 6;
    upper->yPlacement = 2;
    lower->yPlacement = 2;
    ScorePropsVoice props;
    score->zoreduvDoc->getVoiceProps(formatTestRange(TPos(0, 0, 0, 2, 0, 0, 0), TPos(0, 1, 0, 2, 0, 0, 0)), props);
    EXPECT_EQ(props.stem.stemDir, 0);   // up
    EXPECT_EQ(props.lyrics.y0, ScorePropsVoiceLyrics::_NO_Y0);
    EXPECT_EQ(props.lyrics.yPlacement, 2);
    EXPECT_EQ(props.lyrics.dy, upper->lineDist);
}

TEST_F(ZoreduvDocStaveVoiceSettings, AReversedSelectionReformatsBothSystems)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f"), QStringLiteral("treble 4/4 g1")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    // The anchor lies in system 1 and the cursor in system 0, so code that walks from anchor to
    // cursor without putting them in order would miss a system.
    TSelection sel = formatTestRange(TPos(1, 0, 0, 2, 0, 0, 0), TPos(0, 0, 0, 3, 0, 0, 0));
    ASSERT_TRUE(sel.IsReverse(doc));
    ScorePropsVoice props;
    props.stem.stemDir = 2;   // down
    // A width of -7 serves as a mark: it disappears only if the system is formatted again, so both
    // systems are checked for it after the edit.
    score->System(0)->naturalWidth = -7;
    score->System(1)->naturalWidth = -7;
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setVoiceProps(sel, props); }));
    EXPECT_NE(score->System(0)->naturalWidth, -7);
    EXPECT_NE(score->System(1)->naturalWidth, -7);
    // Direction 2 in the properties is -1 in the model.
    EXPECT_EQ(scoreCommandTestVoice(*score, 0)->stemDir, -1);
    EXPECT_EQ(scoreCommandTestVoice(*score, 1)->stemDir, -1);
    const UndoRedoStep* step = score->undoList.steps.at(score->undoList.current - 1);
    // One command for the voice in each system, both in the same step, so one undo takes back the
    // whole edit.
    ASSERT_EQ(step->commands.size(), 2);
    EXPECT_TRUE(dynamic_cast<CmdVoiceFormat*>(step->commands.first()));
}

} // namespace
