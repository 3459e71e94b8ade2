// The guitar chord grid item (strings, frets, nut, dots, open circles and
// crosses) and the input cursor's item.
#include "ItemTestSupport.h"

#include "drawobj/CGuitarObj.h"
#include "items/CursorItem.h"
#include "items/GuitarItem.h"
#include "view/ItemBuildContext.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace guitarcursoritemstest {

// Checks the exact geometry a guitar chord grid draws and the conditions under which the cursor
// item paints. The grid tests build a GuitarItem directly from a CGuitarObj, split its path into
// Lines with linesOf and look for open-string circles among the child items, since those are not
// part of the path. The cursor test needs a real view with a scene; it renders that scene into an
// image and samples one pixel. It also follows the caller's pointer handed to the cursor item
// until the item is deleted.
struct Lines
{
    // Segments keep their path order, so the difference between neighbours gives the string or
    // fret spacing.
    QList<QLineF> vertical;
    QList<QLineF> horizontal;
    QList<QLineF> diagonal;
    int curves = 0;   // elements of circles
};

// The single straight segments of a path (a move and one line) sorted by
// direction; rectangles are left out, circle elements counted.
Lines linesOf(const QPainterPath& path)
{
    Lines out;
    int i = 0;
    // Each round consumes one subpath: its move element, then everything up to the next move.
    while (i < path.elementCount()) {
        const QPainterPath::Element start = path.elementAt(i++);
        int lineCount = 0;
        QPointF end;
        while (i < path.elementCount() && !path.elementAt(i).isMoveTo()) {
            const QPainterPath::Element e = path.elementAt(i++);
            // A cubic is stored as one CurveTo element plus two data elements, and isCurveTo()
            // matches only the first, so a circle made of four cubics adds 4.
            if (e.isCurveTo())
                ++out.curves;
            else if (e.isLineTo())
                ++lineCount;
            end = QPointF(e.x, e.y);
        }
        // A rectangle from addRect() has four line elements and a circle has none, so both are
        // dropped here.
        if (lineCount != 1)
            continue;
        const QLineF l(QPointF(start.x, start.y), end);
        // Since dx is tested first, a segment of zero length would count as vertical.
        if (l.dx() == 0)
            out.vertical.append(l);
        else if (l.dy() == 0)
            out.horizontal.append(l);
        else
            out.diagonal.append(l);
    }
    return out;
}

// Looks at direct children only. The circles still belong to the item, so the pointers must not
// outlive it.
QList<QGraphicsEllipseItem*> openCircles(const QGraphicsItem* item)
{
    QList<QGraphicsEllipseItem*> out;
    for (QGraphicsItem* child : item->childItems()) {
        if (auto* e = dynamic_cast<QGraphicsEllipseItem*>(child))
            out.append(e);
    }
    return out;
}

} // namespace guitarcursoritemstest

using namespace guitarcursoritemstest;

TEST(GuitarCursorItemsTest, ANewGridHasSixStringsAndFiveFretLines)
{
    CGuitarObj guitar(nullptr);
    // Each character stands for one string, and '/' leaves it unmarked.
    guitar.SetStringsText(QStringLiteral("//////"));
    ASSERT_TRUE(guitar.Vertical());
    ASSERT_EQ(guitar.FretCount(), 4);
    ItemBuildContext context;
    // Declared after the guitar and the context, so it is destroyed before the objects it was
    // built from.
    GuitarItem item(&guitar, context);
    const Lines l = linesOf(item.gridPath());
    ASSERT_EQ(l.vertical.size(), 6);
    // Four frets are bounded by five lines.
    ASSERT_EQ(l.horizontal.size(), 5);
    EXPECT_TRUE(openCircles(&item).isEmpty());
    EXPECT_EQ(l.curves, 0);
    // String distance 0.75 (24 stored units, 120 scene units without owner), fret distance the same.
    EXPECT_EQ(l.vertical.at(1).x1() - l.vertical.at(0).x1(), 120);
    EXPECT_EQ(l.horizontal.at(1).y1() - l.horizontal.at(0).y1(), 120);
    EXPECT_EQ(item.pos(), QPointF(guitar.ScaleToStave(guitar.pos) + guitar.AnchorPoint(false)));
    EXPECT_EQ(l.vertical.first().p1(), QPointF(0, 0));
    EXPECT_EQ(l.vertical.first().p2(), QPointF(0, 4 * 120));
    // Five string gaps by four frets give 600 x 480; the margin of 50 on each side makes it 700 x
    // 580.
    EXPECT_EQ(item.boundingRect(), QRectF(0, 0, 5 * 120, 4 * 120).adjusted(-50, -50, 50, 50));
    EXPECT_EQ(item.shape().boundingRect(), item.boundingRect());
    EXPECT_EQ(item.pen().widthF(), 10);
}

// A character's code minus 47 is the string's value: '/' gives 0 (no mark), '0' gives 1 (open
// string), '3' gives 4 (dot in fret 3) and '>' gives 15 (cross). '9' gives 10, which means fret 9
// and so lies outside a grid of four.
TEST(GuitarCursorItemsTest, GridMarks)
{
    struct Case
    {
        const char* strings;
        bool thickNut;
        int fretCount;
        int strings_;
        // One more than fretCount, except that a grid without strings has no fret lines either.
        int fretLines;
        int circles;   // open strings
        int dots;
        int crosses;
    };
    const Case cases[] = {
        {"////////", false, 4, 8, 5, 0, 0, 0},   // what a file without strings reads
        {"0/////", false, 4, 6, 5, 1, 0, 0},
        {"0/////", true, 4, 6, 5, 1, 0, 0},
        {"/3////", false, 4, 6, 5, 0, 1, 0},
        {"/9////", false, 4, 6, 5, 0, 0, 0},     // beyond the last fret: nothing
        {">/////", false, 4, 6, 5, 0, 0, 1},     // 15: a cross
        {"/////<", false, 12, 6, 13, 0, 1, 0},   // a dot in the twelfth fret
        {"", false, 4, 0, 0, 0, 0, 0},           // no strings: nothing drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.strings << " nut " << c.thickNut << " frets " << c.fretCount);
        CGuitarObj guitar(nullptr);
        guitar.SetStringsText(QString::fromLatin1(c.strings));
        guitar.SetFlag(0, c.thickNut);
        // The mask 0xF admits values up to 15, so the case with twelve frets still fits.
        guitar.SetField(12, 0xF, c.fretCount);
        ItemBuildContext context;
        GuitarItem item(&guitar, context);
        const Lines l = linesOf(item.gridPath());
        EXPECT_EQ(l.vertical.size(), c.strings_);
        EXPECT_EQ(l.horizontal.size(), c.fretLines);
        const QList<QGraphicsEllipseItem*> circles = openCircles(&item);
        ASSERT_EQ(circles.size(), c.circles);
        EXPECT_EQ(l.diagonal.size(), 2 * c.crosses);
        const int S = 120;                 // string distance, scene units
        // Integer division: 122 / 3 = 40.
        const int r = (S + 2) / 3;         // dot radius
        const int t = guitar.ScaleValue(8);
        // Without a thick nut this is -50, so a circle of radius 40 spans -90 to -10 and ends 10
        // units above the top line at y = 0. A thick nut pushes the mark up by its own thickness.
        const int above = -r - 10 - (c.thickNut ? t : 0);
        if (c.circles == 1) {
            EXPECT_EQ(circles.first()->rect().center(), QPointF(0, above));
            EXPECT_EQ(circles.first()->rect().width(), 2 * r);
            EXPECT_EQ(circles.first()->brush().style(), Qt::NoBrush);
            // The circle reaches beyond the margin of 50 that a grid without marks has, so the
            // bounds must grow with it.
            EXPECT_TRUE(item.boundingRect().contains(circles.first()->boundingRect()));
        }
        if (c.crosses == 1)
            EXPECT_EQ(l.diagonal.first().center(), QPointF(0, above));
        if (c.dots == 1) {
            // One circle in the path: half a string distance above its fret line.
            EXPECT_GT(l.curves, 0);
            const QRectF dots = item.gridPath().boundingRect();
            // With the slashes removed only the mark is left. '3' gives v = 4 and y = 3 * 120 - 60
            // = 300, midway between the lines at 240 and 360; '<' gives v = 13 and y = 1380.
            const int v = QString::fromLatin1(c.strings).remove(QLatin1Char('/')).at(0).unicode() - 47;
            const QPointF centre(c.strings[1] == '3' ? S : 5 * S, (v - 1) * S - (S + 1) / 2);
            EXPECT_TRUE(item.gridPath().contains(centre));
            EXPECT_TRUE(dots.contains(centre));
        } else {
            // Holds for open strings too, as their circles are child items and add no curve to the
            // path.
            EXPECT_EQ(l.curves, 0);
        }
        if (c.strings_ == 0)
            EXPECT_TRUE(item.gridPath().isEmpty());
    }
}

TEST(GuitarCursorItemsTest, HorizontalGridsRunAlongTheirStrings)
{
    CGuitarObj guitar(nullptr);
    guitar.SetStringsText(QStringLiteral("0/////"));
    // Clearing flag 2 lays the grid on its side, so the string and fret counts below swap
    // direction.
    guitar.SetFlag(2, false);
    ItemBuildContext context;
    GuitarItem item(&guitar, context);
    const Lines l = linesOf(item.gridPath());
    EXPECT_EQ(l.horizontal.size(), 6);
    EXPECT_EQ(l.vertical.size(), 5);
    // String 0 lies at the bottom; its open circle stands left of the nut.
    const QList<QGraphicsEllipseItem*> circles = openCircles(&item);
    ASSERT_EQ(circles.size(), 1);
    EXPECT_LT(circles.first()->rect().center().x(), 0);
    EXPECT_EQ(circles.first()->rect().center().y(), 5 * 120);
}

TEST(GuitarCursorItemsTest, CursorItemClearsItsOwnerSlotAndPaintsOnlyWhenShown)
{
    ViewTestFixture f;
    f.view->resize(400, 300);
    QGraphicsScene* scene = f.impl()->scene();
    ASSERT_NE(scene, nullptr);
    CursorItem* cursor = nullptr;
    auto* parent = new QGraphicsRectItem(0, 0, 10, 10);
    scene->addItem(parent);
    // The item gets the address of the pointer that refers to it, so that it can null that pointer
    // when it is destroyed. The parent item owns it.
    cursor = new CursorItem(QRectF(0, 0, 40, 40), &cursor, parent);
    cursor->setBrush(Qt::black);
    cursor->setPen(Qt::NoPen);
    parent->setPen(Qt::NoPen);

    // Draws the scene 1:1 and samples the middle of the cursor. The parent covers only 10 x 10, so
    // it cannot colour that pixel.
    const auto ink = [&]() {
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        scene->render(&painter, QRectF(0, 0, 40, 40), QRectF(0, 0, 40, 40));
        painter.end();
        return image.pixelColor(20, 20) == QColor(Qt::black);
    };
    EXPECT_FALSE(cursor->isSuppressed());
    EXPECT_TRUE(ink());
    cursor->setSuppressed(true);
    EXPECT_FALSE(ink());
    cursor->setSuppressed(false);
    // While the view shows its tiles the cursor stays off them.
    f.view->enablePixCache(true);
    f.view->startAnim(false);
    // Without tiles on show, the next check would say nothing about them.
    ASSERT_TRUE(f.impl()->isTilesShown());
    EXPECT_FALSE(ink());
    f.view->stopAnim();
    EXPECT_TRUE(ink());
    // Outside any view nothing is painted.
    QGraphicsScene lone;
    CursorItem* other = nullptr;
    other = new CursorItem(QRectF(0, 0, 40, 40), &other, nullptr);
    other->setBrush(Qt::black);
    lone.addItem(other);
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&image);
        lone.render(&painter, QRectF(0, 0, 40, 40), QRectF(0, 0, 40, 40));
    }
    EXPECT_NE(image.pixelColor(20, 20), QColor(Qt::black));
    // Deleting the item writes to other, so it happens here while that variable still exists;
    // other is declared after lone and would be gone before the scene's destructor ran.
    lone.clear();
    EXPECT_EQ(other, nullptr);

    // Deleting the parent (a page) deletes the cursor item and clears the owner's pointer.
    delete parent;
    EXPECT_EQ(cursor, nullptr);
}
