// Beam items (levels, beamlets, subgroups, colours, gap selection) and the
// tie and slur curves' widths and dashes.
#include "ItemTestSupport.h"

#include "base/SlurTieShape.h"
#include "items/BeamItem.h"
#include "items/BeamPolygon.h"
#include "items/TieSlurItem.h"
#include "model/DurationalObj.h"
#include "model/NChord.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsPolygonItem>
#include <QGraphicsSceneHoverEvent>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

namespace beamtietest {

// Looks at direct children only and skips those that are not polygons. The rectangles are in each
// polygon's own coordinates, without its position, and keep the order of childItems(); the callers
// read entry 0 as the primary beam.
QVector<QRectF> polygonRects(const QGraphicsItem* item)
{
    QVector<QRectF> rects;
    for (QGraphicsItem* c : item->childItems()) {
        if (auto* p = dynamic_cast<QGraphicsPolygonItem*>(c))
            rects.append(p->polygon().boundingRect());
    }
    return rects;
}

// Gives null both for an object that is not durational and for one without a beam item in this
// view, so callers assert on the result before using it. They call it after build().
BeamItem* beamOf(const ItemFixture& f, int index)
{
    auto* d = dynamic_cast<DurationalObj*>(f.object(index));
    return d ? d->FindBeamItem(f.impl()) : nullptr;
}

} // namespace beamtietest

TEST(BeamItemTest, LevelsAndTheirDistance)
{
    // The clef and the time signature take objects 0 and 1, so the eighths are objects 2 to 5 and
    // the sixteenths 6 to 9. The same count from 2 holds in the other beam tests.
    ItemFixture f({QStringLiteral("treble 4/4 c8 d e f g16 a b c' r2")});
    f.build();
    BeamItem* eighths = beamtietest::beamOf(f, 2);
    BeamItem* sixteenths = beamtietest::beamOf(f, 6);
    ASSERT_NE(eighths, nullptr);
    ASSERT_NE(sixteenths, nullptr);
    EXPECT_EQ(beamtietest::polygonRects(eighths).size(), 1);
    EXPECT_EQ(eighths->statusInfo(), QStringLiteral("Balken mit 4 Noten"));
    const QVector<QRectF> levels = beamtietest::polygonRects(sixteenths);
    ASSERT_EQ(levels.size(), 2);
    // The second beam lies on the heads' side, 27/16 half line distances away.
    const int h = f.lineDist() / 2;
    const bool lastUp = static_cast<DurationalObj*>(f.object(9))->stemUp;
    // The y axis points down. With stems up the heads lie below the beam, so the second level has
    // the larger top; with stems down the comparison is mirrored and uses the bottoms. Either way
    // the distance comes out positive.
    const double distance = lastUp ? levels.at(1).top() - levels.at(0).top() : levels.at(0).bottom() - levels.at(1).bottom();
    // The product is integer arithmetic: a line distance of 180 gives h = 90 and 27 * 90 / 16 =
    // 151 instead of 151.875. The tolerance of 1.0 absorbs that truncation.
    EXPECT_NEAR(distance, 27 * h / 16, 1.0);
    // The primary beam runs from the first stem to the last.
    EXPECT_NEAR(levels.at(0).left(), 0, 0.5);
    // noteX() counts the beam's notes from 0 and measures from the same origin as the polygons, so
    // noteX(3) is the last of the four stems.
    EXPECT_NEAR(levels.at(0).right(), sixteenths->noteX(3) + (lastUp ? 0 : 1), 1.5);
}

TEST(BeamItemTest, BeamletsPointByTheirNeighbours)
{
    struct Case
    {
        const char* music;
        int note;    // the note with the beamlet
        bool left;
    };
    // A beamlet on the first or last note can only point inwards. The two middle notes have a
    // neighbour on both sides: after a plain eighth the beamlet points right, after a dotted
    // eighth it points left.
    const Case cases[] = {{"c8. d16 r2.", 1, true}, {"c8 d16 e8 r16 r2", 1, false}, {"c8. d16 e8 r8 r2", 1, true},
                          {"c16 d8. r2.", 0, false}};
    for (const Case& c : cases) {
        ItemFixture f({QStringLiteral("treble 4/4 %1").arg(QLatin1String(c.music))});
        f.build();
        BeamItem* beam = beamtietest::beamOf(f, 2);
        ASSERT_NE(beam, nullptr) << c.music;
        const QVector<QRectF> levels = beamtietest::polygonRects(beam);
        // One polygon is the primary beam, the other the beamlet, which is read as entry 1 below.
        ASSERT_EQ(levels.size(), 2) << c.music;
        // A beamlet is 9/4 of half a line distance long, again truncated: for a line distance of
        // 180 that is 9 * 90 / 4 = 202.
        const int len = 9 * (f.lineDist() / 2) / 4;
        const double x = beam->noteX(c.note);
        if (c.left) {
            EXPECT_NEAR(levels.at(1).left(), x - len, 1.0) << c.music;
            EXPECT_NEAR(levels.at(1).right(), x, 1.5) << c.music;
        } else {
            EXPECT_NEAR(levels.at(1).left(), x, 1.0) << c.music;
            EXPECT_NEAR(levels.at(1).right(), x + len, 1.5) << c.music;
        }
    }
}

TEST(BeamItemTest, SubgroupBreaksTheSecondBeam)
{
    ItemFixture f({QStringLiteral("treble 4/4 c16 d e f r2.")});
    // Object 3 is note 1 of the beam, and the break falls after it: the second level covers notes
    // 0 to 1 and notes 2 to 3.
    static_cast<DurationalObj*>(f.object(3))->SetBeam(DurationalObj::BeamDivide);
    f.score->Synchronize(0);
    f.build();
    BeamItem* beam = beamtietest::beamOf(f, 2);
    ASSERT_NE(beam, nullptr);
    // The division cuts only the second level; all four notes stay in one beam item.
    ASSERT_EQ(beam->noteCount(), 4);
    QVector<QRectF> levels = beamtietest::polygonRects(beam);
    ASSERT_EQ(levels.size(), 3) << "the primary beam and two pieces of the second";
    // Sorting starts behind entry 0 to keep the primary beam in place. The two pieces are ordered
    // by their left edge, so the checks do not depend on which one was created first.
    std::sort(levels.begin() + 1, levels.end(), [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
    EXPECT_NEAR(levels.at(0).right(), beam->noteX(3), 1.5);
    EXPECT_NEAR(levels.at(1).right(), beam->noteX(1), 1.5);
    EXPECT_NEAR(levels.at(2).left(), beam->noteX(2), 1.5);
}

TEST(BeamItemTest, HiddenStemsGiveNoBeam)
{
    ItemFixture f({QStringLiteral("treble 4/4 c8 d e f r2")});
    // Stem direction 3 means no stem. It is set on all four notes of the beam before the items are
    // built.
    for (int i = 2; i <= 5; ++i)
        static_cast<NChord*>(f.object(i))->SetStemDir(3);
    f.build();
    BeamItem* beam = beamtietest::beamOf(f, 2);
    ASSERT_NE(beam, nullptr) << "registered all the same";
    EXPECT_TRUE(beam->childItems().isEmpty());
    EXPECT_TRUE(beam->statusInfo().isEmpty());
}

TEST(BeamItemTest, HoverSelectionAndLockedColours)
{
    ItemFixture f({QStringLiteral("treble 4/4 c8 d e f r2")});
    f.view.view->setHoverBrush(QBrush(QColor(10, 20, 30, 20)));
    f.view.view->setSelectionBrush(QBrush(QColor(200, 100, 0, 100)));
    f.build();
    BeamItem* beam = beamtietest::beamOf(f, 2);
    ASSERT_NE(beam, nullptr);
    // Reads the brush anew at each call, so it shows the colour after the latest state change. The
    // cast is unchecked: the beam's first child has to be a polygon.
    auto polygonColour = [&]() {
        return static_cast<QGraphicsPolygonItem*>(beam->childItems().first())->brush().color();
    };
    EXPECT_EQ(polygonColour(), QColor(0, 0, 0));
    // The event is built by hand and sent through the scene, so the hover does not depend on a
    // real mouse position. The same event is sent again for the locked case.
    QGraphicsSceneHoverEvent enter(QEvent::GraphicsSceneHoverEnter);
    f.impl()->scene()->sendEvent(beam, &enter);
    ASSERT_TRUE(beam->isHovered());
    // The brush's alpha is not taken over as it is: 20 becomes 160 here, and 100 becomes 255 for
    // the selection below. QColor's comparison includes alpha, so both parts must match.
    EXPECT_EQ(polygonColour(), QColor(10, 20, 30, 160).darker(230));
    // Hover has to end first, so that the next colour comes from the selection alone.
    beam->hoverOff();
    beam->setSelected(true);
    EXPECT_EQ(polygonColour(), QColor(200, 100, 0, 255).darker(130));
    beam->setSelected(false);
    // A locked selection colour ignores hover until the highlight unlocks it.
    beam->setSelectionColor(QColor(0, 63, 255));
    f.impl()->scene()->sendEvent(beam, &enter);
    EXPECT_FALSE(beam->isHovered());
    EXPECT_EQ(polygonColour(), QColor(0, 63, 255));
    beam->setHighlight(false);
    EXPECT_FALSE(beam->isColorLocked());
    EXPECT_EQ(polygonColour(), beam->inactiveColor());
}

TEST(BeamItemTest, GapSelectionAddressesTheNoteOnTheRight)
{
    ItemFixture f({QStringLiteral("treble 4/4 c8 d e f r2")});
    f.build();
    BeamItem* beam = beamtietest::beamOf(f, 2);
    ASSERT_NE(beam, nullptr);
    TPos first;
    f.object(2)->GetPos(first);
    const struct
    {
        // Positions in the beam's own coordinates: left of the first note, between notes 0 and 1,
        // between notes 2 and 3, and right of the last. Beyond either end the nearest gap counts,
        // so the offset stays within 1 to 3 and note 0 is not addressed.
        double x;
        int offset;
    } cases[] = {{-100, 1}, {beam->noteX(1) / 2.0, 1}, {(beam->noteX(2) + beam->noteX(3)) / 2.0, 3},
                 {double(beam->noteX(3) + 50), 3}};
    for (const auto& c : cases) {
        TSelection sel;
        beam->gapSelection(QPointF(c.x, 0), sel);
        // Adding the offset works because the beam's notes are consecutive objects of the voice.
        // Equal anchor and cursor, checked next, mean that nothing is spanned.
        EXPECT_EQ(sel.cursor.object, first.object + c.offset) << c.x;
        EXPECT_EQ(sel.anchor, sel.cursor);
        EXPECT_EQ(sel.contextKind, int(TSelection::ContextBeam));
    }
}

TEST(BeamPolygonTest, ClippedToTheRangeWhenItCoversIt)
{
    // The beam rises by 50 over 100, so the upper edge is at y = 10 for x = 20 and at y = 30 for x
    // = 60. The thickness of 10 is added vertically, and the outline returns along the lower edge.
    const QPolygonF clipped = beamPolygon(0, 0, 100, 50, 10, 20, 60);
    EXPECT_EQ(clipped, QPolygonF({QPointF(20, 10), QPointF(60, 30), QPointF(60, 40), QPointF(20, 20)}));
    // A beamlet that reaches outside the beam is drawn unclipped.
    const QPolygonF outside = beamPolygon(0, 0, 100, 50, 10, -20, 60);
    EXPECT_EQ(outside, QPolygonF({QPointF(0, 0), QPointF(100, 50), QPointF(100, 60), QPointF(0, 10)}));
}

TEST(TieSlurItemTest, LineStyleWidths)
{
    const struct
    {
        SlurTieShape style;
        int ld;
        // The end values match the end width times ld / 32, rounded, with a minimum of 1: 4 gives
        // 22.5 and so 23, 10 gives 56.25 and so 56, 0 gives 1. The middle does not follow that
        // scale: a width of 6 would give 33.75, but 46 is expected.
        int end;
        int mid;
        // A dash share of 100 leaves no gaps, so the last case is solid although it has the same
        // period of 8 as the dashed one before it.
        bool solid;
    } cases[] = {{SlurTieShape(0, 6, 0, 100), 180, 1, 46, true},   {SlurTieShape(4, 10, 0, 100), 180, 23, 68, true},
                 {SlurTieShape(10, 4, 0, 100), 180, 56, 12, true},  {SlurTieShape(0, 6, 8, 50), 180, 1, 46, false},
                 {SlurTieShape(0, 6, 8, 100), 180, 1, 46, true}};
    for (const auto& c : cases) {
        const LineStyleWidths w = lineStyleWidths(c.style, c.ld);
        EXPECT_EQ(w.endThickness, c.end) << c.style.endWidth << "/" << c.style.midWidth;
        EXPECT_EQ(w.midThickness, c.mid) << c.style.endWidth << "/" << c.style.midWidth;
        EXPECT_EQ(w.solid, c.solid);
    }
}

TEST(TieSlurItemTest, DashedTiesAreCutIntoDashes)
{
    const SlurTieShape solid(0, 6, 0, 100);
    const SlurTieShape dashed = SlurTieShape::preset(1);
    ASSERT_FALSE(lineStyleWidths(dashed, 180).solid);
    TieItem plain(nullptr, 180, 0, 0, 1500, true, Qt::black, solid);
    TieItem cut(nullptr, 180, 0, 0, 1500, true, Qt::black, dashed);
    EXPECT_FALSE(plain.curve()->isDashed());
    EXPECT_TRUE(cut.curve()->isDashed());
    // The tie bends up and is thicker in the middle than at its ends.
    const QRectF r = plain.curve()->boundingRect();
    EXPECT_LT(r.top(), -24 * 180 / 32);
    EXPECT_EQ(plain.statusInfo(), QStringLiteral("Haltebogen"));
    // A dashed curve has gaps: points on the solid curve's centre line that the dashes leave out.
    const QPainterPath solidPath = plain.curve()->path();
    const QPainterPath dashPath = cut.curve()->path();
    int gaps = 0;
    // Takes 120 samples, keeping clear of both ends of the curve. A point outside the solid band
    // is not counted, so a badly placed sample line makes the test fail instead of pass.
    for (int x = 200; x < 1400; x += 10) {
        const double y = -(24.0 + 18) * 180 / 32;
        if (solidPath.contains(QPointF(x, y)) && !dashPath.contains(QPointF(x, y)))
            ++gaps;
    }
    EXPECT_GT(gaps, 10);
    // Colours reach the curve.
    cut.setColor(QColor(1, 2, 3));
    EXPECT_EQ(cut.curve()->color(), QColor(1, 2, 3));
}

// Bent and dashed bands share their outlines through a cache keyed by the
// exact input: an item gets the outline of its own input, never that of an
// input it only resembles.
TEST(TieSlurItemTest, SharedOutlinesFollowEveryInput)
{
    struct Input
    {
        QPointF p0, c1, c2, p3;
        int endThickness;
        int midThickness;
        bool dashed;
        double period;
        int dashPercent;
    };
    // Handles before the start and past the end: the band is united with a second outline.
    const Input bent{{0, 0}, {-120, -300}, {900, -300}, {780, 0}, 40, 120, false, 0.0, 100};
    const Input dashed{{0, 0}, {200, -300}, {600, -300}, {800, 0}, 20, 60, true, 90.0, 50};
    // An S-bend between its ends: the plain band.
    const Input plain{{0, 0}, {200, -300}, {600, 300}, {800, 0}, 20, 60, false, 0.0, 100};
    // Takes the input by value, so the base stays unchanged, and alters one field per number from
    // 0 to 8. A new field in Input needs a case here and a higher limit in the loop below.
    auto varied = [](Input in, int field) {
        switch (field) {
        case 0: in.p0 += QPointF(0, 0.5); break;
        case 1: in.c1 += QPointF(0.5, 0); break;
        case 2: in.c2 += QPointF(0, -40); break;
        case 3: in.p3 += QPointF(30, 0); break;
        case 4: in.endThickness += 2; break;
        case 5: in.midThickness += 30; break;
        // The bent and plain inputs have a period of 0, so switching dashes on also supplies a
        // period of 70. The dashed input keeps its 90 and only loses the flag.
        case 6: in.dashed = !in.dashed; in.period = in.period > 0.0 ? in.period : 70.0; break;
        case 7: in.period += 15.0; break;
        case 8: in.dashPercent -= 20; break;
        default: break;
        }
        return in;
    };
    auto item = [](const Input& in) {
        return std::make_unique<TieSlurItem>(in.p0, in.c1, in.c2, in.p3, Qt::black, in.endThickness, in.midThickness,
                                             in.dashed, in.period, in.dashPercent);
    };
    auto fresh = [](const Input& in) {
        return TieSlurItem::bandPath(in.p0, in.c1, in.c2, in.p3, in.endThickness, in.midThickness, in.dashed,
                                     in.period, in.dashPercent);
    };
    const struct
    {
        Input base;
        int kept;   // outlines made with path operations are kept, plain ones not
    } cases[] = {{bent, 1}, {dashed, 1}, {plain, 0}};
    for (const auto& c : cases) {
        const Input& base = c.base;
        // The cache is shared by all items, so it is emptied to make the sizes below count this
        // base input alone.
        TieSlurItem::clearBandCache();
        const auto first = item(base);
        EXPECT_EQ(first->path(), fresh(base));
        const int kept = TieSlurItem::bandCacheSize();
        EXPECT_EQ(kept, c.kept);
        // The same input again: the kept outline.
        EXPECT_EQ(item(base)->path(), first->path());
        // An unchanged size shows that the second item found the existing entry and added none.
        EXPECT_EQ(TieSlurItem::bandCacheSize(), kept);
        for (int field = 0; field < 9; ++field) {
            SCOPED_TRACE(field);
            const Input other = varied(base, field);
            // The expected outline comes from bandPath() with the varied input itself, so the
            // check also holds where a change has no visible effect, such as a new period on an
            // undashed band.
            const QPainterPath expected = fresh(other);
            const auto made = item(other);
            EXPECT_EQ(made->path(), expected);
            EXPECT_EQ(made->boundingRect(), expected.boundingRect());
            // Made twice, from the cache the second time.
            EXPECT_EQ(item(other)->path(), expected);
        }
        // The first input still gets its own outline.
        EXPECT_EQ(item(base)->path(), fresh(base));
    }
    // Differences the fuzzy point comparison would hide still make another key.
    TieSlurItem::clearBandCache();
    Input tiny = bent;
    item(tiny);
    // Doubles near 780 lie about 1e-13 apart, so adding 1e-9 really changes the stored value. Both
    // items are already destroyed when the size is read, so the two entries outlive them.
    tiny.p3 += QPointF(1e-9, 0);
    item(tiny);
    EXPECT_EQ(TieSlurItem::bandCacheSize(), 2);
}
