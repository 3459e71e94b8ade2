// The note overlap check between a stave and the visible stave above it: which
// stave is above, which objects stand in the way, and what the page keeps.
#include "../items/ItemTestSupport.h"
#include "../model/ScoreText.h"

#include "items/NoteObjItem.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/ExplicitBarline.h"
#include "model/ImplicitBarline.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "placement/NoteStaveOverlapCheck.h"
#include "scoredoc/Score.h"
#include "view/ItemBuildContext.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsScene>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace notestaveoverlaptest {

// Three systems of three staves each on stave layouts of their own.
std::unique_ptr<Score> threeSystems()
{
    const QString system = QStringLiteral("treble 4/4 c1 | ; treble 4/4 c1 | ; treble 4/4 c1 |");
    std::unique_ptr<Score> score(scoretext::score({system, system, system}));
    // Layouts 0 to 2 are shared by the staves of all three systems. Layouts 3 to 5 are spare, for
    // a test that has to hide the staves of one system without touching the others.
    scoretext::staveLayouts(score.get(), 6);
    for (int s = 0; s < 3; ++s) {
        for (int k = 0; k < 3; ++k)
            score->System(s)->GetStave(k)->layoutIndex = quint8(k);
    }
    return score;
}

// Two staves of one system, their items made by hand on a page of a scene of
// the test's own: each item stands at its stave's origin, with its rectangle
// relative to it, registered under the null view key.
struct HandScene
{
    HandScene()
        : score(scoretext::score({QStringLiteral("c4 d4 e4 f4 | ; c4 d4 e4 f4 |")}))
    {
        score->layout.autoPlacementVersion = 2;
        stave(0)->y = 1000;
        stave(1)->y = 4000;
        // Made without a view. The context's host is null too, which matches the null key under
        // which item() registers the note items.
        page = new PageItem(nullptr, 0, 0.0, QPointF(0.0, 1000.0), QRectF(0, 0, 21000, 29700),
                            QRectF(0, 0, 21000, 29700), 0.0, 0, nullptr);
        scene.addItem(page);
        context.host = nullptr;
        context.scene = &scene;
        context.parentItem = page;
        context.pageItem = page;
    }
    // Runs before the members go, so the page and the items on it are deleted while the scene and
    // the score still exist.
    ~HandScene() { delete page; }

    Stave* stave(int k) const { return score->System(0)->GetStave(k); }
    // The chords are the voices' objects 0 to 3.
    NChord* object(int stave, int index) const
    {
        // Null when the object at this index is not a chord, as with the barline after the fourth
        // note.
        return dynamic_cast<NChord*>(this->stave(stave)->GetVoice(0)->GetNoteObj(index));
    }
    // An item of object index of stave k with its rectangle relative to the
    // stave's origin (also its hit rectangle); the voice's extent grows with it.
    NoteObjItem* item(int k, int index, const QRectF& rect)
    {
        NChord* obj = object(k, index);
        EXPECT_NE(obj, nullptr);
        auto* item = new NoteObjItem(obj, nullptr);
        item->addRect(rect);
        item->setParentItem(page);
        item->setPos(stave(k)->Pos());
        obj->items.insert(nullptr, item);
        VozOvudo* voice = stave(k)->GetVoice(0);
        // Rounded outwards so that the whole-number extent never cuts into the rectangle: a top of
        // -600.5 becomes -601. The extent only grows, so a test that wants a narrower one sets it
        // after its last item.
        voice->itemTop = qMin(voice->itemTop, int(std::floor(rect.top())));
        voice->itemBottom = qMax(voice->itemBottom, int(std::ceil(rect.bottom())));
        return item;
    }
    void run()
    {
        NoteStaveOverlapCheck check(stave(1), &context);
        // A failed assertion in this helper leaves the helper only; the calling test goes on with
        // its own checks.
        ASSERT_EQ(check.upperStave(), stave(0));
        check.run();
    }
    // Taken from the positions the items are given, so rectangles built from it meet the other
    // stave wherever the system places the two.
    int distance() const { return stave(1)->Pos().y() - stave(0)->Pos().y(); }

    std::unique_ptr<Score> score;
    QGraphicsScene scene;
    PageItem* page = nullptr;
    ItemBuildContext context;
};

} // namespace notestaveoverlaptest

using namespace notestaveoverlaptest;

// Builds a fresh score for each case, because hiding staves and moving systems to other pages
// would carry over into the next one.
TEST(NoteStaveOverlapCheck, TheStaveAboveIsTheLastVisibleOneOnTheSamePage)
{
    struct Case
    {
        const char* name;
        int system;
        int stave;
        bool pageBreakBefore2;   // system 2 begins a new page
        bool system1Hidden;      // system 1 shows none of its staves
        int upperSystem;         // -1: no stave above
        int upperStave;
    };
    const Case cases[] = {
        {"first stave of the first system", 0, 0, false, false, -1, -1},
        {"a hidden stave is skipped", 0, 2, false, false, 0, 0},
        {"first stave below the previous system", 1, 0, false, false, 0, 2},
        {"first stave after a page break", 2, 0, true, false, -1, -1},
        {"back over a system showing none of its staves", 2, 0, false, true, 0, 2},
        {"but not over a page break", 2, 0, true, true, -1, -1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Score> score = threeSystems();
        // Suppressing a layout hides its staves in combination with the single-part setting, so
        // both are set.
        score->layout.singlePart = true;
        // Stave 1 of every system is hidden.
        score->layout.StaveLayout(1)->suppressSingle = true;
        if (c.system1Hidden) {
            for (int k = 3; k < 6; ++k)
                score->layout.StaveLayout(k)->suppressSingle = true;
            // Moves system 1 to the spare layouts 3 to 5, which were just suppressed. Systems 0
            // and 2 keep showing their first and third staves, so the search from system 2 passes
            // over system 1 and ends at stave 2 of system 0.
            for (int k = 0; k < 3; ++k)
                score->System(1)->GetStave(k)->layoutIndex = quint8(3 + k);
        }
        // Systems count as neighbours only on the same page, so system 2 gets page 1 where a break
        // is wanted.
        for (int s = 0; s < 3; ++s)
            score->System(s)->page = (c.pageBreakBefore2 && s == 2) ? 1 : 0;
        // An empty context will do, since the upper stave is already known after construction.
        ItemBuildContext context;
        NoteStaveOverlapCheck check(score->System(c.system)->GetStave(c.stave), &context);
        Stave* expected = c.upperSystem < 0 ? nullptr : score->System(c.upperSystem)->GetStave(c.upperStave);
        EXPECT_EQ(check.upperStave(), expected) << c.name;
        // Without a stave above the check does nothing.
        check.run();
    }
}

TEST(NoteStaveOverlapCheck, ObstaclesAreObjectsOfTheirOwnStaveExceptBarlinesDrawnThrough)
{
    std::unique_ptr<Score> score(
        scoretext::score({QStringLiteral("treble 4/4 c1 | ; treble 4/4 c1 |")}));
    VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
    CStaveLayout* upperLayout = score->layout.StaveLayout(0);
    CStaveLayout* lowerLayout = score->layout.StaveLayout(1);
    // The lower stave's mode stays at 1 for all cases; only the upper stave's mode changes, as the
    // objects stand in the upper stave.
    lowerLayout->barlineMode = 1;
    ASSERT_EQ(score->System(0)->GetStave(1)->layoutIndex, 1);

    enum Kind { Chord, ChordOnOtherStave, HeadOnOtherStave, RestItself, RestOnOtherStave, Implicit, Explicit };
    struct Case
    {
        const char* name;
        Kind kind;
        int barlineMode;   // of the upper stave's layout: bit 0 internal barlines, bit 1 drawn through
        // From the cases below, 0 follows the stave's own barlines, 1 is internal and 2 is full.
        int range;         // of an explicit barline
        bool obstacle;
    };
    // Range 0 gives the same answers as an implicit barline: an obstacle in mode 1, none in mode
    // 3. Range 1 is an obstacle in modes 3 and 0 alike, so neither bit matters to it. Range 2 is
    // one in mode 0 but not in mode 3, where it runs through to the next stave.
    const Case cases[] = {
        {"chord", Chord, 1, 0, true},
        {"chord notated on the stave below", ChordOnOtherStave, 1, 0, false},
        {"head notated on the stave below", HeadOnOtherStave, 1, 0, false},
        {"rest", RestItself, 1, 0, true},
        {"rest notated on another stave", RestOnOtherStave, 1, 0, false},
        {"barline inside the stave", Implicit, 1, 0, true},
        {"barline drawn through", Implicit, 3, 0, false},
        {"no internal barlines", Implicit, 2, 0, false},
        {"explicit, as the stave's barlines", Explicit, 1, 0, true},
        {"explicit, as the stave's barlines drawn through", Explicit, 3, 0, false},
        {"explicit internal, even drawn through", Explicit, 3, 1, true},
        {"explicit internal, without internal barlines", Explicit, 0, 1, true},
        {"explicit full, drawn through", Explicit, 3, 2, false},
        {"explicit full, not drawn through", Explicit, 0, 2, true},
    };
    for (const Case& c : cases) {
        upperLayout->barlineMode = quint8(c.barlineMode);
        std::unique_ptr<NoteObj> obj;
        switch (c.kind) {
        case Chord:
        case ChordOnOtherStave:
        case HeadOnOtherStave: {
            NChord* chord = scoretext::chord(QStringLiteral("q:0,2"));
            if (c.kind == ChordOnOtherStave)
                chord->SetNotationStaff(1);
            // One of the two heads on another stave is enough to take the whole chord out.
            if (c.kind == HeadOnOtherStave)
                chord->heads[1].notationStaff = 1;
            obj.reset(chord);
            break;
        }
        case RestItself:
        case RestOnOtherStave: {
            Rest* rest = scoretext::rest(QStringLiteral("r:q"));
            // The chord above goes one stave down and the rest one stave up, so both directions
            // are covered.
            if (c.kind == RestOnOtherStave)
                rest->SetNotationStaff(-1);
            obj.reset(rest);
            break;
        }
        case Implicit:
            obj.reset(new ImplicitBarline(TTime()));
            break;
        case Explicit:
            obj.reset(new ExplicitBarline(ExplicitBarline::Single, c.range));
            break;
        }
        // The object only points at the voice, which leads to its stave and layout. It is not
        // inserted there, so the unique_ptr remains its sole owner.
        obj->voice = voice;
        EXPECT_EQ(NoteStaveOverlapCheck::countsAsObstacle(obj.get()), c.obstacle) << c.name;
    }
    EXPECT_FALSE(NoteStaveOverlapCheck::countsAsObstacle(nullptr));
}

TEST(NoteStaveOverlapCheck, OneItemTouchingThreeLeavesOneCollisionWithTheLargestReaches)
{
    HandScene s;
    const int d = s.distance();
    // Keeps the reaches of up to 900 used below short of the upper stave's origin.
    ASSERT_GT(d, 1000);
    // The upper stave's first note reaches down to 200 above the lower stave;
    // three notes of the lower stave reach up into it, the second highest.
    NoteObjItem* low = s.item(0, 0, QRectF(0, -200, 3000, d));
    NoteObjItem* a = s.item(1, 0, QRectF(0, -600, 500, 600));
    NoteObjItem* b = s.item(1, 1, QRectF(1000, -900, 500, 900));
    NoteObjItem* c = s.item(1, 2, QRectF(2000, -300, 500, 300));
    // Reaches as high as b, but begins at x 5000 while the upper note ends at 3000, so the two
    // share no area.
    NoteObjItem* apart = s.item(1, 3, QRectF(5000, -900, 500, 900));
    s.run();
    const auto& collisions = s.page->staveCollisions();
    // Three touching pairs fold into one entry, stored under the upper stave.
    ASSERT_EQ(collisions.size(), 1);
    ASSERT_TRUE(collisions.contains(s.stave(0)));
    const ScoreStaveCollision entry = collisions.value(s.stave(0));
    EXPECT_EQ(entry.upperSystem, 0);
    EXPECT_EQ(entry.upperStave, 0);
    EXPECT_EQ(entry.lowerSystem, 0);
    EXPECT_EQ(entry.lowerStave, 1);
    // The reach is measured from the stave's own origin: a top of -200 and a height of d end at d
    // - 200. The lower reach is the largest of 600, 900 and 300.
    EXPECT_EQ(entry.upperReach, d - 200);
    EXPECT_EQ(entry.lowerReach, 900);
    for (NoteObjItem* item : {low, a, b, c})
        EXPECT_EQ(item->collisionMarks(), 4);
    EXPECT_EQ(apart->collisionMarks(), 0);
    // Nothing moved.
    EXPECT_EQ(low->pos(), QPointF(s.stave(0)->Pos()));
    EXPECT_EQ(b->pos(), QPointF(s.stave(1)->Pos()));
}

TEST(NoteStaveOverlapCheck, ItemsAreExaminedOnlyWhereTheContentBandsOverlap)
{
    struct Case
    {
        const char* name;
        bool bandsOverlap;
        bool crossStaff;   // the reaching notes are notated on the other stave
        bool reported;
    };
    const Case cases[] = {
        {"overlapping items in overlapping bands", true, false, true},
        {"the bands say the staves keep apart", false, false, false},
        {"notes notated on the other stave", true, true, false},
    };
    for (const Case& c : cases) {
        HandScene s;
        const int d = s.distance();
        // Seen from the upper stave, this item covers 0 to d - 100 and the next one 100 to d, so
        // they overlap over nearly the whole distance in all three cases.
        NoteObjItem* down = s.item(0, 0, QRectF(0, 0, 1000, d - 100));
        NoteObjItem* up = s.item(1, 0, QRectF(0, -d + 100, 1000, d - 100));
        if (!c.bandsOverlap) {
            // The staves' content extents end just apart in the middle: the
            // check stops there, though the items themselves reach further.
            s.stave(0)->GetVoice(0)->itemBottom = d / 2 - 10;
            // Measured from the upper stave, its band now ends at d/2 - 10 and the lower one
            // begins at about d/2 + 10, a gap of about 20. This has to follow the calls to item(),
            // which widen the extents.
            s.stave(1)->GetVoice(0)->itemTop = -d / 2 + 10;
        }
        if (c.crossStaff) {
            // Each note is now notated on the other's stave. Items and extents stay as they were,
            // so what keeps the collision away is that neither note counts as an obstacle.
            s.object(0, 0)->SetNotationStaff(1);
            s.object(1, 0)->SetNotationStaff(-1);
        }
        s.run();
        EXPECT_EQ(s.page->staveCollisions().size(), c.reported ? 1 : 0) << c.name;
        EXPECT_EQ(down->collisionMarks(), c.reported ? 4 : 0) << c.name;
        EXPECT_EQ(up->collisionMarks(), c.reported ? 4 : 0) << c.name;
    }
}

TEST(NoteStaveOverlapCheck, RunsAtTheEndOfAStavesItemsWhenTheViewAndTheScoreAskForIt)
{
    // Notes two octaves below the upper stave and above the lower one.
    struct Case
    {
        const char* name;
        int version;
        bool enabled;
        bool reported;
    };
    const Case cases[] = {
        {"automatic placement 2, switched on", 2, true, true},
        {"switched off in the view", 2, false, false},
        {"automatic placement 1", 1, true, false},
    };
    for (const Case& c : cases) {
        ItemFixture f({QStringLiteral("treble 4/4 c,,1 | ; treble 4/4 c''''1 |")});
        // Both switches are set before the page is drawn, since the check runs while the items are
        // being built.
        f.score->layout.autoPlacementVersion = c.version;
        f.view.view->enableNoteStaveCollisions(c.enabled);
        f.view.view->forcePageDraw(0);
        PageItem* page = f.impl()->pageItem(0);
        ASSERT_NE(page, nullptr) << c.name;
        EXPECT_EQ(page->staveCollisions().size(), c.reported ? 1 : 0) << c.name;
        Stave* upper = f.score->System(0)->GetStave(0);
        // Object 2 is the whole note, after the clef and the meter.
        auto* low = dynamic_cast<NoteObjItem*>(upper->GetVoice(0)->GetNoteObj(2)->findItem(f.impl()));
        ASSERT_NE(low, nullptr) << c.name;
        // Tests one bit only, because other placement steps may leave marks of their own on an
        // engraved item.
        EXPECT_EQ((low->collisionMarks() & 4) != 0, c.reported) << c.name;
        if (c.reported) {
            const ScoreStaveCollision entry = page->staveCollisions().value(upper);
            EXPECT_EQ(entry.upperStave, 0) << c.name;
            EXPECT_EQ(entry.lowerStave, 1) << c.name;
            // The exact reach depends on how the notes are engraved, so only its sign is checked.
            EXPECT_GT(entry.upperReach, 0) << c.name;
            EXPECT_GT(entry.lowerReach, 0) << c.name;
            // The view has to give the same single collision for page 0 as the page item holds.
            EXPECT_EQ(f.view.view->staveCollisions(0, false).size(), 1) << c.name;
        }
    }
}
