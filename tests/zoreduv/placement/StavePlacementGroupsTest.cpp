// Lines of objects: chains of dynamics and hairpins, chord symbols, the
// placed-alone option, manual anchors, one-sided offsets in the first pass,
// and the title stacks. Positions are in half stave spaces from the stave's
// origin.
#include "StavePlacementTestSupport.h"

#include "model/Stave.h"
#include "placement/StavePlacement.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Puts boxes with chosen positions on stave 1 of a PlacementScene and checks how StavePlacement
// joins them into groups and moves them. The helpers mark and hairpin make the boxes; a test hands
// them to the StavePlacement constructor, then calls collectGroups with one of the two filters, or
// run, applyGroups or buildTitleStacks, and compares members, offsets or positions. Positions grow
// downwards, so moving away from the stave means a larger value below it and a smaller one above
// it.
const int kChordSymbol = 11;

// A hairpin is let in by its type because hairpin() below leaves the box's hint unset; a dynamic
// is known by its hint alone.
bool dynamicOrHairpin(DrawObj* obj)
{
    return obj->EffectivePlacementHint() == kPlacementHintDynamics || obj->effObjType() == DrawObj::TypeWedge;
}

bool chordSymbol(DrawObj* obj)
{
    return obj->EffectivePlacementHint() == kChordSymbol;
}

// Boxes are 500 units apart and 300 wide, so marks on neighbouring notes leave 200 units free
// between them. What moves them in these tests is the lining up, not a collision with each other.
PlacementBox* mark(PlacementScene& f, int note, double top, int hint = kPlacementHintDynamics, int side = -1)
{
    PlacementBox* box = f.box(1, note, top, 1.5, DrawObj::TypeSimpleText, 500 * note, 300);
    box->hint = hint;
    box->hintSide = side;
    // The side is kept in two fields, hintSide and yPlacement, which must agree; here both follow
    // from the one argument, and only 1 means above.
    box->anchorMode.yPlacement = side == 1 ? AnchorMode::YPlacementAbove : AnchorMode::YPlacementBelow;
    return box;
}

// Fits between two marks with 20 units to spare at each end: from note 0 over 3 notes it reaches
// from 320 to 1480, while the marks on notes 0 and 3 cover 0 to 300 and 1500 to 1800.
PlacementBox* hairpin(PlacementScene& f, int note, int range, double top)
{
    PlacementBox* box = f.box(1, note, top, 1.5, DrawObj::TypeWedge, 500 * note + 320, 500 * range - 340);
    box->span(range);
    box->hintSide = -1;
    box->anchorMode.yPlacement = AnchorMode::YPlacementBelow;
    return box;
}

// The groups as lists of members, for comparison.
QVector<QVector<DrawObj*>> members(const QVector<PlacementGroup>& groups)
{
    QVector<QVector<DrawObj*>> result;
    for (const PlacementGroup& group : groups)
        result.append(group.objects);
    return result;
}

const QString kTwelve = QStringLiteral("c8 d e f g a b c' | d' e' f' g' a' b' c'' d'' | ; c1 | ; c1 |");

} // namespace

TEST(StavePlacementGroups, ChainsOfDynamicsAndHairpins)
{
    // Mark on note 0, hairpin from note 0 over 3 notes (its end 1 half space
    // lower than its start), mark on note 3, all below.
    PlacementScene f;
    PlacementBox* first = mark(f, 0, 10);
    PlacementBox* wedge = hairpin(f, 0, 3, 12);
    wedge->endRise = f.step(1);
    PlacementBox* last = mark(f, 3, 11);
    PlacementBox* inside = mark(f, 1, 20);   // under the hairpin: in no chain
    StavePlacement placement(f.stave(1), QVector<DrawObj*>{first, wedge, last, inside}, &f.context);
    // The mark on note 3 joins although the largest gap is 1, because the gap counts from the
    // hairpin's end on note 3 and not from its start.
    const QVector<PlacementGroup> groups = placement.collectGroups(dynamicOrHairpin, 1, true);
    EXPECT_EQ(members(groups), (QVector<QVector<DrawObj*>>{{first, wedge, last}}));
    placement.run();
    // Lined up end to start, only moving away from the stave.
    EXPECT_NEAR(f.at(wedge, 1), f.at(first, 1), 0.02);
    // The tops 10, 12 and 11 become 12, 12 and 13: the first mark goes down to the hairpin's
    // start, the hairpin stays, and the last mark meets the hairpin's end one half space lower.
    EXPECT_NEAR(f.at(last, 1), f.at(wedge, 1) + 1, 0.02);
    EXPECT_NEAR(f.at(first, 1), 12, 0.02);
    EXPECT_NEAR(f.at(inside, 1), 20, 0.02);
}

TEST(StavePlacementGroups, GapsAndBarlines)
{
    struct Case
    {
        const char* name;
        QString stave;
        int firstNote;
        int secondNote;
        int hint;
        // The largest distance in notes at which two objects still belong to one chain.
        int maxGap;
        int groups;
    };
    // With a gap of 1, notes 0 and 2 give two groups and notes 0 and 1 give one. In the third case
    // the barline is object 2 of the voice, so objects 1 and 3 are still neighbouring notes.
    const Case cases[] = {
        {"dynamics two notes apart", QStringLiteral("c4 d4 e4 f4 |"), 0, 2, kPlacementHintDynamics, 1, 2},
        {"dynamics next to each other", QStringLiteral("c4 d4 e4 f4 |"), 0, 1, kPlacementHintDynamics, 1, 1},
        {"an explicit barline does not count", QStringLiteral("c4 d4 bar e4 f4 |"), 1, 3, kPlacementHintDynamics, 1, 1},
        {"chord symbols ten notes apart", QStringLiteral("c8 d e f g a b c' | d' e' f' g' |"), 0, 10, kChordSymbol,
         INT_MAX, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text of the case becomes the middle one of three staves, since mark() puts its boxes
        // on stave 1.
        PlacementScene f({QStringLiteral("c1 | ; %1 ; c1 |").arg(c.stave)});
        PlacementBox* a = mark(f, c.firstNote, 10, c.hint);
        PlacementBox* b = mark(f, c.secondNote, 10, c.hint);
        StavePlacement placement(f.stave(1), QVector<DrawObj*>{a, b}, &f.context);
        const auto filter = c.hint == kPlacementHintDynamics ? StavePlacement::Filter(dynamicOrHairpin)
                                                : StavePlacement::Filter(chordSymbol);
        EXPECT_EQ(placement.collectGroups(filter, c.maxGap, c.hint == kPlacementHintDynamics).size(), c.groups);
    }
}

TEST(StavePlacementGroups, PlacedAloneAndManualAnchors)
{
    // A dynamic placed alone ends the chain before it and stands alone; a
    // chord symbol placed alone is taken into the chain and then moved out.
    {
        PlacementScene f;
        PlacementBox* a = mark(f, 0, 10);
        PlacementBox* alone = mark(f, 1, 10);
        alone->anchorMode.placementFlags = 1;
        PlacementBox* c = mark(f, 2, 10);
        StavePlacement placement(f.stave(1), QVector<DrawObj*>{a, alone, c}, &f.context);
        // The group of the object placed alone comes after the chains, although the object stands
        // between a and c.
        EXPECT_EQ(members(placement.collectGroups(dynamicOrHairpin, 1, true)),
                  (QVector<QVector<DrawObj*>>{{a}, {c}, {alone}}));
    }
    {
        PlacementScene f;
        PlacementBox* a = mark(f, 0, 10, kChordSymbol);
        PlacementBox* alone = mark(f, 1, 10, kChordSymbol);
        alone->anchorMode.placementFlags = 1;
        PlacementBox* c = mark(f, 3, 10, kChordSymbol);
        StavePlacement placement(f.stave(1), QVector<DrawObj*>{a, alone, c}, &f.context);
        // With no limit on the gap, a and c stay in one chain across the note between them.
        EXPECT_EQ(members(placement.collectGroups(chordSymbol, INT_MAX, false)),
                  (QVector<QVector<DrawObj*>>{{a, c}, {alone}}));
    }
    // A manual dynamic right before an automatic one is where the chain starts from.
    {
        PlacementScene f;
        PlacementBox* manual = mark(f, 0, 14);
        manual->anchorMode.placement = AnchorMode::PlacementManual;
        PlacementBox* automatic = mark(f, 1, 10);
        StavePlacement placement(f.stave(1), QVector<DrawObj*>{manual, automatic}, &f.context);
        const QVector<PlacementGroup> groups = placement.collectGroups(dynamicOrHairpin, 1, true);
        ASSERT_EQ(groups.size(), 1);
        // The manual object is kept as the anchor and is not a member, so the chain takes its line
        // from it without ever moving it.
        EXPECT_EQ(groups.first().startAnchor, manual);
        EXPECT_EQ(groups.first().objects, QVector<DrawObj*>{automatic});
        placement.run();
        EXPECT_NEAR(f.at(manual, 1), 14, 0.02);
        EXPECT_NEAR(f.at(automatic, 1), 14, 0.02);
        // Only moved objects may be reported as adjusted; the automatic one goes from 10 to 14,
        // the manual one keeps its place.
        EXPECT_FALSE(f.context.adjustedDrawObjs.contains(manual));
    }
}

TEST(StavePlacementGroups, FirstPassOffsetsOnlyMoveAway)
{
    // Above the stave, computed offsets 30, -10 and 0 become 0, -40 and -30.
    PlacementScene f;
    const int y = f.stave(1)->Pos().y();
    PlacementBox* anchor = mark(f, 0, 0, kPlacementHintDynamics, 1);
    anchor->anchorMode.placement = AnchorMode::PlacementManual;
    PlacementBox* m0 = mark(f, 1, 0, kPlacementHintDynamics, 1);
    PlacementBox* m1 = mark(f, 2, 0, kPlacementHintDynamics, 1);
    PlacementBox* m2 = mark(f, 3, 0, kPlacementHintDynamics, 1);
    m0->p1.setY(y - 3000);
    // The anchor lies 30 units nearer the stave than m0, so lining up m0 would take +30, which is
    // towards the stave and becomes 0. The line then runs 30 higher than the anchor, and the other
    // two offsets shrink by 30 as well.
    anchor->p1.setY(m0->p1.y() + 30);
    m1->p1.setY(m0->p1.y() + 40);
    m2->p1.setY(m1->p1.y() - 10);
    StavePlacement placement(f.stave(1), QVector<DrawObj*>{anchor, m0, m1, m2}, &f.context);
    // The group is made by hand, so that applyGroups is tested apart from collectGroups.
    QVector<PlacementGroup> groups(1);
    groups[0].side = 1;
    groups[0].objects = {m0, m1, m2};
    groups[0].startAnchor = anchor;
    placement.applyGroups(groups);
    EXPECT_EQ(groups.first().offsets, (QVector<int>{0, -40, -30}));
    EXPECT_EQ(m1->p1.y(), m0->p1.y());
    EXPECT_EQ(m2->p1.y(), m0->p1.y());
}

TEST(StavePlacementGroups, TitleStacks)
{
    // Far above the stave: a left title, a right title of another height far
    // to the right, and a centred one over the left one.
    PlacementScene f;
    const int y = f.stave(1)->Pos().y();
    const int h = f.stave(1)->LineDist();
    // Position and height are set again after box() because titles are given in scene units here,
    // not in half stave spaces.
    auto title = [&](int kind, int x, int top, int height) {
        PlacementBox* box = f.box(1, 0, 0, 1, DrawObj::TypeSimpleText, x, 1500);
        box->p1.setY(y + top);
        box->size.setHeight(height);
        box->hint = 9;
        box->titleKind = kind;
        box->hintSide = 1;
        return box;
    };
    PlacementBox* left = title(1, 0, -2500, 400);
    PlacementBox* right = title(2, 12000, -2300, 200);
    PlacementBox* centred = title(0, 800, -2500, 300);
    // The order of the classes 34, 35 and 36 is the order of the groups 0, 1 and 2 read below.
    ASSERT_EQ(left->AutoPlacementClass(), 34);
    ASSERT_EQ(right->AutoPlacementClass(), 35);
    ASSERT_EQ(centred->AutoPlacementClass(), 36);
    StavePlacement placement(f.stave(1), QVector<DrawObj*>{left, right, centred}, &f.context);
    const QVector<PlacementGroup> groups = placement.buildTitleStacks();
    ASSERT_EQ(groups.size(), 6);
    // The groups carry offsets that are not yet applied to the boxes, so the final rectangle is p1
    // plus the offset.
    auto placed = [&](int g, PlacementBox* box) {
        EXPECT_EQ(groups.at(g).objects, QVector<DrawObj*>{box});
        return QRectF(box->p1 + QPoint(0, groups.at(g).offsets.first()), QSizeF(box->size));
    };
    const QRectF l = placed(0, left);
    const QRectF r = placed(1, right);
    const QRectF c = placed(2, centred);
    // Before the offsets the middles lie at -2300 and -2200; titles of different heights line up
    // by their middles, not by their tops.
    EXPECT_NEAR((l.top() + l.bottom()) / 2, (r.top() + r.bottom()) / 2, 1.0);
    // Each rectangle grows by half a line distance up and down, so two grown ones that stay apart
    // leave a full line distance between the titles.
    auto grown = [h](const QRectF& rect) { return rect.adjusted(-h, -h / 2.0, h, h / 2.0); };
    EXPECT_FALSE(grown(c).intersects(grown(l)));
    // A quarter of a line distance back down and the two meet again, which shows that the push
    // stopped at the first free step.
    EXPECT_TRUE(grown(c.translated(0, h / 4)).intersects(grown(l))) << "pushed by quarter spaces, no further";
    EXPECT_LT(c.bottom(), l.top());
    for (int g = 3; g < 6; ++g)
        EXPECT_TRUE(groups.at(g).objects.isEmpty());
}
