// The stave placement's shift search, its collision filters, the extents and
// the reference heights. Positions are in half stave spaces from the stave's
// origin (negative above).
#include "StavePlacementTestSupport.h"

#include "drawobj/CSimpleTextObj.h"
#include "items/NoteObjItem.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "placement/StavePlacement.h"
#include "view/PageItem.h"

#include <gtest/gtest.h>

#include <functional>

// Calls shiftUntilFree() directly instead of run(), so the results show the search alone, without
// ordering or first adjustment.
TEST(StavePlacementSearch, PassOneMovesAwayUntilFreeOrStops)
{
    // Stave 1 of three; the box stands above it (side 1) at -5.25 .. -3.25.
    struct Case
    {
        // Each row names the rule it isolates; the name appears in the failure trace.
        const char* name;
        int obstacleStave;     // -1: none
        // Heights are written against stave 1 even when the obstacle belongs to another stave, so
        // that they can be compared directly with the box.
        double obstacleTop;    // half spaces from stave 1's origin
        double obstacleBottom;
        int side;
        int type;
        int glyph;
        int rawAnchor;
        double expected;       // where the box ends
        // 0 when the box ended free, 1 when the search gave up while it still collided.
        int boxMarks;
        // 4 on an item that the box still hits at the end. An obstacle the box got away from, or
        // one that was filtered out, stays at 0.
        int obstacleMarks;
        int collisions;        // stave collisions of the page
    };
    // In the first row the box is 2 high and moves up by 1 per attempt: at -9.25 it reaches down
    // to -7.25 and still overlaps the obstacle starting at -8, at -10.25 it ends at -8.25 and is
    // free. In the second row it moves down nine steps, as 2.75 is still inside the obstacle
    // ending at 3 and 3.75 is not.
    const Case cases[] = {
        {"own stave only: up half a space per attempt", 1, -8, 0, 1, DrawObj::TypeSimpleText, -1, 0, -10.25, 0, 0, 0},
        {"own stave below the stave: down", 1, -6, 3, -1, DrawObj::TypeSimpleText, -1, 0, 3.75, 0, 0, 0},
        {"stave above: stops at once", 0, -13, -3.5, 1, DrawObj::TypeSimpleText, -1, 0, -5.25, 1, 4, 1},
        {"only the stave below: keeps moving up", 2, -8, -3.5, 1, DrawObj::TypeSimpleText, -1, 0, -10.25, 0, 0, 0},
        {"raw anchor: marked, no stave collision", 0, -13, -3.5, 1, DrawObj::TypeSimpleText, -1, 1, -5.25, 1, 4, 0},
        {"clef glyph never collides", 0, -13, -3.5, 1, DrawObj::TypeSimpleText, 0xE050, 0, -5.25, 0, 0, 0},
        {"repeat-bar glyph never collides", 0, -13, -3.5, 1, DrawObj::TypeSimpleText, 0xE500, 0, -5.25, 0, 0, 0},
        {"a slur ignores its stave's notes", 1, -8, 0, 1, DrawObj::TypeSlur, -1, 0, -5.25, 0, 0, 0},
        {"a slur sees the other staves", 0, -13, -3.5, 1, DrawObj::TypeSlur, -1, 0, -5.25, 1, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlacementScene f;
        NoteObjItem* obstacle = nullptr;
        if (c.obstacleStave >= 0) {
            // Converts a height against stave 1 into one against the obstacle's stave. It is zero
            // for stave 1 itself, positive for the stave above and negative for the one below.
            const double shift = double(f.stave(1)->Pos().y() - f.stave(c.obstacleStave)->Pos().y()) / f.step(1);
            obstacle = f.obstacle(c.obstacleStave, 1, c.obstacleTop + shift, c.obstacleBottom + shift);
        }
        PlacementBox* box = f.box(1, 0, -5.25, 2, c.type);
        box->glyph = c.glyph;
        box->rawAnchor = quint8(c.rawAnchor);
        // The item must be made by hand because run() is not called here, and the marks and the
        // item position are checked on it afterwards.
        box->createItem(f.context);
        StavePlacement placement(f.stave(1), QVector<DrawObj*>{box}, &f.context);
        placement.shiftUntilFree({box}, c.side, nullptr);
        EXPECT_NEAR(f.at(box, 1), c.expected, 0.02);
        EXPECT_EQ(f.marks(box->Item(nullptr)), c.boxMarks);
        if (obstacle)
            EXPECT_EQ(f.marks(obstacle), c.obstacleMarks);
        EXPECT_EQ(f.staveCollisions(), c.collisions);
        // The collision is filed under the upper stave of the pair, so stave 0 is expected
        // although the box belongs to stave 1.
        if (c.collisions)
            EXPECT_TRUE(f.page->staveCollisions().contains(f.stave(0)));
        // The item follows the object.
        EXPECT_DOUBLE_EQ(box->Item(nullptr)->pos().y(), box->p1.y());
    }
}

// Checks which drawing objects count as obstacles: others of the same stave do for a slur, members
// of the moved block and objects passed as ignored do not.
TEST(StavePlacementSearch, SlurSeesDrawingObjectsBlockNeverMeetsItselfIgnoredObjectsDont)
{
    struct Case
    {
        const char* name;
        int type;
        int members;      // boxes in the block
        bool ignoreOther; // the other object is passed as ignored
        bool other;       // another drawing object of the stave covers -8 .. -4
        double expected;
    };
    // The other object covers -8 to -4 and the slur starts at -5.25 with a height of 2, so it
    // needs five steps to end above -8, at -10.25 to -8.25.
    const Case cases[] = {
        {"slur and a drawing object of its stave", DrawObj::TypeSlur, 1, false, true, -10.25},
        {"the drawing object ignored", DrawObj::TypeSlur, 1, true, true, -5.25},
        {"a block of three stacked boxes is free", DrawObj::TypeSimpleText, 3, false, false, -5.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlacementScene f;
        QVector<DrawObj*> others;
        if (c.other) {
            PlacementBox* other = f.box(1, 2, -8, 4, DrawObj::TypeSimpleText);
            // The other object needs an item too, because the search is expected to meet it as an
            // obstacle.
            other->createItem(f.context);
            others.append(other);
        }
        QVector<DrawObj*> block;
        for (int m = 0; m < c.members; ++m) {
            // The boxes start 1 apart but are 2 high, so neighbours overlap. If the block counted
            // its own members as obstacles, it would move or be marked.
            PlacementBox* box = f.box(1, 0, -5.25 - m, 2, c.type);
            box->createItem(f.context);
            block.append(box);
        }
        StavePlacement placement(f.stave(1), block, &f.context);
        // A null list means that nothing is ignored, which lets the first and second rows differ
        // in this argument alone.
        placement.shiftUntilFree(block, 1, c.ignoreOther ? &others : nullptr);
        // The first member stands for the whole block, since a block is moved as one.
        EXPECT_NEAR(f.at(static_cast<PlacementBox*>(block.first()), 1), c.expected, 0.02);
        for (DrawObj* obj : block)
            EXPECT_EQ(f.marks(obj->Item(nullptr)), 0);
    }
}

// Obstacles of the partner stave close the way up and those of the own stave close the way down,
// so one obstacle at the start leaves a single direction and two leave none.
TEST(StavePlacementSearch, PassTwoZigZagsAndSkipsTheBlockedSide)
{
    // Stave 1 is the lower stave of a brace; the box stands in the shared
    // space above it (side 1), so that +k moves down towards stave 1 and -k up
    // towards stave 0.
    struct Case
    {
        const char* name;
        int obstacleStave;   // obstacles: one of this stave, one of the partner, -1 none
        double top;          // relative to stave 1's origin
        double bottom;
        bool both;           // a second obstacle of the other stave at the start
        double expected;     // offset from the start
        int boxMarks;
        int collisions;
    };
    // The box covers -8 to -7. In the first row it still overlaps the partner's item, which ends
    // at -6.5, after one step down and is free after two, at -6. In the second row one step up
    // still reaches down to -8, inside the obstacle starting at -8.5, and two steps up end at -9.
    // In the third row it touches both obstacles at once.
    const Case cases[] = {
        {"partner at the start: upward blocked, only downward", 0, -13, -6.5, false, 2, 0, 0},
        {"own stave at the start: downward blocked, only upward", 1, -8.5, -5, false, -2, 0, 0},
        {"both at the start: stop, one stave collision", 1, -7.5, -7, true, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlacementScene f;
        f.makeBrace(0);
        const double start = -8;
        // Obstacle heights are given against stave 1; the partner's item is
        // made relative to stave 0 (3000 units, 2 x 3000 / step half spaces higher).
        const double shift = double(f.stave(1)->Pos().y() - f.stave(0)->Pos().y()) / f.step(1);
        if (c.obstacleStave == 1)
            f.obstacle(1, 1, c.top, c.bottom);
        else if (c.obstacleStave == 0)
            f.obstacle(0, 1, c.top + shift, c.bottom + shift);
        if (c.both)
            f.obstacle(0, 2, -8.5 + shift, -7.75 + shift);
        PlacementBox* box = f.box(1, 0, start, 1);
        box->anchorMode.scope = AnchorMode::ScopeBrace;
        // Stands in for an entry of a first pass: the object, the side above, and its first point
        // before anything moved.
        DeferredPlacement entry{box, 1, box->p1, QPoint()};
        box->createItem(f.context);
        StavePlacement placement(f.stave(1), QVector<DeferredPlacement>{entry}, &f.context);
        // The constructor that takes deferred entries selects pass 2. Without it, or without the
        // shared space above, the one-way search of pass 1 would be measured instead.
        ASSERT_EQ(placement.pass(), 2);
        ASSERT_TRUE(placement.isSharedAbove());
        placement.shiftUntilFree({box}, 1, nullptr);
        EXPECT_NEAR(f.at(box, 1) - start, c.expected, 0.02);
        EXPECT_EQ(f.marks(box->Item(nullptr)), c.boxMarks);
        EXPECT_EQ(f.staveCollisions(), c.collisions);
        if (c.collisions)
            EXPECT_TRUE(f.page->staveCollisions().contains(f.stave(0)));
    }
}

// A placed object widens the extents of its stave, so that later ones can take it into account; a
// title with hint 9 must leave them alone.
TEST(StavePlacementSearch, ExtentsGrowExceptForSystemTitles)
{
    struct Case
    {
        int hint;
        bool grows;
    };
    const Case cases[] = {{-1, true}, {9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        PlacementScene f;
        PlacementBox* box = f.box(1, 0, -20, 2);
        box->hint = c.hint;
        box->createItem(f.context);
        StavePlacement placement(f.stave(1), QVector<DrawObj*>{box}, &f.context);
        // Read before the search, because shiftUntilFree() is what changes the extents.
        const int innerTop = placement.innerTop();
        const int outerTop = placement.outerTop();
        int linesTop = 0;
        int linesBottom = 0;
        // With nothing placed yet, the inner extents are exactly the range of the stave lines.
        ASSERT_TRUE(f.stave(1)->GetLinesRange(linesTop, linesBottom, true));
        EXPECT_EQ(innerTop, linesTop);
        EXPECT_EQ(placement.innerBottom(), linesBottom);
        // Nothing is in the way, so the box stays at -20; the extents have to grow even when no
        // step was needed.
        placement.shiftUntilFree({box}, 1, nullptr);
        // Extents are kept relative to the stave's origin, so the origin is subtracted from the
        // page position.
        const int top = f.y(1, -20) - f.stave(1)->Pos().y();
        EXPECT_EQ(placement.innerTop(), c.grows ? top : innerTop);
        EXPECT_EQ(placement.outerTop(), c.grows ? top : outerTop);
    }
}

// Without the guard the search would go on for as long as the obstacle reaches, so it has to end
// after a set distance.
TEST(StavePlacementSearch, GuardStopsAfterAPageHeight)
{
    PlacementScene f;
    // An item of the own stave that covers the whole page and more.
    NoteObjItem* wall = f.obstacle(1, 1, -1000, 1000);
    PlacementBox* box = f.box(1, 0, -5.25, 2);
    box->createItem(f.context);
    // The statistics are shared by all placements in the process; the count of earlier tests is
    // cleared so that exactly one stop can be expected.
    StavePlacement::statistics() = StavePlacement::Statistics();
    StavePlacement placement(f.stave(1), QVector<DrawObj*>{box}, &f.context);
    placement.shiftUntilFree({box}, 1, nullptr);
    EXPECT_EQ(StavePlacement::statistics().guardStops, 1);
    // Start minus end, because y grows downward and the box moved up; the distance is therefore
    // positive.
    const int travelled = f.stave(1)->Pos().y() + int(-5.25 * f.step(1)) - box->p1.y();
    EXPECT_GT(travelled, 29700);
    // The guard acts after the step that passes the limit, so the overshoot is at most one step,
    // plus one unit for rounding.
    EXPECT_LE(travelled, 29700 + f.step(1) + 1);
    // The box stopped while still colliding, so both items are marked, but a wall of the own stave
    // does not count as a stave collision.
    EXPECT_EQ(f.marks(box->Item(nullptr)), 1);
    EXPECT_EQ(f.marks(wall), 4);
    EXPECT_EQ(f.staveCollisions(), 0);
}

TEST(StavePlacementSearch, AlignYRules)
{
    PlacementScene f;
    f.makeBrace(0);
    // The list is empty because only alignY() is asked; run() is never called, and one placement
    // serves all the rows.
    StavePlacement placement(f.stave(1), QVector<DrawObj*>{}, &f.context);
    ASSERT_TRUE(placement.isSharedAbove());
    struct Case
    {
        const char* name;
        int type;
        int hint;
        int scope;
        int side;
        bool atEnd;
        // A function rather than a number, since the box is created later, inside the loop, and
        // its coordinates are not known here.
        std::function<int(const PlacementBox&)> expected;
    };
    // Bottoms are top plus height minus 1, as the last row belongs to the box. With a top of 100
    // and a height of 91 the bottom is 190 and the middle is (100 + 190) / 2 = 145.
    const Case cases[] = {
        {"brace-shared: the middle of the box", DrawObj::TypeLine, -1, AnchorMode::ScopeBrace, 1, false,
         [](const PlacementBox& b) { return (b.p1.y() + b.p1.y() + b.size.height() - 1) / 2; }},
        {"brace-shared hairpin: its point", DrawObj::TypeWedge, -1, AnchorMode::ScopeBrace, 1, false,
         [](const PlacementBox& b) { return b.p1.y(); }},
        {"not shared on that side: its point", DrawObj::TypeLine, -1, AnchorMode::ScopeBrace, -1, false,
         [](const PlacementBox& b) { return b.p1.y(); }},
        {"tempo marking rich text: the bottom", DrawObj::TypeRichText, 12, 0, 1, false,
         [](const PlacementBox& b) { return b.p1.y() + b.size.height() - 1; }},
        {"chord symbol line: the bottom", DrawObj::TypeLine, 11, 0, 1, false,
         [](const PlacementBox& b) { return b.p1.y() + b.size.height() - 1; }},
        {"chord symbol group: its point", DrawObj::TypeGroup, 11, 0, 1, false,
         [](const PlacementBox& b) { return b.p1.y(); }},
        {"chord diagram: the top", DrawObj::TypeLine, 16, 0, 1, false,
         [](const PlacementBox& b) { return b.p1.y(); }},
        {"chord diagram frame: its point", DrawObj::TypeGuitar, 16, 0, 1, false,
         [](const PlacementBox& b) { return b.p1.y(); }},
        {"other, at the end: the second point", DrawObj::TypeLine, -1, 0, 1, true,
         [](const PlacementBox& b) { return b.p1.y() + b.endRise; }},
        {"other, at the start: the first point", DrawObj::TypeLine, -1, 0, 1, false,
         [](const PlacementBox& b) { return b.p1.y(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlacementBox* box = f.box(1, 0, -9, 3, c.type);
        box->hint = c.hint;
        box->span(2);
        // Lifts the second point by 70 units above the first; with level ends the rows for the
        // start and the end could not be told apart.
        box->endRise = -70;
        box->anchorMode.scope = c.scope;
        EXPECT_EQ(placement.alignY(box, c.side, c.atEnd), c.expected(*box));
    }

    // Simple texts: a dynamic's text by the middle of a word, a chord symbol by its point.
    auto* owner = f.object(1, 3);
    auto* word = new CSimpleTextObj;
    word->SetOwner(owner);
    word->text = QStringLiteral("dolce");
    word->anchorMode.placementHint = 4;
    // The rule for the middle of a word is meant for ordinary text, so the test stops here if the
    // text were set in the music font.
    ASSERT_FALSE(word->UsesMusicFont());
    // The middle lies above the reference point, and y grows downward, so the height is
    // subtracted.
    EXPECT_EQ(placement.alignY(word, -1, false), word->ScaledRefPoint().y() - word->TextMidHeight());
    // The same object is asked again with another hint, so alignY() has to read the hint on each
    // call.
    word->anchorMode.placementHint = 11;
    EXPECT_EQ(placement.alignY(word, -1, false), word->GetPos1Scaled().y());
    owner->InsertDrawObj(word);
}
