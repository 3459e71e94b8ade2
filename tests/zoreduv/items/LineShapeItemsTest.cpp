// The items of lines, hairpins, brackets, wavy lines, rectangles, ellipses and
// polygons, built on their own (no owner: line distance 100, stave scale 160)
// or in a score where the stave matters.
#include "ItemTestSupport.h"

#include "drawobj/CBracketObj.h"
#include "drawobj/CGroupObj.h"
#include "drawobj/CLineObj.h"
#include "drawobj/CPolygonObj.h"
#include "drawobj/CRectEllipseObj.h"
#include "drawobj/CWavyLineObj.h"
#include "drawobj/CVoltaObj.h"
#include "drawobj/CWedgeObj.h"
#include "items/ItemBuildFlags.h"
#include "items/LineItems.h"
#include "items/MusicGlyphs.h"
#include "items/ShapeItems.h"
#include "items/VoltaItems.h"
#include "model/NoteObj.h"
#include "view/GraphicsCharsItem.h"
#include "view/ItemBuildContext.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>

#include <cmath>

#include <gtest/gtest.h>

namespace lineshapeitemstest {

// Takes direct children and skips those of other types, such as the number of a bracket. The order
// of childItems() is kept, and the tests rely on it when they pick the upper hairpin line or a
// hook by index.
QList<QGraphicsLineItem*> lines(const QGraphicsItem* item)
{
    QList<QGraphicsLineItem*> out;
    for (QGraphicsItem* child : item->childItems()) {
        if (auto* line = dynamic_cast<QGraphicsLineItem*>(child))
            out.append(line);
    }
    return out;
}

// The point at distance d from the middle of a-b, at right angles to it.
QPointF beside(const QPointF& a, const QPointF& b, double d)
{
    // Turning v by a right angle and dividing by its length gives a unit normal. For a = (0, 0), b
    // = (100, 0) and d = 12 the result is (50, 12); a negative d gives the other side. The two
    // points must differ, or the length is zero.
    const QPointF v = b - a;
    const double len = std::hypot(v.x(), v.y());
    return (a + b) / 2 + QPointF(-v.y(), v.x()) / len * d;
}

// The items of one voice's objects in a score: chord 1 carries the objects.
struct ScoreLines : ItemFixture
{
    // The clef and the meter come first among the voice's objects, so chord 1, counted from 0, is
    // object(3).
    ScoreLines() : ItemFixture({QStringLiteral("treble 4/4 c4 d e f | g a b c'")}) {}
    template <class T>
    T* itemOf(DrawObj* obj) const
    {
        // Gives null when the object has no item on the page or its item is of another type, so
        // the tests check the result before using it. build() has to run first, as it makes the
        // items.
        return dynamic_cast<T*>(obj->ItemAt(impl(), impl()->buildContext(0).page));
    }
};

} // namespace lineshapeitemstest

using namespace lineshapeitemstest;

TEST(LineShapeItemsTest, LinesAreAtLeastOneUnitWideAndHitAroundTheirSegment)
{
    struct Case
    {
        int lineWidth;
        int penWidth;   // stave scale 160 without owner: 16 per tenth
    };
    // Width 0 would scale to nothing, so the pen is raised to 1; widths 1 and 10 give 1 * 16 = 16
    // and 10 * 16 = 160.
    const Case cases[] = {{0, 1}, {1, 16}, {10, 160}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineWidth);
        CLineObj line(nullptr);
        line.point1 = QPoint(0, 0);
        line.point2 = QPoint(100, 40);
        line.lineWidth = quint8(c.lineWidth);
        line.color = 0x0000FF;   // red, as 0x00BBGGRR
        ItemBuildContext context;
        LineItem item(&line, context);
        EXPECT_EQ(item.pos(), QPointF(line.ScenePos1()));
        const QList<QGraphicsLineItem*> children = lines(&item);
        ASSERT_EQ(children.size(), 1);
        EXPECT_EQ(children.first()->line(), QLineF(QPointF(0, 0), QPointF(line.ScenePos2() - line.ScenePos1())));
        EXPECT_EQ(children.first()->pen().widthF(), c.penWidth);
        EXPECT_EQ(children.first()->pen().capStyle(), Qt::FlatCap);
        EXPECT_EQ(children.first()->pen().color(), QColor(255, 0, 0));
        EXPECT_TRUE(item.flags() & QGraphicsItem::ItemClipsToShape);
        // Hit beside the segment at least a quarter line distance wide, however thin the line.
        const QLineF l = children.first()->line();
        // A quarter of the line distance 100 is a strip 25 wide, which reaches 12.5 to each side
        // of the segment. The probes at 12 therefore hit even with the pen of width 1.
        EXPECT_TRUE(item.shape().contains(beside(l.p1(), l.p2(), 12)));
        EXPECT_TRUE(item.shape().contains(beside(l.p1(), l.p2(), -12)));
        // The pen's width is added so that the probe stays outside for thick lines too: with a pen
        // of 160 it lies 360 from the segment, while the pen itself covers 80 to each side.
        EXPECT_FALSE(item.shape().contains(beside(l.p1(), l.p2(), 200 + c.penWidth)));
        EXPECT_EQ(item.boundingRect(), item.shape().boundingRect().adjusted(-75, -75, 75, 75));
        item.setChildColor(QColor(1, 2, 3), true);
        EXPECT_EQ(children.first()->pen().color(), QColor(1, 2, 3));
    }
}

TEST(LineShapeItemsTest, ItemsOfOtherVoicesAreGreyInColourMode)
{
    CLineObj line(nullptr);
    line.color = 0x00FF00;
    // The same line object serves both passes, so the colour can differ only through the
    // current-voice flag in the context. The current voice keeps the object's own green, the other
    // one takes the library colour.
    for (bool current : {true, false}) {
        ItemBuildContext context;
        context.colorMode = true;
        ItemBuildFlags::setCurrentVoice(context, current);
        LineItem item(&line, context);
        EXPECT_EQ(lines(&item).first()->pen().color(), current ? QColor(0, 255, 0) : libraryColor(3)) << current;
    }
}

TEST(LineShapeItemsTest, HairpinsOpenHalfWayAtSystemEndsAndContinuations)
{
    // Span 32 gives a half opening of 16 stored units, 80 scene units without owner.
    struct Case
    {
        bool decrescendo;
        bool continuation;
        int narrow;
        int wide;
    };
    // A crescendo is narrow at its left end and a decrescendo at its right. Continuing from an
    // earlier system changes the left end: the crescendo starts at 40 instead of 0, the
    // decrescendo at 40 instead of 80. The right ends keep 80 and 0.
    const Case cases[] = {{false, false, 0, 80}, {false, true, 40, 80}, {true, false, 0, 80}, {true, true, 0, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.decrescendo << " " << c.continuation);
        CWedgeObj wedge(nullptr, c.decrescendo);
        wedge.point1 = QPoint(0, 0);
        wedge.point2 = QPoint(200, 0);
        wedge.continued = c.continuation;
        ItemBuildContext context;
        WedgeItem item(&wedge, context);
        EXPECT_EQ(item.narrowHalf(), c.narrow);
        EXPECT_EQ(item.wideHalf(), c.wide);
        const QList<QGraphicsLineItem*> children = lines(&item);
        ASSERT_EQ(children.size(), 2);
        const double dx = wedge.ScenePos2().x() - wedge.ScenePos1().x();
        // Scene y grows downwards, so the upper line is the one with negative offsets. It is
        // expected as the first child, the lower line as the second.
        const QLineF upper = children.at(0)->line();
        if (!c.decrescendo) {
            EXPECT_EQ(upper, QLineF(0, -c.narrow, dx, -c.wide));
            EXPECT_EQ(children.at(1)->line(), QLineF(0, c.narrow, dx, c.wide));
        } else {
            EXPECT_EQ(upper, QLineF(0, -c.wide, dx, -c.narrow));
        }
        for (QGraphicsLineItem* line : children)
            EXPECT_TRUE(item.shape().contains(line->line().center()));
        EXPECT_EQ(item.boundingRect(), item.shape().boundingRect().adjusted(-50, -50, 50, 50));
    }
}

TEST(LineShapeItemsTest, AHairpinRunningPastItsSystemEndsHalfOpen)
{
    ScoreLines f;
    NoteObj* owner = f.object(3);
    auto* cresc = new CWedgeObj(owner, false);
    cresc->SetNoteRange(20);   // far beyond the voice's end in this system
    owner->InsertDrawObj(cresc);
    auto* dim = new CWedgeObj(owner, true);
    dim->SetNoteRange(20);
    owner->InsertDrawObj(dim);
    f.build();
    // Guards the expectations below: they hold only for a hairpin cut off by the system's end, and
    // with a range that fitted they would test the ordinary opening.
    ASSERT_TRUE(cresc->NoteRangeOverruns());
    auto* c = f.itemOf<WedgeItem>(cresc);
    auto* d = f.itemOf<WedgeItem>(dim);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(d, nullptr);
    // The full half opening is 16 stored units and the halved one 8, both scaled by the stave of
    // the owner. An open end is kept at one unit or more, so a small stave cannot close it.
    const int full = qMax(1, cresc->ScaleValue(16));
    EXPECT_EQ(c->narrowHalf(), 0);
    // The cut is at the right, which is the wide end of a crescendo, so that end is halved while
    // the left one still starts from a point.
    EXPECT_EQ(c->wideHalf(), qMax(1, cresc->ScaleValue(8)));
    // A decrescendo running on closes only half: its narrow end stays half open.
    EXPECT_EQ(d->wideHalf(), full);
    EXPECT_EQ(d->narrowHalf(), dim->ScaleValue(8));
}

TEST(LineShapeItemsTest, BracketsNumbersAndHooks)
{
    struct Case
    {
        int number;
        int orientation;
        int lineCount;   // main line parts and hooks
        int numberRuns;
    };
    // A number other than 1 is drawn and splits the main line in two, which with two hooks makes 4
    // lines; number 1 is not drawn and leaves one line and two hooks, so 3. Orientation 2 drops
    // lines and hooks and keeps just the number, if there is one to draw. The 12 has two digits
    // but still makes a single run.
    const Case cases[] = {{1, 0, 3, 0}, {3, 0, 4, 1}, {3, 1, 4, 1}, {3, 2, 0, 1}, {1, 2, 0, 0}, {12, 0, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.number << " orientation " << c.orientation);
        CBracketObj bracket(nullptr);
        bracket.point1 = QPoint(0, 0);
        bracket.point2 = QPoint(320, 32);
        bracket.number = quint8(c.number);
        bracket.orientation = qint8(c.orientation);
        ItemBuildContext context;
        BracketItem item(&bracket, context);
        const QList<QGraphicsLineItem*> children = lines(&item);
        ASSERT_EQ(children.size(), c.lineCount);
        const QList<GraphicsCharsItem*> runs = glyphChildren(&item);
        ASSERT_EQ(runs.size(), c.numberRuns);
        const QPointF d = QPointF(bracket.ScenePos2() - bracket.ScenePos1());
        if (c.number == 1 && c.orientation != 2)
            EXPECT_EQ(children.first()->line(), QLineF(QPointF(0, 0), d)) << "one unbroken line";
        if (c.lineCount == 4) {
            // The gap for the number lies around the middle, the hooks at both ends.
            EXPECT_LT(children.at(0)->line().p2().x(), d.x() / 2);
            EXPECT_GT(children.at(1)->line().p1().x(), d.x() / 2);
            // Children 2 and 3 are the hooks, after the two parts of the main line. Positive dy
            // points down, so orientation 1 turns the hooks upwards.
            const double hook = children.at(2)->line().dy();
            EXPECT_EQ(hook, c.orientation == 1 ? -bracket.ScaleValue(32) : bracket.ScaleValue(32));
            EXPECT_EQ(children.at(3)->line().p1(), d);
        }
        if (c.numberRuns == 1) {
            EXPECT_EQ(runs.first()->pos(), d / 2);
            // Only the lengths are compared, because the run may hold music-font characters
            // instead of plain digits: 12 must give two of them.
            EXPECT_EQ(runs.first()->text().size(), QString::number(c.number).size());
            EXPECT_TRUE(item.shape().contains(runs.first()->mapRectToParent(runs.first()->boundingRect()).center()));
        }
        // Number 1 with orientation 2 draws nothing, so there must be nothing to hit either.
        if (c.lineCount == 0 && c.numberRuns == 0)
            EXPECT_TRUE(item.shape().isEmpty());
    }
}

TEST(LineShapeItemsTest, WavyLinesHoldWholeWaves)
{
    struct Case
    {
        int length;   // stored units, 32 to a line distance
        bool fullWaves;
        int waves;
        double right;   // the wave path's right end, scene units (stave scale 160)
    };
    // One stored unit is 160 / 32 = 5 scene units, so a wave of 32 is 160 long. A length of 100
    // holds 3.125 waves and gets 3: as full waves they end at 3 * 160 = 480, otherwise they are
    // stretched to the line's end at 500. A length of 10 still gets one wave, which either
    // overshoots to 160 or is squeezed into 50.
    const Case cases[] = {
        {10, true, 1, 160},    // shorter than half a wave: one whole wave
        {10, false, 1, 50},    // one wave squeezed into the line
        {100, true, 3, 480},   // three whole waves of 32
        {100, false, 3, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.length << " " << c.fullWaves);
        CWavyLineObj wavy(nullptr);
        wavy.point1 = QPoint(0, 0);
        wavy.point2 = QPoint(c.length, 0);
        wavy.waveLen = 32;
        wavy.fullWaves = c.fullWaves;
        ItemBuildContext context;
        WavyLineItem item(&wavy, context);
        EXPECT_EQ(item.waveCount(), c.waves);
        EXPECT_NEAR(item.wavePath().boundingRect().right(), c.right, 1.0);
        EXPECT_NEAR(item.wavePath().boundingRect().left(), 0.0, 1.0);
        // The bounds have to cover the whole path, also where a full wave runs past the line's own
        // end, as for length 10.
        EXPECT_TRUE(item.boundingRect().contains(item.wavePath().boundingRect()));
        EXPECT_TRUE(item.shape().contains(QPointF(c.right / 2, 0)));
        item.setChildColor(QColor(9, 8, 7), true);
        EXPECT_EQ(item.pen().color(), QColor(9, 8, 7));
    }
}

TEST(LineShapeItemsTest, RectanglesEllipsesAndCurvedCorners)
{
    struct Case
    {
        int type;
        int lineWidth;
        bool filled;
    };
    const Case cases[] = {{CRectEllipseObj::TypeRect, 0, false},
                          {CRectEllipseObj::TypeRect, 2, true},
                          {CRectEllipseObj::TypeEllipse, 1, false},
                          {CRectEllipseObj::TypeRoundRect, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " width " << c.lineWidth);
        CRectEllipseObj shape(nullptr, 0);
        shape.type = c.type;
        shape.radius = 64;
        // The first point is the lower right corner.
        shape.point1 = QPoint(200, 100);
        shape.point2 = QPoint(0, 0);
        shape.lineWidth = quint8(c.lineWidth);
        shape.filled = c.filled;
        shape.fillColor = 0x0000FF;
        ItemBuildContext context;
        RectEllipseItem item(&shape, context);
        EXPECT_EQ(item.pos(), QPointF(shape.ScenePos1()));
        QAbstractGraphicsShapeItem* child = item.child();
        ASSERT_NE(child, nullptr);
        // The item stands at the first point, the lower right corner, so the shape extends to the
        // left and upwards from (0, 0). At 5 scene units per stored unit, 200 x 100 becomes 1000 x
        // 500.
        const QRectF rect(-1000, -500, 1000, 500);   // relative to the first point's corner
        switch (c.type) {
        case CRectEllipseObj::TypeEllipse:
            ASSERT_NE(dynamic_cast<QGraphicsEllipseItem*>(child), nullptr);
            EXPECT_EQ(static_cast<QGraphicsEllipseItem*>(child)->rect(), rect);
            break;
        case CRectEllipseObj::TypeRoundRect:
            ASSERT_NE(dynamic_cast<RoundedRectItem*>(child), nullptr);
            // The integer division gives 6416 / 64 = 100, so a stored radius of 64 is one line
            // distance.
            EXPECT_EQ(static_cast<RoundedRectItem*>(child)->radius(), (100 * 64 + 16) / 64);
            break;
        default:
            ASSERT_NE(dynamic_cast<QGraphicsRectItem*>(child), nullptr);
            EXPECT_EQ(static_cast<QGraphicsRectItem*>(child)->rect(), rect);
        }
        // Comparing the two conditions checks both directions: width 0 must give no pen and any
        // other width must give one. The brush is tested against the fill flag in the same way.
        EXPECT_EQ(child->pen().style() == Qt::NoPen, c.lineWidth == 0);
        EXPECT_EQ(child->brush().style() == Qt::NoBrush, !c.filled);
        EXPECT_EQ(item.boundingRect(), child->boundingRect().adjusted(-100, -100, 100, 100));
        // Hit within 100 units (plus half the pen) of the edges, even when nothing is drawn.
        const int w = c.lineWidth > 0 ? shape.ScaleLength(c.lineWidth) : 0;
        // At x = -500, the middle of the bottom edge, the ellipse and the rounded rectangle touch
        // the rectangle's edge as well, so one probe fits all types. Without a pen, 95 lies inside
        // the margin of 100 and 110 outside; with one, both probes move out by half its width.
        EXPECT_TRUE(item.shape().contains(QPointF(-500, 95 + w / 2))) << "below the bottom edge";
        EXPECT_FALSE(item.shape().contains(QPointF(-500, 110 + w / 2)));
    }
}

TEST(LineShapeItemsTest, RecolouringFilledShapesChangesOnlyTheirBorder)
{
    CRectEllipseObj shape(nullptr, 0);
    shape.filled = true;
    shape.fillColor = 0x0000FF;
    shape.lineWidth = 2;
    CPolygonObj polygon(nullptr, 4);
    polygon.filled = true;
    polygon.fillColor = 0x0000FF;
    polygon.lineWidth = 2;
    ItemBuildContext context;
    RectEllipseItem rectItem(&shape, context);
    PolygonItem polygonItem(&polygon, context);
    rectItem.setChildColor(QColor(0, 0, 200), true);
    polygonItem.setChildColor(QColor(0, 0, 200), true);
    // The new colour is blue and the fill red, so a fill that was recoloured along with the border
    // would show up in the brush.
    for (QAbstractGraphicsShapeItem* child : {rectItem.child(), polygonItem.child()}) {
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->pen().color(), QColor(0, 0, 200));
        EXPECT_EQ(child->brush().color(), QColor(255, 0, 0));
    }
    // Without a border a recolouring changes nothing.
    shape.lineWidth = 0;
    // A new item is built after the width is changed, so that it is made without a border from the
    // start. Setting a colour must not bring a pen into being.
    RectEllipseItem bare(&shape, context);
    bare.setChildColor(QColor(0, 0, 200), true);
    EXPECT_EQ(bare.child()->pen().style(), Qt::NoPen);
}

TEST(LineShapeItemsTest, PolygonsArePlacedAtTheirFirstCorner)
{
    CPolygonObj polygon(nullptr, 3);
    polygon.points = {QPoint(10, 10), QPoint(110, 10), QPoint(60, 90)};
    polygon.lineWidth = 1;
    polygon.lineColor = 0x00FF00;
    ItemBuildContext context;
    PolygonItem item(&polygon, context);
    // The first corner is scaled and added to the anchor to give the item's place. The child's
    // corners are relative to it: the second is (110 - 10) * 5 = 500 to the right, the third (60 -
    // 10) * 5 = 250 to the right and (90 - 10) * 5 = 400 down.
    const QPoint first = polygon.AnchorPoint(false) + polygon.ScaleToStave(QPoint(10, 10));
    EXPECT_EQ(item.pos(), QPointF(first));
    auto* child = dynamic_cast<QGraphicsPolygonItem*>(item.child());
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->polygon().size(), 3);
    EXPECT_EQ(child->polygon().at(0), QPointF(0, 0));
    EXPECT_EQ(child->polygon().at(1), QPointF(500, 0));
    EXPECT_EQ(child->polygon().at(2), QPointF(250, 400));
    EXPECT_EQ(child->pen().joinStyle(), Qt::RoundJoin);
    EXPECT_EQ(child->pen().color(), QColor(0, 255, 0));
    EXPECT_EQ(child->pen().widthF(), 16);
    // Hit inside and within about 100 units outside its edges.
    EXPECT_TRUE(item.shape().contains(QPointF(250, 100)));
    // The top edge runs along y = 0, so these probes lie 100 and 130 above it and enclose the
    // limit of the hit area.
    EXPECT_TRUE(item.shape().contains(QPointF(250, -100)));
    EXPECT_FALSE(item.shape().contains(QPointF(250, -130)));
    EXPECT_EQ(item.boundingRect(), item.shape().boundingRect());
}

TEST(LineShapeItemsTest, GroupMembersAreMovedByTheGroupAndHangUnderItsItem)
{
    ScoreLines f;
    NoteObj* owner = f.object(3);
    auto* group = new CGroupObj(owner);
    auto* line = new CLineObj(owner);
    line->point1 = QPoint(0, -96);
    line->point2 = QPoint(96, -96);
    auto* volta = new CVoltaObj(owner);
    volta->lastNumber = 1;
    group->AddMember(line);
    group->AddMember(volta);
    // Only the group is inserted into the owner; the line and the volta are reached through it,
    // and their items are made along with the group's.
    owner->InsertDrawObj(group);
    f.build();
    auto* groupItem = f.itemOf<GroupObjItem>(group);
    ASSERT_NE(groupItem, nullptr);
    auto* lineItem = f.itemOf<LineItem>(line);
    auto* voltaItem = f.itemOf<VoltaItem>(volta);
    ASSERT_NE(lineItem, nullptr);
    ASSERT_NE(voltaItem, nullptr);
    EXPECT_EQ(lineItem->parentItem(), groupItem);
    EXPECT_EQ(voltaItem->parentItem(), groupItem);
    // Both members keep their places relative to each other.
    const QPointF lineAt = groupItem->mapToParent(lineItem->pos());
    const QPointF voltaAt = groupItem->mapToParent(voltaItem->pos());
    // The volta's item stands one unit to the left of its scaled first point, hence the QPoint(1,
    // 0); the line's item stands exactly at its own.
    EXPECT_EQ(voltaAt - lineAt, QPointF(volta->GetPos1Scaled() - QPoint(1, 0) - line->ScenePos1()));
    EXPECT_FALSE(lineItem->isChainEnabled());
}
