// Reading and setting the colour of note objects and of their graphic objects.
#include "../model/ScoreText.h"
#include "DocEditTestSupport.h"
#include "api/Zoreduv.h"
#include "drawobj/CSlurObj.h"
#include "drawobj/DrawObj.h"
#include "model/NoteObj.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QColor>

#include <gtest/gtest.h>

namespace objectcolorstest {

// Selects objects from up to but not including to, in system 0 of the score. With "treble 4/4 c4
// d4 e4 f4", clef and time signature take indexes 0 and 1, so the notes are 2 to 5 and a range of
// 2 to 4 covers c4 and d4.
TSelection colorTestRange(int from, int to)
{
    TSelection sel;
    sel.anchor = TPos(0, 0, 0, from, 0, 0, 0);
    sel.cursor = TPos(0, 0, 0, to, 0, 0, 0);
    return sel;
}

// Writes the colour straight into the model and records no undo step. ref keeps red in its lowest
// byte, then green, then blue, so 0x0000FF is red and 0xFF0000 is blue.
void colorTestPaint(Score& score, int object, quint32 ref)
{
    scoreCommandTestVoice(score)->GetNoteObj(object)->color = ref;
}

ZoreduvDoc::ColorParams colorTestNoteObjs()
{
    ZoreduvDoc::ColorParams params;
    params.noteObjs = true;
    return params;
}

TEST(ZoreduvDocObjectColors, TheCommonColourOfTheNoteObjects)
{
    // Declared ahead of the score, so that the library object is destroyed after it.
    Zoreduv lib;
    struct Case { quint32 first, second, third; QColor expected; };
    const Case cases[] = {
        {0x0000FF, 0x0000FF, 0x0000FF, QColor(255, 0, 0)},
        {0x0000FF, 0x0000FF, 0x00FF00, QColor()},
        {0, 0, 0, QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
        colorTestPaint(*score, 2, c.first);
        colorTestPaint(*score, 3, c.second);
        colorTestPaint(*score, 4, c.third);
        // The range ends before f4, which stays unpainted, so three red notes still give red. One
        // green note among them makes the answer an invalid QColor, which stands for "no common
        // colour" and differs from a valid black.
        EXPECT_EQ(score->zoreduvDoc->getObjColor(colorTestRange(2, 5), colorTestNoteObjs()), c.expected) << c.third;
    }
}

TEST(ZoreduvDocObjectColors, SettingAColourIsOneStepAndAnInvalidColourNone)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel = colorTestRange(2, 4);
    // The empty name passed here makes the step take the default name checked below.
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setObjColor(sel, colorTestNoteObjs(), QColor(0, 0, 255), QString()); }));
    QString name;
    score->UndoName(name);
    EXPECT_EQ(name, QStringLiteral("Farbe"));
    EXPECT_EQ(scoreCommandTestVoice(*score)->GetNoteObj(2)->color, 0x00FF0000u);
    EXPECT_EQ(scoreCommandTestVoice(*score)->GetNoteObj(3)->color, 0x00FF0000u);
    // Object 4 is the end of the range and therefore keeps its colour.
    EXPECT_EQ(scoreCommandTestVoice(*score)->GetNoteObj(4)->color, 0u);

    // Refusals: an invalid colour, a selection without objects.
    const int steps = score->UndoRedoIndex();
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    doc->setObjColor(sel, colorTestNoteObjs(), QColor(), QString());
    // Anchor and cursor coincide and no head is set, so this selection covers nothing.
    TSelection empty = colorTestRange(3, 3);
    doc->setObjColor(empty, colorTestNoteObjs(), QColor(1, 2, 3), QString());
    EXPECT_FALSE(doc->getObjColor(empty, colorTestNoteObjs()).isValid());
    EXPECT_EQ(score->UndoRedoIndex(), steps);
    EXPECT_EQ(scoreCommandTestDump(*score), before);
}

TEST(ZoreduvDocObjectColors, ASelectedHeadStandsForItsChord)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 <c e>4 d4")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    colorTestPaint(*score, 2, 0x00123456);
    colorTestPaint(*score, 3, 0x00FFFFFF);
    score->UpdateScoreNode(6);
    // The range itself is as empty as one from 3 to 3. Only the head set on the next line makes
    // the chord at index 2 count as selected.
    TSelection sel = colorTestRange(2, 2);
    sel.head = 1;
    // 0x00123456 read from the low byte up gives red 0x56, green 0x34 and blue 0x12.
    EXPECT_EQ(doc->getObjColor(sel, colorTestNoteObjs()), QColor(0x56, 0x34, 0x12));
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setObjColor(sel, colorTestNoteObjs(), QColor(0, 255, 0), QString()); }));
    EXPECT_EQ(scoreCommandTestVoice(*score)->GetNoteObj(2)->color, 0x0000FF00u);
    // The neighbouring d4 must keep its white.
    EXPECT_EQ(scoreCommandTestVoice(*score)->GetNoteObj(3)->color, 0x00FFFFFFu);
}

TEST(ZoreduvDocObjectColors, SlurLineColours)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    ZoreduvDoc::ColorParams slurs;
    // Only slurs are asked for here. The note objects stay out of the query until noteObjs is
    // switched on.
    slurs.lineColorTypes = {DrawObj::TypeSlur};
    // Without slurs there is no colour to report.
    EXPECT_FALSE(doc->getObjColor(colorTestRange(2, 6), slurs).isValid());

    NoteObj* first = scoreCommandTestVoice(*score)->GetNoteObj(2);
    auto* slur = new CSlurObj(first);
    slur->SetLineColor(QColor(10, 20, 30));
    first->InsertDrawObj(slur);
    score->UpdateScoreNode(6);
    EXPECT_EQ(doc->getObjColor(colorTestRange(2, 6), slurs), QColor(10, 20, 30));
    // The note objects' own colour (black) differs from the slur's.
    slurs.noteObjs = true;
    EXPECT_FALSE(doc->getObjColor(colorTestRange(2, 6), slurs).isValid());
    slurs.noteObjs = false;
    // A slur never given a colour is drawn black, and so counts as black: it is not passed over.
    {
        auto plain = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
        NoteObj* second = scoreCommandTestVoice(*plain)->GetNoteObj(3);
        second->InsertDrawObj(new CSlurObj(second));
        EXPECT_EQ(plain->zoreduvDoc->getObjColor(colorTestRange(2, 6), slurs), QColor(0, 0, 0));
        NoteObj* head = scoreCommandTestVoice(*plain)->GetNoteObj(2);
        auto* red = new CSlurObj(head);
        red->SetLineColor(QColor(200, 0, 0));
        head->InsertDrawObj(red);
        // A red slur on c4 now meets the uncoloured one on d4. Were the uncoloured slur skipped,
        // red would come back instead of an invalid colour.
        EXPECT_FALSE(plain->zoreduvDoc->getObjColor(colorTestRange(2, 6), slurs).isValid());
    }

    TSelection sel = colorTestRange(2, 6);
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setObjColor(sel, slurs, QColor(200, 0, 0), QString()); }));
    // Fetched again from the score, so that the checks do not depend on the earlier pointer
    // surviving the edit, its undo and its redo.
    const NoteObj* live = scoreCommandTestVoice(*score)->GetNoteObj(2);
    ASSERT_EQ(live->NDrawObjs(), 1);
    EXPECT_EQ(live->GetDrawObj(0)->GetLineColor(), QColor(200, 0, 0));
    // With noteObjs off, colouring the slur leaves the note itself black.
    EXPECT_EQ(live->color, 0u);
}

} // namespace objectcolorstest
