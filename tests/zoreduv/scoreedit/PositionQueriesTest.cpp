/*
 * Tests positions and selections against a small score: which indexes are valid, how invalid ones
 * are corrected, which shape a selection has and which way it runs. The tests share one fixture,
 * in which the second system's only stave has layout index 1, so stave index and layout index
 * differ there. Many expectations rest on that difference. An empty score or a null document is
 * used for the limiting cases.
 */
#include "../model/ScoreText.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two systems: the first with two staves (the upper with two voices), the second with one stave.
std::unique_ptr<Score> positionQueriesScore()
{
    std::unique_ptr<Score> score(new Score);
    for (const char* text : {"treble 4/4 c4 d e f & r1 ; bass 4/4 c1", "treble c2 d2"}) {
        System* sys = scoretext::system(QString::fromLatin1(text), score.get());
        // The system is given its score and added to the list before the layouts are set up, and
        // the lines below reach it through that list.
        sys->score = score.get();
        score->systems.append(sys);
    }
    scoretext::staveLayouts(score.get(), 2);
    // The single stave of the second system shares its layout with the bass stave of the first,
    // not with the upper stave.
    score->systems.at(1)->GetStave(0)->layoutIndex = 1;
    // Two pages make the page numbers 0 and 1 valid for background positions.
    score->pageCount = 2;
    return score;
}

TPos positionQueriesPos(int system, int stave, int voice, int object)
{
    return TPos(system, stave, voice, object, 0, 0, 0);
}

} // namespace

// Checks IsValid case by case, then the other values that a position derives from the document,
// among them its page, layout index and time.
TEST(PositionQueriesTest, ValidityFollowsTheScoreIndexes)
{
    auto score = positionQueriesScore();
    const ZoreduvDoc* doc = score->zoreduvDoc;
    const int count = score->systems.at(0)->GetStave(0)->GetVoice(0)->NNoteObjs();   // clef, meter, 4 notes
    ASSERT_EQ(count, 6);
    struct Case
    {
        TPos pos;
        bool valid;
    };
    TPos background;
    background.SetBackgr(1);
    // Pages count from 0, so with two pages number 2 is the first invalid one.
    TPos pastLastPage;
    pastLastPage.SetBackgr(2);
    // The object index may equal the object count, which stands for the place behind the last
    // object. The second voice holds one rest, so 1 is still valid there and 2 is not. The last
    // case has system -1, as the background has, but is refused with object index 1.
    const Case cases[] = {
        {positionQueriesPos(0, 0, 0, 0), true},
        {positionQueriesPos(0, 0, 0, count), true},       // behind the last object
        {positionQueriesPos(0, 0, 0, count + 1), false},
        {positionQueriesPos(0, 0, 1, 1), true},
        {positionQueriesPos(0, 0, 1, 2), false},
        {positionQueriesPos(0, 0, 2, 0), false},
        {positionQueriesPos(0, 2, 0, 0), false},
        {positionQueriesPos(2, 0, 0, 0), false},
        {positionQueriesPos(-2, 0, 0, 0), false},
        {background, true},
        {pastLastPage, false},
        {TPos(-1, 0, 0, 1, 0, 0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pos.IsValid(doc), c.valid) << c.pos.system << "/" << c.pos.stave << "/" << c.pos.voice << "/"
                                               << c.pos.object << " page " << c.pos.page;
    EXPECT_FALSE(positionQueriesPos(0, 0, 0, 0).IsValid(nullptr));

    // A position is not at the right end while an object follows it: true for index 5, false for
    // 6.
    EXPECT_TRUE(positionQueriesPos(0, 0, 0, count - 1).IsNotRight(doc));
    EXPECT_FALSE(positionQueriesPos(0, 0, 0, count).IsNotRight(doc));
    // Clef and meter occupy 0 and 1, so the signatures of this voice end at 2.
    EXPECT_EQ(positionQueriesPos(0, 0, 0, 4).GetSignEnd(doc), 2);
    EXPECT_EQ(positionQueriesPos(0, 0, 1, 0).GetSignEnd(doc), 0);   // the second voice has no signatures
    // A page past the end is answered with the last page, 1. Without a document the page is -1.
    EXPECT_EQ(pastLastPage.GetPage(doc), 1);
    EXPECT_EQ(positionQueriesPos(0, 0, 0, 0).GetPage(nullptr), -1);
    // Stave 0 of the second system has layout 1, as the fixture sets it.
    EXPECT_EQ(positionQueriesPos(1, 0, 0, 0).GetILayout(doc), 1);
    EXPECT_EQ(background.GetILayout(doc), -1);
    EXPECT_EQ(positionQueriesPos(0, 0, 0, 2).NDrawObjs(doc), 0);
    EXPECT_EQ(positionQueriesPos(0, 0, 0, 2).GetSysTime(doc, false), 0);
    // Objects 2 and 3 are quarters of 384 ticks, so object 4 starts at 768.
    EXPECT_EQ(positionQueriesPos(0, 0, 0, 4).GetSysTime(doc, false), 768);     // behind two quarters
    EXPECT_EQ(positionQueriesPos(0, 0, 0, count).GetSysTime(doc, false), 1536); // the voice's end
    EXPECT_EQ(background.GetSysTime(doc, false), 0);

    // A layout index below the other's comes first; equal indexes compare the voices.
    EXPECT_FALSE(positionQueriesPos(1, 0, 0, 0).isLayoutLowerThan(doc, positionQueriesPos(0, 0, 1, 0)));
    EXPECT_TRUE(positionQueriesPos(0, 0, 1, 0).isLayoutLowerThan(doc, positionQueriesPos(1, 0, 0, 0)));
    EXPECT_TRUE(positionQueriesPos(0, 0, 0, 0).isLayoutLowerThan(doc, positionQueriesPos(0, 0, 1, 0)));

    Score empty;
    // A score without systems still accepts the position with all indexes 0, but not a larger
    // object index.
    EXPECT_TRUE(positionQueriesPos(0, 0, 0, 0).IsValid(empty.zoreduvDoc));
    EXPECT_FALSE(positionQueriesPos(0, 0, 0, 1).IsValid(empty.zoreduvDoc));
}

// MakeValid moves each index to the nearest allowed value, and the result has to pass IsValid.
TEST(PositionQueriesTest, MakeValidClampsIntoTheScore)
{
    auto score = positionQueriesScore();
    const ZoreduvDoc* doc = score->zoreduvDoc;
    TPos p(7, 5, 4, 99, -3, 12, 0);
    p.MakeValid(doc);
    const int secondCount = score->systems.at(1)->GetStave(0)->GetVoice(0)->NNoteObjs();
    // The stave limit is that of the corrected system: system 7 becomes 1, which has one stave
    // with one voice, so stave 5 and voice 4 become 0. Object 99 becomes the end of that voice and
    // -3 becomes 0, while the 12 stays.
    EXPECT_EQ(p, TPos(1, 0, 0, secondCount, 0, 12, 0));
    EXPECT_TRUE(p.IsValid(doc));
    TPos negative(-5, -1, -1, -1, 0, 0, 9);
    negative.MakeValid(doc);
    // A negative system becomes the background, system -1, and page 9 is reduced to the last page,
    // 1.
    EXPECT_EQ(negative.system, -1);
    EXPECT_EQ(negative.page, 1);
    EXPECT_TRUE(negative.IsValid(doc));
}

// Type sorts a selection by what its ends cover. The cases differ in the voices and staves between
// the ends and in the allStaves flag.
TEST(PositionQueriesTest, SelectionShapes)
{
    auto score = positionQueriesScore();
    const ZoreduvDoc* doc = score->zoreduvDoc;
    struct Case
    {
        TPos anchor, cursor;
        bool allStaves;
        int type;
    };
    // From the first voice of the upper stave to the bass the whole system is covered, in either
    // direction; starting at the second voice leaves one out and gives a block. With allStaves the
    // layout indexes count: bass to second system is layout 1 at both ends, hence one layout,
    // while upper stave to second system spans layouts 0 and 1, hence whole systems.
    const Case cases[] = {
        {positionQueriesPos(0, 0, 0, 2), positionQueriesPos(0, 0, 0, 2), false, TSelection::TypeNone},
        {positionQueriesPos(0, 0, 0, 2), positionQueriesPos(0, 0, 0, 4), false, TSelection::TypeVoiceRange},
        {positionQueriesPos(0, 0, 0, 2), positionQueriesPos(0, 1, 0, 1), false, TSelection::TypeSystem},
        {positionQueriesPos(0, 1, 0, 1), positionQueriesPos(0, 0, 0, 0), false, TSelection::TypeSystem},
        {positionQueriesPos(0, 0, 1, 0), positionQueriesPos(0, 1, 0, 1), false, TSelection::TypeBlock},
        {positionQueriesPos(0, 0, 0, 0), positionQueriesPos(1, 0, 0, 1), false, TSelection::TypeBlock},
        {positionQueriesPos(1, 0, 0, 0), positionQueriesPos(1, 0, 0, 3), false, TSelection::TypeVoiceRange},
        {positionQueriesPos(0, 0, 0, 0), positionQueriesPos(0, 0, 0, 3), true, TSelection::TypeLayoutStaves},
        {positionQueriesPos(0, 0, 0, 0), positionQueriesPos(0, 1, 0, 0), true, TSelection::TypeSystem},
        {positionQueriesPos(0, 1, 0, 0), positionQueriesPos(1, 0, 0, 0), true, TSelection::TypeLayoutStaves},
        {positionQueriesPos(0, 0, 0, 0), positionQueriesPos(1, 0, 0, 0), true, TSelection::TypeSystems},
    };
    for (const Case& c : cases) {
        TSelection sel;
        sel.anchor = c.anchor;
        sel.cursor = c.cursor;
        sel.allStaves = c.allStaves;
        EXPECT_EQ(sel.Type(doc), c.type) << c.anchor.stave << "/" << c.anchor.voice << " - " << c.cursor.system
                                         << "/" << c.cursor.stave;
    }
    TSelection sel;
    sel.head = 0;
    EXPECT_EQ(sel.Type(doc), int(TSelection::TypeHead));
    // A selected head takes precedence over a list of notes, so the type changes once head is -1
    // again.
    sel.notes.append(positionQueriesPos(0, 0, 0, 2));
    EXPECT_EQ(sel.Type(doc), int(TSelection::TypeHead));
    sel.head = -1;
    EXPECT_EQ(sel.Type(doc), int(TSelection::TypeNotesMulti));
    // Lyrics mode overrides the note list, which is still filled here.
    sel.lyricsMode = true;
    EXPECT_EQ(sel.Type(doc), int(TSelection::TypeNone));
    Score empty;
    EXPECT_EQ(TSelection().Type(empty.zoreduvDoc), int(TSelection::TypeNone));
}

// MakeValid on a selection also removes combinations that contradict each other. Each block sets
// up one conflict and checks which part survives.
TEST(PositionQueriesTest, MakeValidNormalisesTheSelection)
{
    auto score = positionQueriesScore();
    const ZoreduvDoc* doc = score->zoreduvDoc;

    // Graphic objects win over note positions; an entry without an object behind it drops them all.
    TSelection sel;
    sel.drawObjs.append({positionQueriesPos(0, 0, 0, 2), 0});
    sel.notes.append(positionQueriesPos(0, 0, 0, 3));
    // Object 40 does not exist, so the cursor checked below cannot be this value left as it was.
    sel.cursor = positionQueriesPos(0, 0, 0, 40);
    sel.MakeValid(doc);
    EXPECT_TRUE(sel.notes.isEmpty());
    EXPECT_TRUE(sel.drawObjs.isEmpty());
    EXPECT_EQ(sel.cursor, positionQueriesPos(0, 0, 0, 3));   // the note positions placed the ends last
    EXPECT_EQ(sel.anchor, sel.cursor);

    // Note positions without an object are removed; the ends span the rest.
    sel = TSelection();
    // Index 6 is the end of the voice with no object on it, so it is dropped. The ends then go
    // from the smallest remaining position, 3, to the largest, 5.
    sel.notes = {positionQueriesPos(0, 0, 0, 3), positionQueriesPos(0, 0, 0, 6), positionQueriesPos(0, 0, 0, 5)};
    sel.MakeValid(doc);
    EXPECT_EQ(sel.notes.size(), 2);
    EXPECT_EQ(sel.anchor, positionQueriesPos(0, 0, 0, 3));
    EXPECT_EQ(sel.cursor, positionQueriesPos(0, 0, 0, 5));

    // A single head stays only on a chord with that many heads.
    sel = TSelection();
    sel.anchor = positionQueriesPos(0, 0, 0, 2);
    sel.cursor = positionQueriesPos(0, 0, 0, 3);
    sel.head = 0;
    sel.allStaves = true;
    sel.MakeValid(doc);
    EXPECT_EQ(sel.head, 0);
    // A single head excludes a selection over all staves, and the two ends are brought together on
    // the chord.
    EXPECT_FALSE(sel.allStaves);
    EXPECT_EQ(sel.anchor, sel.cursor);
    // The chord is a single c, so head 0 exists and head 1 does not.
    sel.head = 1;
    sel.MakeValid(doc);
    EXPECT_EQ(sel.head, -1);

    // Lyrics mode needs a chord at the cursor and a verse 0..8.
    sel = TSelection();
    sel.anchor = sel.cursor = positionQueriesPos(0, 0, 1, 0);   // a rest
    sel.lyricsMode = true;
    sel.verse = 1;
    sel.MakeValid(doc);
    EXPECT_FALSE(sel.lyricsMode);
    EXPECT_EQ(sel.verse, -1);
    sel.anchor = sel.cursor = positionQueriesPos(0, 0, 0, 2);
    sel.lyricsMode = true;
    // The cursor is on a chord now, so the verse alone makes this fail: 9 is one above the limit.
    sel.verse = 9;
    sel.MakeValid(doc);
    EXPECT_FALSE(sel.lyricsMode);
    sel.lyricsMode = true;
    sel.verse = 0;
    // A negative text position is raised to 0 and does not end lyrics mode.
    sel.textPos = -4;
    sel.MakeValid(doc);
    EXPECT_TRUE(sel.lyricsMode);
    EXPECT_EQ(sel.textPos, 0);

    // Context kinds: a note-object context needs exactly one selected object.
    sel = TSelection();
    sel.anchor = positionQueriesPos(0, 0, 0, 3);
    // The ends are reversed, and between 2 and 3 lies one object, so the context is kept. Moving
    // the anchor to 4 makes it two.
    sel.cursor = positionQueriesPos(0, 0, 0, 2);
    sel.contextKind = TSelection::ContextNoteObj;
    sel.MakeValid(doc);
    EXPECT_EQ(sel.contextKind, int(TSelection::ContextNoteObj));
    sel.anchor.object = 4;
    sel.MakeValid(doc);
    EXPECT_EQ(sel.contextKind, int(TSelection::ContextNone));
    sel.contextKind = TSelection::ContextBarNumber;
    sel.MakeValid(doc);
    EXPECT_EQ(sel.contextKind, int(TSelection::ContextNone));

    // No systems: a null selection.
    Score empty;
    sel.allStaves = true;
    sel.MakeValid(empty.zoreduvDoc);
    EXPECT_TRUE(sel == TSelection());
}

// Within one system the direction depends on the times of the ends, so a cursor in a lower stave
// can still lie before the anchor.
TEST(PositionQueriesTest, ReverseFollowsTheTimesInOneSystem)
{
    auto score = positionQueriesScore();
    const ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel;
    sel.anchor = positionQueriesPos(0, 0, 0, 4);
    sel.cursor = positionQueriesPos(0, 1, 0, 1);   // the whole note at time 0 in the lower stave
    // The anchor is at 768 and the cursor at 0, so the selection is reversed although the cursor's
    // stave index is higher.
    EXPECT_TRUE(sel.IsReverse(doc));
    EXPECT_FALSE(sel.IsReverse(nullptr));          // without a document the indexes decide
    sel.cursor = positionQueriesPos(0, 0, 0, 6);   // behind the last object
    EXPECT_FALSE(sel.IsReverse(doc));
    sel.cursor = positionQueriesPos(1, 0, 0, 0);
    EXPECT_FALSE(sel.IsReverse(doc));
    // The selection collapses onto its earlier end, which is the anchor here because the cursor is
    // in the next system.
    sel.ResetToStart(doc);
    EXPECT_EQ(sel.cursor, positionQueriesPos(0, 0, 0, 4));
}
