/*
 * Checks what drawing objects have in common: defaults, scaling, page filter, anchors, note
 * ranges, continuation across systems, cloning and clean-up. The tests with a score build it from
 * text with makeScore, hang a test object on a note with attach, and compare the results with
 * values worked out from the line distance and the positions of note, stave and system. An
 * attached object reads its scale and anchor through its owner, so a change to the layout shows at
 * the next call. Without an owner it falls back to scale 160 and the origin. Object 0 of a voice
 * is the clef, so the first note has index 1.
 */
#include "DrawObjFixture.h"

#include "base/ZoreduvTools.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "model/NChord.h"
#include "scoredoc/EmbeddedFile.h"

#include <QGraphicsRectItem>

#include <climits>

namespace {

// Anchors lie on a grid of 1/32 stave space, so the expected point is rounded to whole drawing
// units and scaled back. At scale 160, 1003 gives 200.6, so 201 units, and comes back as 1005.
QPoint gridded(int x, int y, int scale)
{
    auto grid = [scale](int v) { return mulDivRound(mulDivRound(v, 32, scale), scale, 32); };
    return QPoint(grid(x), grid(y));
}

} // namespace

TEST_F(DrawObjTest, NewObjectStartsWithItsDefaultsAndAWrapperThatAnswersForIt)
{
    TestPointObj obj;
    // These are the three page filter bits, so a new object shows on every page.
    EXPECT_EQ(obj.flags, 0xE000);
    EXPECT_TRUE(obj.IsManualPlacement());
    EXPECT_EQ(obj.variantIndex, 0);
    EXPECT_EQ(obj.embeddedFileIndex, -1);
    EXPECT_EQ(obj.tag, 0);
    EXPECT_EQ(obj.anchorMode.visibility, 0xFE);
    ASSERT_NE(obj.Wrapper(), nullptr);
    EXPECT_EQ(obj.Wrapper()->drawObj(), &obj);
    EXPECT_EQ(obj.Wrapper()->objType(), ZoreduvDrawObj::TypeSimpleText);
    EXPECT_EQ(obj.Wrapper()->anchorType(), ZoreduvDrawObj::AnchorNone);
}

TEST_F(DrawObjTest, WithoutOwnerScalesWith160AndAnchorsAtTheOrigin)
{
    TestPointObj obj;
    EXPECT_EQ(obj.StaveScale(), 160);
    // A stave space has 32 drawing units, so 32 units scale to exactly the fallback of 160.
    EXPECT_EQ(obj.ScaleToStave(QPoint(32, 32)), QPoint(160, 160));
    EXPECT_EQ(obj.AnchorPoint(false), QPoint(0, 0));
    EXPECT_EQ(obj.RangeNote(3, nullptr), nullptr);
    EXPECT_EQ(obj.yStaveHintFromCoord(), 1);
}

TEST_F(DrawObjTest, ScalingRoundsTheMultiplyDivideOnTheOwnersStave)
{
    makeScore({"treble c4 d4 e4 f4"});
    score->layout.normalLineDist = 150;
    auto* obj = attach<TestPointObj>(note(0, 1));
    EXPECT_EQ(obj->StaveScale(), 150);
    // 33 * 150 / 32 = 154.69 rounds to 155, and back 155 * 32 / 150 = 33.07 rounds to 33. Negative
    // values round the same way by size, so -33 gives -155.
    EXPECT_EQ(obj->ScaleValue(33), 155);
    EXPECT_EQ(obj->UnscaleValue(155), 33);
    EXPECT_EQ(obj->ScaleValue(-33), -155);
    // Corners against corner and size: the size is rounded once.
    const QRect r(QPoint(1, 1), QPoint(2, 2));
    // Corner 1 scales to 4.69, so 5, and corner 2 to 9.375, so 9. A QRect includes both corners,
    // so this one is 5 wide. ScaleRectSize scales the width of 2 instead and gets 9.
    EXPECT_EQ(obj->ScaleRect(r), QRect(QPoint(5, 5), QPoint(9, 9)));
    EXPECT_EQ(obj->ScaleRectSize(r).size(), QSize(9, 9));

    struct Case { int scale; int width; int expected; };
    // The cases fit scale * width / 10 with a lower limit of 1: 160 * 3 / 10 = 48, while 4 * 1 /
    // 10 = 0.4 would round to 0 and a line would vanish.
    for (const Case& c : {Case{5, 1, 1}, Case{4, 1, 1}, Case{150, 10, 150}, Case{160, 3, 48}}) {
        score->layout.normalLineDist = c.scale;
        EXPECT_EQ(obj->ScaleLength(c.width), c.expected) << c.scale << " " << c.width;
    }
}

TEST_F(DrawObjTest, PageFilterAnswersForEveryPageKind)
{
    struct Case { bool first, odd, even; int page; bool on; };
    // Page 1 answers to the first-page flag alone and doesn't count as odd, so with only the odd
    // flag set page 3 is on and page 1 is off.
    const Case cases[] = {
        {true, false, false, 1, true}, {true, false, false, 2, false}, {true, false, false, 3, false},
        {false, true, false, 1, false}, {false, true, false, 3, true}, {false, true, false, 2, false},
        {false, false, true, 2, true}, {false, false, true, 1, false}, {false, false, true, 4, true},
        {true, true, true, 5, true},
    };
    TestPointObj obj;
    // Sets bits outside the filter, which takes up the top three bits of flags. The one object
    // serves all the cases, so each call must also clear the filter bits of the case before.
    obj.flags |= 0x1000 | 12;
    for (const Case& c : cases) {
        obj.SetPageFilter(c.first, c.odd, c.even);
        EXPECT_EQ(obj.IsOnPage(c.page), c.on) << c.first << c.odd << c.even << " page " << c.page;
        EXPECT_EQ(obj.flags & 0x1FFF, 0x1000 | 12) << "the other bits stay";
    }
}

TEST_F(DrawObjTest, AnchorFollowsTheRangeNoteAtEveryOffset)
{
    makeScore({"treble c4 d4 e4 f4 g4"});
    VozOvudo* v = voice(0);
    // Fixed, evenly spaced positions give each note its own x, so an anchor taken from the wrong
    // note can't pass by chance.
    for (int i = 0; i < v->NNoteObjs(); ++i)
        v->GetNoteObj(i)->x = 1000 + 700 * i;
    auto* obj = attach<TestRangeObj>(note(0, 1));
    obj->SetNoteRange(3);
    const System* sys = score->System(0);
    const Stave* stave = sys->GetStave(0);
    const int scale = obj->StaveScale();
    // Offset 0 is the owner itself and offset 3 the end of the range, so both ends are covered.
    for (int k = 0; k <= 3; ++k) {
        const NoteObj* target = v->GetNoteObj(1 + k);
        EXPECT_EQ(obj->RangeNote(k, nullptr), target);
        EXPECT_EQ(obj->AnchorPointAt(k),
                  gridded(target->XPos() + sys->x, stave->y + sys->y, scale)) << "offset " << k;
    }
    EXPECT_EQ(obj->AnchorPoint(true), obj->AnchorPointAt(3));
    EXPECT_EQ(obj->EndNote(), v->GetNoteObj(4));
    EXPECT_FALSE(obj->NoteRangeOverruns());
    EXPECT_EQ(obj->Wrapper()->anchorType(), ZoreduvDrawObj::AnchorNote);
}

TEST_F(DrawObjTest, RangePastTheVoiceEndReportsTheShortfall)
{
    makeScore({"treble c4 d4 e4"});
    auto* obj = attach<TestRangeObj>(note(0, 2));
    obj->SetNoteRange(4);
    int shortfall = 0;
    // The range asks for object 2 + 4 = 6, but the last one is 3. The call returns that last
    // object rather than null and reports the 3 missing.
    NoteObj* end = obj->RangeNote(obj->NoteRange(), &shortfall);
    EXPECT_EQ(end, note(0, 3));
    EXPECT_EQ(shortfall, 3);
    EXPECT_TRUE(obj->NoteRangeOverruns());
}

TEST_F(DrawObjTest, PageObjectAnchorsAtTheOriginAndRangesToItsOwner)
{
    makeScore({"treble c4"});
    auto* obj = attach<TestRangeObj>(pageHolder());
    obj->SetNoteRange(2);
    EXPECT_TRUE(obj->IsPageObject());
    EXPECT_EQ(obj->AnchorPoint(false), QPoint(0, 0));
    EXPECT_EQ(obj->AnchorPoint(true), QPoint(0, 0));
    EXPECT_EQ(obj->yStaveHintFromCoord(), 1);
    // A page object has no voice to count along, so any range ends at its owner and can't overrun.
    EXPECT_EQ(obj->RangeNote(2, nullptr), pageHolder());
    EXPECT_FALSE(obj->NoteRangeOverruns());
    EXPECT_EQ(obj->Wrapper()->anchorType(), ZoreduvDrawObj::AnchorPage);
}

TEST_F(DrawObjTest, ContinuedObjectFindsItsPartnerOnThePreviousSystem)
{
    makeScore({"treble c4 d4 e4 f4", "treble g4 a4 b4 c'4"});
    // The first system: a range from its second note that runs through the end of the voice.
    NoteObj* start = note(0, 2);
    auto* first = attach<TestRangeObj>(start);
    first->SetNoteRange(2);
    // Confirms the premise: object 2 plus range 2 is the last object of the voice. Only a range
    // that reaches the end can have a continuation.
    ASSERT_EQ(first->EndNote(), voice(0)->GetNoteObj(voice(0)->NNoteObjs() - 1));
    auto* second = attach<TestRangeObj>(note(1, 1));
    second->SetNoteRange(2);
    // The second object's owner is the first note of its system, which is the other half of the
    // condition.
    EXPECT_EQ(second->ContinuationPartner(), first);
    EXPECT_TRUE(second->HasContinuationPartner());
    EXPECT_EQ(first->ContinuationPartner(), nullptr) << "its owner does not stand at the system start";

    // A range that ends before the voice does is nobody's partner.
    first->SetNoteRange(1);
    EXPECT_EQ(second->ContinuationPartner(), nullptr);
    first->SetNoteRange(2);

    // Setting continued lengthens the partner through the next system's part; clearing cuts it back.
    first->SetNoteRange(4);
    // The range shares the flags word with the upper four bits, so changing the range must leave
    // them alone.
    first->flags |= 0x1000;
    second->SetContinued(true, true);
    EXPECT_TRUE(second->continued);
    // The partner gets its own range of 4, plus the 2 of the continuing part, plus 1 for the step
    // to the next system.
    EXPECT_EQ(first->NoteRange(), 4 + 2 + 1);
    EXPECT_EQ(first->flags & 0xF000, 0xF000) << "the upper bits stay";
    second->SetContinued(false, true);
    EXPECT_FALSE(second->continued);
    // Clearing doesn't restore the earlier 4 but cuts the range to what the voice holds: from
    // object 2 to object 4.
    EXPECT_EQ(first->NoteRange(), 2);
}

TEST_F(DrawObjTest, CloneHasItsOwnWrapperAndNoItems)
{
    makeScore({"treble c4"});
    auto* obj = attach<TestPointObj>(note(0, 1));
    obj->tag = 5;
    obj->continued = true;
    obj->anchorMode.placementHint = 4;
    QGraphicsRectItem item;
    QObject view;
    obj->RegisterItem(&view, 0, &item);
    std::unique_ptr<DrawObj> copy(obj->Clone());
    EXPECT_NE(copy->Wrapper(), obj->Wrapper());
    EXPECT_EQ(copy->Wrapper()->drawObj(), copy.get());
    EXPECT_TRUE(copy->itemRegistry.isEmpty());
    EXPECT_EQ(copy->Owner(), obj->Owner());
    EXPECT_EQ(copy->tag, 5);
    EXPECT_TRUE(copy->continued);
    EXPECT_EQ(copy->anchorMode.placementHint, 4);
    // Destroying the copy must not remove the items registered for the source, so these are
    // checked only afterwards.
    copy.reset();
    EXPECT_EQ(obj->Item(&view), &item);
    EXPECT_EQ(obj->ItemAt(&view, 0), &item);
    EXPECT_EQ(obj->Items(&view).size(), 1);
    EXPECT_EQ(obj->ItemAt(&view, 1), nullptr);
    // The object lives on with the score, while the item and the view are locals, so their
    // pointers have to leave the registry first.
    obj->ForgetItems(&view);
}

TEST_F(DrawObjTest, DeletingAnObjectFreesItsEmbeddedEntryUnlessTheScoreIsClearing)
{
    makeScore({"treble c4"});
    score->embeddedFiles.resize(2);
    for (EmbeddedFile& e : score->embeddedFiles) {
        e.name = QStringLiteral("obj.png");
        e.data = "data";
    }
    auto* obj = attach<TestPointObj>(note(0, 1));
    obj->embeddedFileIndex = 0;
    // Removal just takes the object off the note's list; the caller then deletes it, and the
    // destructor must still be able to reach the score to free the entry.
    note(0, 1)->RemoveDrawObj(obj);
    delete obj;
    // The entry is emptied but stays in the list, so the indexes other objects hold, such as 1
    // below, remain valid.
    EXPECT_TRUE(score->embeddedFiles[0].data.isEmpty());
    EXPECT_TRUE(score->embeddedFiles[0].name.isEmpty());

    auto* other = attach<TestPointObj>(note(0, 1));
    other->embeddedFileIndex = 1;
    note(0, 1)->RemoveDrawObj(other);
    // While the score is clearing, a deleted object leaves the embedded entries alone. The flag is
    // reset at once so that later deletions behave normally.
    score->clearing = true;
    delete other;
    score->clearing = false;
    EXPECT_EQ(score->embeddedFiles[1].data, QByteArray("data"));
}

TEST_F(DrawObjTest, CopyCommonKeepsTheTargetsOwnRegistryWrapperAndEmbeddedEntry)
{
    TestPointObj source;
    source.continued = source.drawNormal = source.noAdjust = true;
    source.anchorMode.scope = 3;
    source.variantIndex = 7;
    source.flags = 0x2005;
    // 4097 needs 13 bits, so a tag squeezed into a narrower field on the way would show.
    source.tag = 4097;
    source.rawAnchor = 1;
    source.embeddedFileIndex = 3;
    TestPointObj target;
    ZoreduvDrawObj* ownWrapper = target.Wrapper();
    target.CopyCommon(source);
    EXPECT_TRUE(target.continued && target.drawNormal && target.noAdjust);
    EXPECT_EQ(target.anchorMode.scope, 3);
    EXPECT_EQ(target.variantIndex, 7);
    EXPECT_EQ(target.flags, 0x2005);
    EXPECT_EQ(target.tag, 4097);
    EXPECT_EQ(target.rawAnchor, 0);
    // If the entry index were copied, two objects would refer to one embedded file, and deleting
    // either would empty it for the other.
    EXPECT_EQ(target.embeddedFileIndex, -1);
    EXPECT_EQ(target.Wrapper(), ownWrapper);
}

namespace {

// Gives a chord its highest point 640 scene units (four stave spaces at scale 160) above its
// anchor, whichever form of the head extents the chord answers from.
void raiseTopOfChord(NoteObj* obj, int spaces)
{
    // The object must be a chord, as the cast is unchecked. The count is in half stave spaces: 8
    // gives yTop -128, which is 4 spaces of 32 units, or 640 at scale 160.
    auto* chord = static_cast<NChord*>(obj);
    chord->stemUp = true;
    chord->yTop = qint16(-16 * spaces);
    chord->yBottom = 0;
    chord->layoutBytes[1] = qint8(spaces);
    chord->layoutBytes[0] = 0;
}

} // namespace

TEST_F(DrawObjTest, AnchorOnAnotherNoteFollowsThatNoteAndItsVoice)
{
    makeScore({"treble c4 d4 e4 & treble g4 a4 b4", "treble f4 g4"});
    score->layout.normalLineDist = 160;
    // Notes are 500 apart and the voices differ by 37, so taking the wrong note or the wrong voice
    // changes the expected x.
    for (int s = 0; s < 2; ++s) {
        const Stave* stave = score->System(s)->GetStave(0);
        for (int v = 0; v < stave->NVoices(); ++v)
            for (int i = 0; i < stave->GetVoice(v)->NNoteObjs(); ++i)
                stave->GetVoice(v)->GetNoteObj(i)->x = 900 + 500 * i + 37 * v;
    }
    // The offset of the second system shows whether the target's system is used. The object itself
    // stands there, while two of the targets are in the first.
    score->System(1)->x = 13;
    score->System(1)->y = 5000;
    auto* obj = attach<TestPointObj>(note(1, 1));

    EXPECT_EQ(obj->AnchorPointForNote(nullptr), QPoint(0, 0));
    EXPECT_EQ(obj->AnchorPointForNote(pageHolder()), QPoint(0, 0));

    struct Case { int system; int index; int voice; int voiceShift; };
    const Case cases[] = {
        {1, 2, 0, 0},      // one voice in the stave: no shift
        {0, 1, 0, -79},    // upper of two voices: (160 x -1 + 1) / 2, truncated toward zero
        {0, 3, 1, 80},     // lower of two voices: (160 x 1 + 1) / 2
    };
    for (const Case& c : cases) {
        const NoteObj* target = note(c.system, c.index, 0, c.voice);
        const System* sys = score->System(c.system);
        // The voice shift is added after the rounding to the grid, so the resulting y need not lie
        // on the grid itself.
        const QPoint expected = gridded(target->XPos() + sys->x, sys->GetStave(0)->y + sys->y, 160)
                                + QPoint(0, c.voiceShift);
        EXPECT_EQ(obj->AnchorPointForNote(const_cast<NoteObj*>(target)), expected)
            << "system " << c.system << " voice " << c.voice;
        // The object's owner must be unchanged after each query, or the next case and the object's
        // real anchor would follow the wrong note.
        EXPECT_EQ(obj->Owner(), note(1, 1)) << "the owner is given back";
    }
}

TEST_F(DrawObjTest, ReleasingTheRawAnchorKeepsTheObjectWhereItIsOnThePage)
{
    makeScore({"treble c4 d4 e4 f4"});
    score->layout.normalLineDist = 160;
    // 640 scene units are 640 * 32 / 160 = 128 drawing units, and 320 are 64. Two different
    // heights show that each end is corrected by the shift of its own note.
    raiseTopOfChord(note(0, 1), 8);   // 640 above
    raiseTopOfChord(note(0, 3), 4);   // 320 above

    struct Case { int placement; int rawAnchor; QPoint p1; QPoint p2; };
    const Case cases[] = {
        // Manual, aligned to the highest point: both anchors move up, the points move down by as much.
        {AnchorMode::PlacementManual, 1, QPoint(5, 7 + 128), QPoint(40, -10 + 64)},
        // Automatic placement ignores the alignment: nothing to make up for.
        {AnchorMode::PlacementAuto, 1, QPoint(5, 7), QPoint(40, -10)},
        // Without a raw anchor there is nothing to release.
        {AnchorMode::PlacementManual, 0, QPoint(5, 7), QPoint(40, -10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "placement " << c.placement << " raw " << c.rawAnchor);
        auto* line = attach<TestRangeObj>(note(0, 1));
        // The range ends at object 3, the second raised chord, so start and end hang on different
        // anchors.
        line->SetNoteRange(2);
        line->anchorMode.placement = quint8(c.placement);
        line->anchorMode.vertAlign = 4;
        line->rawAnchor = quint8(c.rawAnchor);
        line->p1 = QPoint(5, 7);
        line->p2 = QPoint(40, -10);
        // The page positions are taken while the raw anchor still applies, since releasing it
        // changes both the anchors and the points.
        const QPoint start = line->GetPos1Scaled();
        const QPoint end = line->GetPos2Scaled();
        line->ReleaseRawAnchor();
        EXPECT_EQ(line->rawAnchor, 0);
        EXPECT_EQ(line->p1, c.p1);
        EXPECT_EQ(line->p2, c.p2);
        EXPECT_EQ(line->GetPos1Scaled(), start) << "the start stays on the page";
        EXPECT_EQ(line->GetPos2Scaled(), end) << "the end stays on the page";
    }
}
