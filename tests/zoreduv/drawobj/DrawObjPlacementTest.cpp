/*
 * Checks where a drawn object goes around its notes: the side it takes, the distance and margins
 * it keeps, its class in the outward order, its level among neighbours, and its final vertical
 * position. Most tests build a small score with makeScore, attach objects to a note, set their
 * public fields and compare results with worked numbers; two use bare objects without a score. Y
 * grows downward, side 1 is above, -1 below and 0 no choice. Scene distances count normalLineDist
 * per stave space and stored points count 32, so at 160 five scene units make one stored unit.
 */
#include "DrawObjFixture.h"

#include "base/ZoreduvTools.h"
#include "drawobj/CSimpleTextObj.h"
#include "layout/LayoutBracket.h"
#include "model/DurationalObj.h"
#include "model/NChord.h"

using DrawObjPlacementTest = DrawObjTest;

namespace {

// A volta stand-in: the placement rules ask only for its type.
class TestVoltaObj : public TestRangeObj
{
public:
    using TestRangeObj::TestRangeObj;
    int objType() const override { return TypeVolta; }
    bool IsLineBranch() const override { return false; }
};

} // namespace

TEST_F(DrawObjPlacementTest, SideChoiceFollowsHintsKindsAndVoices)
{
    makeScore({"treble c4 d4"});
    auto* obj = attach<TestPointObj>(note(0, 1));
    obj->anchorMode.placement = AnchorMode::PlacementAuto;
    // A hint or glyph of -1 means none, and a voiceDir of 0 leaves the voice without a fixed
    // direction. The last row has none of the three and so shows the fallback, above.
    struct Case { int hint; int glyph; int voiceDir; int side; };
    const Case cases[] = {
        {5, -1, 0, -1},        // pedal
        {12, -1, 0, 1},        // tempo marking
        {6, -1, 0, -1},        // jump
        {-1, 0xE047, 0, 1},    // segno glyph
        {9, -1, -1, 1},        // system title: before the voice's direction
        {-1, -1, -1, -1},      // a fixed voice direction
        {4, -1, 0, -1},        // dynamics on a stave without lyrics below
        {15, -1, 0, -1},       // fingering, opposite the (up) stem
        {-1, -1, 0, 1},
    };
    // One object serves all rows, so each pass must set all three fields; a value left from the
    // row before could decide the side instead.
    for (const Case& c : cases) {
        obj->anchorMode.placementHint = c.hint;
        obj->glyph = c.glyph;
        voice(0)->stemDir = qint8(c.voiceDir);
        EXPECT_EQ(obj->DefaultSide(), c.side) << c.hint << " " << c.glyph << " " << c.voiceDir;
    }
    // The voice's direction is cleared so that the 0 expected for the volta comes from its type.
    voice(0)->stemDir = 0;
    auto* volta = attach<TestVoltaObj>(note(0, 1));
    volta->anchorMode.placement = AnchorMode::PlacementAuto;
    EXPECT_EQ(volta->DefaultSide(), 0);
    // Hint and glyph are still -1 from the last row, which gave 1 under automatic placement.
    // Manual placement alone turns that into 0.
    obj->anchorMode.placement = AnchorMode::PlacementManual;
    EXPECT_EQ(obj->DefaultSide(), 0) << "a manual object without a raw anchor";
    // With a raw anchor set, the side rules apply to a manual object too: hint 5 gives -1, as in
    // the first row.
    obj->rawAnchor = 1;
    obj->anchorMode.placementHint = 5;
    EXPECT_EQ(obj->DefaultSide(), -1);
}

TEST_F(DrawObjPlacementTest, MinimalDistanceKeepsManualObjectsAwayFromTheirNote)
{
    makeScore({"treble c4"});
    score->layout.normalLineDist = 160;
    auto* obj = attach<TestPointObj>(note(0, 1));
    obj->anchorMode.minDistY = 2;   // one stave space
    // Expected values are written relative to the anchor, so the test does not depend on where the
    // fixture lays out the note.
    const int ay = obj->AnchorPointAlt().y();

    // Only 100 above the anchor, so y is pushed out to 160. The next value, 200 above, is already
    // far enough and must not be pulled back in.
    int y = ay - 100;
    obj->ApplyMinDistY(y, true);
    EXPECT_EQ(y, ay - 160);
    y = ay - 200;
    obj->ApplyMinDistY(y, true);
    EXPECT_EQ(y, ay - 200);
    y = ay + 10;
    // With false the object lies below: 10 under the anchor becomes 160 under it.
    obj->ApplyMinDistY(y, false);
    EXPECT_EQ(y, ay + 160);

    // QRect::bottom() is top + height - 1, here ay - 51. The rule measures from this nearer edge
    // and shifts the whole rectangle up by 109.
    QRect r(0, ay - 150, 50, 100);   // bottom 51 above the anchor: moves up, size kept
    obj->ApplyMinDistY(r, true);
    EXPECT_EQ(r.bottom(), ay - 160);
    EXPECT_EQ(r.height(), 100);

    // The point nearest the anchor sets the shift: 20 must become 160, so the polygon moves down
    // by 140 and its second point goes from 400 to 540. Its shape is kept.
    QPoint poly[3] = {QPoint(0, ay + 20), QPoint(5, ay + 400), QPoint(9, ay + 300)};
    obj->ApplyMinDistY(poly, 3, false);
    EXPECT_EQ(poly[0].y(), ay + 160);
    EXPECT_EQ(poly[1].y(), ay + 540);

    // The nearer end decides: 150 from the anchor is inside the distance of 160, while 161 is just
    // outside. The third call passes the lower end first and spans the anchor, which also counts.
    EXPECT_TRUE(obj->IsWithinMinDistY(ay - 300, ay - 150));
    EXPECT_FALSE(obj->IsWithinMinDistY(ay - 300, ay - 161));
    EXPECT_TRUE(obj->IsWithinMinDistY(ay + 500, ay - 500));

    // A raw anchor, automatic placement or no distance switch the rule off.
    obj->rawAnchor = 1;
    y = ay - 100;
    obj->ApplyMinDistY(y, true);
    EXPECT_EQ(y, ay - 100);
    // Even the anchor's own y, at distance 0, no longer counts as too near.
    EXPECT_FALSE(obj->IsWithinMinDistY(ay, ay));
}

TEST_F(DrawObjPlacementTest, MarginsDependOnTheHintOfAutomaticObjects)
{
    makeScore({"treble c4"});
    score->layout.normalLineDist = 160;
    auto* obj = attach<TestPointObj>(note(0, 1));
    obj->anchorMode.placement = AnchorMode::PlacementAuto;
    struct Case { int hint; int vertical; int horizontal; };
    // Margins scale with the stave space of 160: 64 is 0.4 of it, 112 is 0.7 and 56 is 0.35. Hint
    // 4 has no margin at all.
    for (const Case& c : {Case{5, 64, 0}, Case{12, 64, 0}, Case{9, 160, 160}, Case{10, 160, 80}, Case{13, 112, 56},
                          Case{4, 0, 0}}) {
        obj->anchorMode.placementHint = c.hint;
        const QRect m = obj->PlacementMargins();
        EXPECT_EQ(m.top(), c.vertical) << c.hint;
        EXPECT_EQ(m.bottom(), c.vertical) << c.hint;
        EXPECT_EQ(m.left(), c.horizontal) << c.hint;
        EXPECT_EQ(m.right(), c.horizontal) << c.hint;
    }
    // The hint is still 4 here, which gives 0 under automatic placement as well. Switching to 13
    // proves more: its 56 at the left is gone because the object is manual.
    obj->anchorMode.placement = AnchorMode::PlacementManual;
    EXPECT_EQ(obj->PlacementMargins().top(), 0);
    obj->anchorMode.placementHint = 13;
    EXPECT_EQ(obj->PlacementMargins().left(), 0);
    obj->rawAnchor = 1;
    EXPECT_EQ(obj->PlacementMargins().left(), 56) << "a raw anchor waits for its placement";
}

TEST_F(DrawObjPlacementTest, ClassTableOrdersObjectsOutwardFromTheStave)
{
    // These objects belong to no note, so the class must come from glyph, hint and type alone.
    TestPointObj point;
    TestRangeObj line;
    TestVoltaObj volta;
    struct Case { int glyph; int hint; int expected; };
    // A lower number lies nearer to the stave. Each row sets a glyph or a hint, except the row
    // with neither, which lands in class 18. Different inputs may share a class, as hint 6 and
    // glyph 0xE048 do with 29.
    const Case cases[] = {
        {0xE04B, -1, 0}, {0xE060, -1, 0}, {0xE085, -1, 1}, {0xE4A2, -1, 2}, {0xE4A6, -1, 3}, {0xE4A4, -1, 4},
        {-1, 7, 5}, {0xE884, -1, 7}, {0xE4A0, -1, 8}, {0xE4AC, -1, 9}, {0xE4B7, -1, 10}, {0xE614, -1, 11},
        {-1, 15, 12}, {0xE566, -1, 13}, {0xE270, -1, 14}, {0xE4C0, -1, 15}, {-1, 0, 16}, {-1, 3, 17},
        {-1, -1, 18}, {-1, 4, 19}, {-1, 14, 21}, {0xE514, -1, 23}, {-1, 11, 24}, {-1, 16, 25}, {0xE853, -1, 26},
        {-1, 5, 27}, {-1, 6, 29}, {0xE048, -1, 29}, {-1, 13, 30}, {-1, 12, 31}, {-1, 10, 32}, {-1, 9, 36},
    };
    for (const Case& c : cases) {
        point.glyph = c.glyph;
        point.anchorMode.placementHint = c.hint;
        EXPECT_EQ(point.AutoPlacementClass(), c.expected) << std::hex << c.glyph << std::dec << " " << c.hint;
    }
    EXPECT_EQ(line.AutoPlacementClass(), 33) << "a line that is no connector";
    line.SetNoteRange(1);
    EXPECT_EQ(line.AutoPlacementClass(), 33) << "the test line answers no connector";
    EXPECT_EQ(volta.AutoPlacementClass(), 28);
    // Classes run from 0, so 37 classes end at 36, the value that hint 9 gets above. A new class
    // must raise this count along with the table.
    EXPECT_EQ(DrawObj::AutoPlacementClassCount(), 37);
}

TEST_F(DrawObjPlacementTest, SomeKindsStayManual)
{
    TestPointObj text;
    TestRangeObj line;
    TestVoltaObj volta;
    struct Case { int glyph; bool keeps; };
    for (const Case& c : {Case{0xE1D5, true}, Case{0xE1E7, false}, Case{0xE0B0, true}, Case{0xF43F, true},
                          Case{0xE060, true}, Case{0xE853, true}, Case{0xE514, true}, Case{0xE4A0, false},
                          Case{-1, false}}) {
        text.glyph = c.glyph;
        EXPECT_EQ(text.KeepsManualPlacement(), c.keeps) << std::hex << c.glyph;
    }
    EXPECT_TRUE(line.KeepsManualPlacement());
    // The volta is built on the same range base as the line, so its type alone makes the
    // difference.
    EXPECT_FALSE(volta.KeepsManualPlacement());
}

TEST_F(DrawObjPlacementTest, LevelsMoveAmongObjectsOfTheSameKey)
{
    makeScore({"treble c4"});
    NoteObj* owner = note(0, 1);
    auto* first = attach<TestPointObj>(owner);
    auto* manual = attach<TestPointObj>(owner);
    auto* second = attach<TestPointObj>(owner);
    // Equal placement and hint give these two the same key. The manual object attached between
    // them stays outside it.
    for (TestPointObj* d : {first, second}) {
        d->anchorMode.placement = AnchorMode::PlacementAuto;
        d->anchorMode.placementHint = 4;
    }
    // An object that shares its key with another answers 2, one that is alone answers 0.
    EXPECT_EQ(first->LevelEffect(), 2);
    EXPECT_EQ(manual->LevelEffect(), 0);
    EXPECT_TRUE(first->IsBottomLevel());
    EXPECT_FALSE(first->IsTopLevel());
    // The two objects of the key swap places, from first, manual, second to second, manual, first.
    // The manual one keeps index 1.
    EXPECT_TRUE(first->MoveLevel(1));
    EXPECT_EQ(owner->GetDrawObj(0), second);
    EXPECT_EQ(owner->GetDrawObj(1), manual) << "the manual object between them is skipped";
    EXPECT_EQ(owner->GetDrawObj(2), first);
    // Already at the top of its key, so nothing moves and the result is false.
    EXPECT_FALSE(first->MoveLevel(1));
    EXPECT_TRUE(first->IsTopLevel());
    // A step of -2 still succeeds although only one object of the key lies below; it ends at the
    // bottom.
    EXPECT_TRUE(first->MoveLevel(-2));
    EXPECT_EQ(owner->GetDrawObj(0), first);

    // Alone in its key: nothing moves and it is both top and bottom.
    EXPECT_FALSE(manual->MoveLevel(1));
    EXPECT_FALSE(manual->MoveLevel(-1));
    EXPECT_FALSE(manual->MoveLevel(2));
    EXPECT_TRUE(manual->IsTopLevel());
    EXPECT_TRUE(manual->IsBottomLevel());
}

TEST_F(DrawObjPlacementTest, BracePartnerIsSeenFromBothStavesOfAPianoPair)
{
    makeScore({"treble c4 ; bass c4 ; treble c4"});
    auto* brace = new LayoutBracket;
    brace->from = 0;
    brace->to = 1;
    brace->curly = true;
    score->layout.brackets.append(brace);
    const System* sys = score->System(0);
    // The brace joins staves 0 and 1. Seen from stave 1 the partner is above (1), seen from stave
    // 0 it is below (-1), and stave 2 has none.
    EXPECT_TRUE(sys->GetStave(1)->HasBracePartner(1));
    EXPECT_FALSE(sys->GetStave(1)->HasBracePartner(-1));
    EXPECT_TRUE(sys->GetStave(0)->HasBracePartner(-1));
    EXPECT_FALSE(sys->GetStave(0)->HasBracePartner(1));
    EXPECT_FALSE(sys->GetStave(2)->HasBracePartner(1));
    // The bracket is changed in place and the answer follows at once. It is set back to curly
    // because the side checks below need the pair.
    brace->curly = false;
    EXPECT_FALSE(sys->GetStave(1)->HasBracePartner(1)) << "a square bracket is no brace";
    brace->curly = true;

    // This object sits on the lower stave and goes above it, while the one on the upper stave goes
    // below. Both therefore end up in the gap between the staves.
    auto* obj = attach<TestPointObj>(note(0, 1, 1));
    obj->anchorMode.placement = AnchorMode::PlacementAuto;
    obj->anchorMode.scope = AnchorMode::ScopeBrace;
    EXPECT_TRUE(obj->InBracePair(1));
    EXPECT_EQ(obj->DefaultSide(), 1) << "between the staves of the pair";
    auto* upper = attach<TestPointObj>(note(0, 1, 0));
    upper->anchorMode.placement = AnchorMode::PlacementAuto;
    upper->anchorMode.scope = AnchorMode::ScopeBrace;
    EXPECT_EQ(upper->DefaultSide(), -1);
}

TEST_F(DrawObjPlacementTest, VerticalPlacementLeavesPageObjectsAndModeZeroAlone)
{
    makeScore({"treble c4"});
    auto* obj = attach<TestPointObj>(note(0, 1));
    obj->p1 = QPoint(5, 7);
    int side = 0;
    // Mode 0 asks for no placement: the call reports false and p1 keeps the value checked further
    // down.
    EXPECT_FALSE(obj->PlaceVertically(0, &side, 0));
    EXPECT_EQ(obj->AdjustToNotes(0, &side), 0);
    auto* page = attach<TestPointObj>(pageHolder());
    page->p1 = QPoint(5, 7);
    // Mode 1 would place an object held by a note. One held by the page is refused and keeps its
    // point.
    EXPECT_FALSE(page->PlaceVertically(1, &side, 0));
    EXPECT_EQ(page->p1, QPoint(5, 7));
    EXPECT_EQ(obj->p1, QPoint(5, 7));

    // Mode 2, how 1, above: point 1 goes half a stave space above the stave's top extent.
    score->layout.normalLineDist = 160;
    side = 1;
    EXPECT_TRUE(obj->PlaceVertically(2, &side, 1));
    const int top = voice(0)->stave->ContentTop();
    // The target in scene units is converted to stored units. A top of -320, for example, would
    // give (-320 - 80) x 32 / 160 = -80.
    EXPECT_EQ(obj->p1.y(), mulDivRound(top - 80, 32, 160));
    EXPECT_EQ(obj->p1.x(), 5) << "mode 2 keeps x";
}

namespace {

// A test kind whose bounding rectangle the test sets.
template <typename Base>
class TestBoxObj : public Base
{
public:
    using Base::Base;
    // The box does not follow the object's points, so the expected shift can be worked out from
    // the box alone. Placing the same object twice would shift it twice.
    void BoundingRect(QRect& out, QObject*) const override { out = box; }
    QRect box;
};

} // namespace

TEST_F(DrawObjPlacementTest, VerticalPlacementOutsideTheStaveMovesByTheBoundingRectangle)
{
    makeScore({"treble c4 d4"});
    score->layout.normalLineDist = 160;
    System* sys = score->System(0);
    // Stave positions add up, 600 + 400 = 1000, and itemTop and itemBottom are relative to that.
    // This gives the limits 680 and 1400 used in the table.
    sys->y = 600;
    sys->GetStave(0)->y = 400;   // the stave's y on the page: 1000
    voice(0)->itemTop = -320;
    voice(0)->itemBottom = 400;
    auto* chord = static_cast<NChord*>(note(0, 1));
    chord->stemUp = true;
    // In stored units: -128 x 160 / 32 = -640.
    chord->yTop = -128;          // the highest point 640 above the anchor
    chord->layoutBytes[1] = 8;

    // Top and bottom are the box's edges in scene units, delta the expected shift in stored units.
    // The edge facing the stave is moved exactly onto its target, so an object too far out is
    // drawn in as well, as the -4 shows.
    struct Case { int mode; int side; int top; int bottom; int delta; };
    const Case cases[] = {
        // Above: limit 1000 - 320 = 680, half a stave space (80) of room.
        {2, 1, 500, 600, 0},       // (680 - 600 - 80) x 32 / 160
        {2, 1, 600, 700, -20},     // (680 - 700 - 80) x 32 / 160
        // Below: limit 1000 + 400 = 1400.
        {2, -1, 1500, 1600, -4},   // (1400 - 1500 + 80) x 32 / 160
        {2, -1, 1300, 1400, 36},   // (1400 - 1300 + 80) x 32 / 160
        // Mode 1 also clears the notes: the chord's top at 1000 - 640 = 360 is further out.
        {1, 1, 500, 600, -64},     // (360 - 600 - 80) x 32 / 160
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " side " << c.side << " box " << c.top << "-" << c.bottom);
        auto* point = attach<TestBoxObj<TestPointObj>>(note(0, 1));
        auto* range = attach<TestBoxObj<TestRangeObj>>(note(0, 1));
        for (DrawObj* obj : {static_cast<DrawObj*>(point), static_cast<DrawObj*>(range)}) {
            obj->SetPos1(QPoint(5, 7));
            obj->SetPos2(QPoint(9, -3));
        }
        // Built from two corners, the rectangle returns c.bottom unchanged from bottom(); a width
        // and height would bring in the usual offset of one.
        point->box = range->box = QRect(QPoint(0, c.top), QPoint(50, c.bottom));
        int side = c.side;
        EXPECT_TRUE(point->PlaceVertically(c.mode, &side, 0));
        EXPECT_EQ(side, c.side);
        EXPECT_EQ(point->p1, QPoint(c.mode == 1 ? 0 : 5, 7 + c.delta));
        EXPECT_TRUE(range->PlaceVertically(c.mode, &side, 0));
        EXPECT_EQ(range->p1, QPoint(c.mode == 1 ? 0 : 5, 7 + c.delta));
        // The end moves with the start; mode 1 puts it two stave spaces right of a range of 0.
        EXPECT_EQ(range->p2, QPoint(c.mode == 1 ? 64 : 9, -3 + c.delta));
    }
}

// On a stave whose space is no whole multiple of the stored unit (32), the
// scene position of a point is rounded. An automatic text placed beside its
// notes lands on one stored position wherever it started, so that laying out
// again moves nothing.
TEST_F(DrawObjPlacementTest, VerticalPlacementLandsOnOnePointWhereverTheObjectStarts)
{
    makeScore({"treble c4 d4"});
    // TestBoxObj would not do here: its rectangle ignores the position, and this test is about
    // starting from different positions.
    auto* text = new CSimpleTextObj(note(0, 1), L"p");
    text->anchorMode.placement = AnchorMode::PlacementAuto;
    text->anchorMode.placementHint = 4;
    note(0, 1)->InsertDrawObj(text);
    // The distances run 161, 164 and so on to 197. The one multiple of 32 in that span, 192, is
    // not hit, so rounding is in play on every pass.
    for (int lineDist = 161; lineDist < 200; lineDist += 3) {
        score->layout.normalLineDist = lineDist;
        // Stops the test if the stave does not take up the new distance, since the passes would
        // then all check the same case.
        ASSERT_EQ(note(0, 1)->voice->stave->LineDist(), lineDist);
        for (int side : {1, -1}) {
            SCOPED_TRACE(::testing::Message() << "line distance " << lineDist << " side " << side);
            QVector<int> landed;
            for (int start = -40; start <= 40; ++start) {
                text->SetPos1(QPoint(0, start));
                int s = side;
                ASSERT_TRUE(text->PlaceVertically(1, &s, 0));
                landed.append(text->GetPos1().y());
            }
            // Comparing with a list filled with the first result makes a failure print all 81
            // landing points, not just the first mismatch.
            EXPECT_EQ(landed, QVector<int>(landed.size(), landed.first()));
            // Placed again from where it landed, it stays.
            int s = side;
            text->PlaceVertically(1, &s, 0);
            EXPECT_EQ(text->GetPos1().y(), landed.first());
        }
    }
}
