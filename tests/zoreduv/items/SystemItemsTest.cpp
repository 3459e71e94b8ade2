// The system-level items and the stave distance handles on their own: shapes,
// frames, tempo bars, status texts and the handles' drag signals.
#include "items/BarNumberItem.h"
#include "items/StaveSizeBarItem.h"
#include "items/StaveSizeSepItem.h"
#include "items/SystemBarItem.h"
#include "items/SystemBracketItem.h"
#include "items/TempoItem.h"
#include "view/GraphicsCharsItem.h"
#include "view/ItemBuildContext.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace systemitemstest {

// Direct children only, in stacking order, which the tempo test uses to pick a bar by index.
// Ellipses are not matched, as QGraphicsEllipseItem does not derive from QGraphicsRectItem.
QList<QGraphicsRectItem*> rectChildren(const QGraphicsItem* item)
{
    QList<QGraphicsRectItem*> result;
    for (QGraphicsItem* child : item->childItems()) {
        if (auto* r = dynamic_cast<QGraphicsRectItem*>(child))
            result.append(r);
    }
    return result;
}

} // namespace systemitemstest

TEST(SystemItemsTest, BracePointsForUnit32)
{
    SystemBracketItem brace(nullptr, nullptr, 32, 0, 0, 320, true, false, Qt::black);
    const QPainterPath path = brace.path();
    // move, then four cubics: 13 path elements P0..P12.
    ASSERT_EQ(path.elementCount(), 13);
    // The outline starts and ends at the middle of the height, (-55, 160), runs to the top at P3,
    // back to the middle at P6, down to the bottom at P9 and up again. The lower points mirror the
    // upper ones to within one unit, for example 129 and 192 around 160.
    const QPointF expected[13] = {{-55, 160}, {8, 129},   {-87, 64}, {-23, 0},   {-99, 76}, {-6, 134}, {-55, 160},
                                  {8, 192},   {-87, 257}, {-23, 320}, {-99, 245}, {-6, 187}, {-55, 160}};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(QPointF(path.elementAt(i)), expected[i]) << i;
    EXPECT_EQ(brace.statusInfo(), QStringLiteral("Geschweifte Systemklammer"));
    // The rectangle is the path's own, widened by one unit on each side.
    EXPECT_EQ(brace.boundingRect(), path.boundingRect().adjusted(-1, -1, 1, 1));
}

TEST(SystemItemsTest, BracketKindsAndTheirStatusTexts)
{
    SystemBracketItem square(nullptr, nullptr, 180, 1000, 0, 2000, false, false, Qt::black);
    EXPECT_EQ(square.statusInfo(), QStringLiteral("Eckige Systemklammer"));
    // The default style has hooked ends: the shape reaches beyond the bar's range.
    EXPECT_LT(square.path().boundingRect().top(), 0.0);
    EXPECT_GT(square.path().boundingRect().bottom(), 2000.0);
    SystemBracketItem secondary(nullptr, nullptr, 180, -500, 0, 2000, false, true, Qt::black);
    EXPECT_EQ(secondary.statusInfo(), QStringLiteral("Sekundärklammer"));
    // Without a system the arms run to x 0.
    EXPECT_DOUBLE_EQ(secondary.path().boundingRect().right(), 0.0);
}

TEST(SystemItemsTest, SystemBarCoversTheSameAreaFromEitherEnd)
{
    SystemBarItem down(nullptr, 100, 200, 10, 500, Qt::black, nullptr);
    // The same bar given from its opposite corner: 110 - 10 = 100 and 700 - 500 = 200, so negative
    // extents have to be turned round to give the same rectangle.
    SystemBarItem up(nullptr, 110, 700, -10, -500, Qt::black, nullptr);
    EXPECT_EQ(down.barRect(), QRectF(100, 200, 10, 500));
    EXPECT_EQ(up.barRect(), down.barRect());
    // The bar's rectangle grown by 70 on each side: 10 + 140 = 150 wide and 500 + 140 = 640 high.
    EXPECT_EQ(down.boundingRect(), QRectF(30, 130, 150, 640));
    EXPECT_EQ(down.statusInfo(), QStringLiteral("Systemtaktstrich"));
    SystemSeparatorItem separator(nullptr, 0, 0, 180, nullptr);
    EXPECT_EQ(separator.childItems().size(), 2);
    EXPECT_EQ(separator.statusInfo(), QStringLiteral("Systemtrenner"));
}

TEST(SystemItemsTest, BarNumberFrames)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(100);
    // The size is measured at run time, so the expected frames follow whatever font the system
    // supplies under that name.
    const QSize size = textSize(QStringLiteral("7"), font);
    const int w = size.width();
    const int h = size.height();
    // Whole-number roundings of 2h / 11, h / 6 and h / 12. A height of 116 gives off = 237 / 11 =
    // 21, pad = 119 / 6 = 19 and pad2 = 122 / 12 = 10; the frame of type 1 then starts at (981,
    // 1905) and that of type 2 at (971, 1895).
    const int off = (2 * h + 5) / 11;
    const int pad = (h + 3) / 6;
    const int pad2 = (h + 6) / 12;
    struct Case
    {
        int frameType;
        QRectF frame;   // empty: no frame
    };
    // Types 0 and 3 have no frame, 1 is a rectangle and 2 an ellipse, whose rectangle is larger by
    // pad2 on each side.
    const Case cases[] = {
        {0, QRectF()},
        {1, QRectF(1000 - pad, 2000 + off - h, w + 2 * pad, h)},
        {2, QRectF(1000 - pad2 - pad, 2000 + off - pad2 - h, w + 2 * pad2 + 2 * pad, h + 2 * pad2)},
        {3, QRectF()},
    };
    for (const Case& c : cases) {
        BarNumberItem item(nullptr, 1000, 2000, 7, font, Qt::black, false, c.frameType, 0.0f, Qt::red, true,
                           Qt::yellow, 128, nullptr);
        EXPECT_EQ(item.number(), 7);
        EXPECT_EQ(item.statusInfo(), QStringLiteral("Taktnummer"));
        if (c.frame.isEmpty()) {
            EXPECT_EQ(item.frameItem(), nullptr) << c.frameType;
            continue;
        }
        auto* shape = dynamic_cast<QAbstractGraphicsShapeItem*>(item.frameItem());
        ASSERT_NE(shape, nullptr) << c.frameType;
        // rect() is not part of the shared shape class, so the cast follows the frame type.
        const QRectF r = c.frameType == 1 ? static_cast<QGraphicsRectItem*>(shape)->rect()
                                          : static_cast<QGraphicsEllipseItem*>(shape)->rect();
        EXPECT_EQ(r, c.frame) << c.frameType;
        // A frame width of 0 draws no outline; the fill takes the given alpha.
        EXPECT_EQ(shape->pen().style(), Qt::NoPen);
        EXPECT_EQ(shape->brush().color().alpha(), 128);
    }
}

TEST(SystemItemsTest, TempoBarTops)
{
    struct Case
    {
        float tempo;
        int top;
    };
    // The scale is logarithmic with 40 at the reference line: doubling the tempo raises the top by
    // about 374, so 120 lies 374 above 60. Slower tempos give a positive y, below the line. The
    // curve does not extend to 5, which is expected at 0 again.
    const Case cases[] = {{120.0f, -593}, {60.0f, -219}, {40.0f, 0}, {20.0f, 373}, {10.0f, 748}, {5.0f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TempoItem::barTop(c.tempo, 0, 180), c.top) << c.tempo;
}

TEST(SystemItemsTest, TempoLabelsBarsAndStatusText)
{
    ItemBuildContext context;
    TempoItem two(nullptr, {120.0f, 60.0f}, 0, 0, 180, context);
    QList<GraphicsCharsItem*> labels;
    for (QGraphicsItem* child : two.childItems()) {
        if (auto* chars = dynamic_cast<GraphicsCharsItem*>(child))
            labels.append(chars);
    }
    ASSERT_EQ(labels.size(), 2);
    // The slower tempo's label comes first, just above the highest bar; the faster one a unit higher.
    EXPECT_EQ(labels.at(0)->text(), QStringLiteral("60"));
    // The highest bar's top is -593; the first label lies 45 above it, at -638, and the next one
    // another 180, the unit passed in, higher at -818. The x values are 120 apart, the width of a
    // bar.
    EXPECT_EQ(labels.at(0)->pos(), QPointF(120, -638));
    EXPECT_EQ(labels.at(1)->text(), QStringLiteral("120"));
    EXPECT_EQ(labels.at(1)->pos(), QPointF(0, -818));
    const auto rects = systemitemstest::rectChildren(&two);
    // Per pass a label backdrop and a bar; the first bar made is the fastest tempo's.
    ASSERT_EQ(rects.size(), 4);
    // Backdrops and bars alternate, so index 1 is the first bar; it reaches from its top at -593
    // down to the reference line at 0.
    EXPECT_EQ(rects.at(1)->rect(), QRectF(0, -593, 120, 593));
    // Without an owner of a known kind the status text names no passes.
    EXPECT_EQ(two.statusInfo(), QStringLiteral("Tempoanweisung"));

    QGraphicsRectItem staveRow;   // of no known kind either
    // The parent is a local declared before the item, so the item is destroyed first and leaves
    // it; in the other order the parent would delete a child that is not on the heap. The tempo of
    // 0 is shown as -/- and not as a number.
    TempoItem none(&staveRow, {120.0f, 0.0f}, 0, 0, 180, context);
    EXPECT_EQ(none.statusInfo(), QStringLiteral("Tempoanweisung"));
    QStringList texts;
    for (QGraphicsItem* child : none.childItems()) {
        if (auto* chars = dynamic_cast<GraphicsCharsItem*>(child))
            texts << chars->text();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("-/-")));

    TempoItem four(nullptr, {100.0f, 80.0f, 140.0f, 60.0f}, 0, 0, 180, context);
    int more = 0;
    for (QGraphicsItem* child : four.childItems()) {
        if (auto* chars = dynamic_cast<GraphicsCharsItem*>(child))
            more += chars->text() == QStringLiteral("»") ? 1 : 0;
    }
    EXPECT_EQ(more, 1);
    // Passing false hides the whole item, and with it its children; passing true shows it again.
    four.updateColors(false);
    EXPECT_FALSE(four.isVisible());
    four.updateColors(true);
    EXPECT_TRUE(four.isVisible());
}

TEST(SystemItemsTest, StaveSizeBarShapes)
{
    struct Case
    {
        int top;
        int bottom;
        QRectF rect;
    };
    // Scale 100, width 200, indent 100, base length 10.
    const Case cases[] = {
        {0, 0, QRectF(0, 0, 200, 1000)},
        {3, 0, QRectF(0, -300, 200, 1300)},
        {-2, 0, QRectF(0, 0, 300, 1000)},      // the removed part moves 100 to the right
        {0, -2, QRectF(-100, 0, 300, 1000)},   // and 100 to the left below
    };
    for (const Case& c : cases) {
        StaveSizeBarItem bar(nullptr);
        bar.setScale(100);
        bar.setWidth(200);
        bar.setIndent(100);
        bar.setBaseLength(10);
        bar.setTop(c.top);
        bar.setBottom(c.bottom);
        EXPECT_EQ(bar.boundingRect(), c.rect) << c.top << " " << c.bottom;
        EXPECT_FALSE(bar.shape().isEmpty());
    }
    StaveSizeBarItem bar(nullptr);
    bar.setTop(1);
    bar.setBottom(-2);
    EXPECT_TRUE(bar.toolTipText().startsWith(
        QStringLiteral("Zeilenabstände (zusätzlich zum Mustersystem):\n - Oben = 1\n - Unten = -2\nZiehen Sie")));
    // These flags rule out dragging, so the restriction tip takes the place of the hint that
    // begins with "Ziehen Sie".
    bar.setInteractFlags(3);
    bar.setRestrictionTip(QStringLiteral("gesperrt"));
    EXPECT_EQ(bar.toolTipText(),
              QStringLiteral("Zeilenabstände (zusätzlich zum Mustersystem):\n - Oben = 1\n - Unten = -2\ngesperrt"));
    EXPECT_EQ(bar.statusInfo(), QStringLiteral("Zeilenabstand ziehen (gesperrt)"));
}

TEST(SystemItemsTest, StaveSizeBarMeasuresAtOnceGiveTheBarOfTheSetters)
{
    // The page builds its distance bars with all measures at once: the bar is
    // the one the setters give one after the other (area, shape, texts).
    struct Case {
        int baseLength, marker, top, bottom;
        bool changesUpper;
    };
    // The values cover both signs at both ends, and 12 and -12 go beyond the base length of 10.
    const Case cases[] = {
        {8, 4, 0, 0, false}, {8, 4, 3, 0, true}, {8, 4, -2, 0, false}, {8, 4, 0, -2, true},
        {10, 5, -3, 4, false}, {10, 5, 12, -12, true}, {10, 5, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        SCOPED_TRACE(c.bottom);
        StaveSizeBarItem bySetters(nullptr);
        bySetters.setScale(125);
        bySetters.setWidth(200);
        bySetters.setIndent(100);
        bySetters.setBaseLength(c.baseLength);
        bySetters.setMarker(c.marker);
        bySetters.setTop(c.top);
        bySetters.setBottom(c.bottom);
        bySetters.setChangesUpper(c.changesUpper);
        StaveSizeBarItem atOnce(nullptr);
        StaveSizeBarItem::Measures m;
        m.scale = 125;
        m.width = 200;
        m.indent = 100;
        m.baseLength = c.baseLength;
        m.marker = c.marker;
        m.top = c.top;
        m.bottom = c.bottom;
        m.changesUpper = c.changesUpper;
        atOnce.setMeasures(m);
        EXPECT_EQ(atOnce.boundingRect(), bySetters.boundingRect());
        EXPECT_EQ(atOnce.shape(), bySetters.shape());
        EXPECT_EQ(atOnce.toolTipText(), bySetters.toolTipText());
        EXPECT_EQ(atOnce.statusInfo(), bySetters.statusInfo());
        // Compared with the case itself and not with the other bar, so an error common to both
        // ways of building does not go unnoticed.
        EXPECT_EQ(atOnce.top(), c.top);
        EXPECT_EQ(atOnce.bottom(), c.bottom);
        EXPECT_EQ(atOnce.marker(), c.marker);
        EXPECT_EQ(atOnce.baseLength(), c.baseLength);
        EXPECT_EQ(atOnce.changesUpper(), c.changesUpper);
        EXPECT_EQ(atOnce.scale(), 125.0);
    }
}

TEST(SystemItemsTest, StaveSizeHandlesDragInWholeUnits)
{
    QGraphicsScene scene;
    // Created on the heap because addItem() hands the bar to the scene, which deletes it.
    auto* bar = new StaveSizeBarItem(nullptr);
    scene.addItem(bar);
    bar->setScale(100);
    QSignalSpy start(bar, &StaveSizeBarItem::si_trackStart);
    QSignalSpy move(bar, &StaveSizeBarItem::si_trackMove);
    QSignalSpy end(bar, &StaveSizeBarItem::si_trackEnd);
    // Delivers the event straight to the bar, without the scene's search for an item under the
    // mouse, so the scene position and the button are all that is set.
    auto send = [&](QEvent::Type type, double y) {
        QGraphicsSceneMouseEvent event(type);
        event.setButton(Qt::LeftButton);
        event.setScenePos(QPointF(0, y));
        scene.sendEvent(bar, &event);
    };
    send(QEvent::GraphicsSceneMousePress, 500);
    send(QEvent::GraphicsSceneMouseMove, 550);    // less than one unit: nothing
    send(QEvent::GraphicsSceneMouseMove, 720);    // two units
    send(QEvent::GraphicsSceneMouseMove, 500);    // back to the start
    send(QEvent::GraphicsSceneMouseRelease, 500);
    EXPECT_EQ(start.count(), 1);
    // The steps are counted from the press at 500: 550 gives 0 and changes nothing, 720 gives 220
    // / 100 = 2, and the return gives 0, which is reported since the last count was 2.
    ASSERT_EQ(move.count(), 2);
    EXPECT_EQ(move.at(0).at(0).toInt(), 2);
    EXPECT_EQ(move.at(1).at(0).toInt(), 0);
    ASSERT_EQ(end.count(), 1);
    EXPECT_EQ(end.at(0).at(0).toInt(), 0);

    // Without the drag flag a press starts nothing.
    bar->setInteractFlags(3);
    send(QEvent::GraphicsSceneMousePress, 500);
    EXPECT_EQ(start.count(), 1);

    StaveSizeSepItem sep(nullptr);
    sep.setWidth(200);
    sep.setGap(-300);
    // The gap reaches up from 0 to -300, and 140 units are added above and below it.
    EXPECT_EQ(sep.boundingRect(), QRectF(QPointF(0, -440), QPointF(200, 140)));
    sep.setLast(true);
    EXPECT_TRUE(sep.toolTipText().startsWith(QStringLiteral("Ziehen Sie, um den unteren Abstand dieser")));
}

TEST(SystemItemsTest, BothHandlesTrackAndCancelAlike)
{
    // The bar and the separator share their drag: the same presses give the same
    // signals; a cancelled drag reports a zero move and a zero end.
    QGraphicsScene scene;
    auto* bar = new StaveSizeBarItem(nullptr);
    auto* sep = new StaveSizeSepItem(nullptr);
    bar->setScale(100);
    sep->setScale(100);
    const QList<StaveSizeHandleItem*> handles = {bar, sep};
    for (StaveSizeHandleItem* handle : handles) {
        scene.addItem(handle);
        // New spies for each handle start at zero, so the counts below hold for both rounds.
        QSignalSpy move(handle, &StaveSizeHandleItem::si_trackMove);
        QSignalSpy end(handle, &StaveSizeHandleItem::si_trackEnd);
        auto send = [&](QEvent::Type type, double y, Qt::MouseButton button = Qt::LeftButton) {
            QGraphicsSceneMouseEvent event(type);
            event.setButton(button);
            event.setScenePos(QPointF(0, y));
            scene.sendEvent(handle, &event);
        };
        // A right press starts nothing, and moves without a drag report nothing.
        send(QEvent::GraphicsSceneMousePress, 0, Qt::RightButton);
        send(QEvent::GraphicsSceneMouseMove, 300);
        EXPECT_FALSE(handle->isTracking());
        EXPECT_EQ(move.count(), 0);

        send(QEvent::GraphicsSceneMousePress, 0);
        EXPECT_TRUE(handle->isTracking());
        // Steps are cut towards zero: -250 / 100 becomes -2, not -3, just as 399 further down
        // becomes 3.
        send(QEvent::GraphicsSceneMouseMove, -250);   // upwards: two whole steps
        handle->cancelTrack();
        EXPECT_FALSE(handle->isTracking());
        // One move comes from the drag, the other from cancelTrack(), which takes back the -2 for
        // anyone who followed it.
        ASSERT_EQ(move.count(), 2);
        EXPECT_EQ(move.at(0).at(0).toInt(), -2);
        EXPECT_EQ(move.at(1).at(0).toInt(), 0);
        ASSERT_EQ(end.count(), 1);
        EXPECT_EQ(end.at(0).at(0).toInt(), 0);
        // The release after a cancel and a second cancel add nothing.
        send(QEvent::GraphicsSceneMouseRelease, -250);
        handle->cancelTrack();
        EXPECT_EQ(end.count(), 1);

        // A drag that ends away from its start reports its last step count.
        send(QEvent::GraphicsSceneMousePress, 0);
        send(QEvent::GraphicsSceneMouseMove, 399);
        send(QEvent::GraphicsSceneMouseRelease, 399);
        ASSERT_EQ(end.count(), 2);
        EXPECT_EQ(end.at(1).at(0).toInt(), 3);
    }
}
