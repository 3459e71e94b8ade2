// The square grips of the score view: their size per size mode at two zoom
// levels, the anchor point of the square, keeping inside the parent, no
// recomputation for unchanged values, and the hover feedback of tracker
// handles and anchor handles.
#include "ItemTestSupport.h"
#include "TrackerTestSupport.h"

#include "base/ZoreduvTools.h"
#include "drawobj/CLineObj.h"
#include "items/MouseHandleItem.h"
#include "items/TrackerHandleItem.h"
#include "items/trackers/TrackerItem.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace handleitemtest {

class PlainHandle : public MouseHandleItem
{
public:
    using MouseHandleItem::MouseHandleItem;

protected:
    void paintHandle(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->fillRect(boundingRect(), Qt::blue);
    }
};

// A free item of the view's scene that holds test handles (page items may be rebuilt).
QGraphicsItem* holder(TrackerFixture& f)
{
    auto* item = new QGraphicsRectItem(0, 0, 100000, 100000);
    item->setPen(Qt::NoPen);
    f.impl()->scene()->addItem(item);
    return item;
}

// The handle's square in screen pixels.
double screenSide(ZoreduvView* view, const MouseHandleItem& handle)
{
    return sceneSizeToView(view, handle.size()).width();
}

} // namespace handleitemtest

using namespace handleitemtest;

TEST(HandleItemTest, SizeModesAtTwoZoomLevels)
{
    TrackerFixture f;
    f.show();
    QGraphicsItem* h = holder(f);
    PlainHandle& fixed = *new PlainHandle(f.impl(), h);
    PlainHandle& screen = *new PlainHandle(f.impl(), h);
    PlainHandle& larger = *new PlainHandle(f.impl(), h);
    fixed.setSizeMode(0);
    larger.setSizeMode(2);
    EXPECT_EQ(screen.sizeMode(), 1);
    EXPECT_EQ(fixed.minimumHalfSize(), 90);
    const int pixels = 2 * screen.pixelSize();
    for (double zoom : {0.25, 4.0}) {
        f.view.view->setZoom(zoom);
        SCOPED_TRACE(zoom);
        EXPECT_DOUBLE_EQ(fixed.size().width(), 180.0);
        EXPECT_NEAR(screenSide(f.view.view.get(), screen), pixels, 0.01);
        EXPECT_EQ(screen.size().width(), screen.size().height());
        EXPECT_DOUBLE_EQ(larger.size().width(), qMax(180.0, screen.size().width()));
    }
    // Far out the screen size is the larger one, close up the fixed size.
    f.view.view->setZoom(0.25);
    EXPECT_GT(larger.size().width(), 180.0);
    f.view.view->setZoom(4.0);
    EXPECT_DOUBLE_EQ(larger.size().width(), 180.0);
    // A handle follows a later change of its pixel size at once.
    screen.setPixelSize(10);
    EXPECT_NEAR(screenSide(f.view.view.get(), screen), 20.0, 0.01);
}

TEST(HandleItemTest, AnchorPointOfTheSquareLiesOnThePosition)
{
    TrackerFixture f;
    f.show();
    const struct {
        QPointF anchor;
        QPointF topLeftFromPos;   // in sides
    } cases[] = {
        {{0, 0}, {0, 0}},          // below and right of the position
        {{1, 1}, {-1, -1}},        // above and left
        {{0.5, 0.5}, {-0.5, -0.5}},
        {{-0.5, 0.5}, {0.5, -0.5}},   // the right anchor: half a side to the right
    };
    QGraphicsItem* h = holder(f);
    for (const auto& c : cases) {
        PlainHandle& handle = *new PlainHandle(f.impl(), h);
        handle.setSizeMode(0);
        handle.setPos(1000, 2000);
        handle.setAnchor(c.anchor);
        const QRectF r = handle.mapRectToParent(handle.boundingRect());
        EXPECT_EQ(r.topLeft(), QPointF(1000, 2000) + c.topLeftFromPos * 180.0) << c.anchor.x() << " " << c.anchor.y();
        EXPECT_EQ(r.size(), QSizeF(180, 180));
    }
}

TEST(HandleItemTest, KeepInsideMovesTheSquareIntoItsParentLeftAndTopWinning)
{
    TrackerFixture f;
    f.show();
    auto* parent = new QGraphicsRectItem(0, 0, 1000, 1000);
    parent->setPen(Qt::NoPen);
    f.impl()->scene()->addItem(parent);
    parent->setPos(5000, 5000);
    PlainHandle& handle = *new PlainHandle(f.impl(), parent);
    handle.setSizeMode(0);
    handle.setPos(990, 500);
    handle.setKeepInsideParent(true);
    EXPECT_EQ(handle.sceneBoundingRect(), QRectF(5820, 5410, 180, 180));
    // Moving it keeps it inside.
    handle.setPos(-50, -50);
    EXPECT_EQ(handle.sceneBoundingRect().topLeft(), QPointF(5000, 5000));

    // A parent smaller than the square: flush with its left and top edges.
    auto* small = new QGraphicsRectItem(0, 0, 50, 50);
    small->setPen(Qt::NoPen);
    f.impl()->scene()->addItem(small);
    small->setPos(100, 100);
    PlainHandle& big = *new PlainHandle(f.impl(), small);
    big.setSizeMode(0);
    big.setPos(40, 40);
    big.setKeepInsideParent(true);
    EXPECT_EQ(big.sceneBoundingRect().topLeft(), QPointF(100, 100));
    // Without keep-inside it is centred on its position again.
    big.setKeepInsideParent(false);
    EXPECT_EQ(big.sceneBoundingRect().topLeft(), QPointF(140 - 90, 140 - 90));
}

TEST(HandleItemTest, SameValuesAgainDoNotRecompute)
{
    TrackerFixture f;
    f.show();
    PlainHandle& handle = *new PlainHandle(f.impl(), holder(f));
    const int before = handle.geometryUpdates();
    handle.setAnchor(QPointF(0.5, 0.5));
    handle.setSizeMode(1);
    handle.setPixelSize(handle.pixelSize());
    handle.setKeepInsideParent(false);
    EXPECT_EQ(handle.geometryUpdates(), before);
    handle.setAnchor(QPointF(0, 0.5));
    handle.setSizeMode(2);
    handle.setPixelSize(handle.pixelSize() + 1);
    handle.setKeepInsideParent(true);
    EXPECT_EQ(handle.geometryUpdates(), before + 4);
    // A zoom change recomputes.
    f.view.view->setZoom(f.view.view->zoom() * 2);
    EXPECT_EQ(handle.geometryUpdates(), before + 5);
}

TEST(HandleItemTest, OnlyAnchorHandlesDarkenAndPushTheirStatusText)
{
    TrackerFixture f;
    auto* line = f.attach<CLineObj>(f.note(1));
    f.show();
    TrackerItem* tracker = f.track(line);
    ASSERT_NE(tracker, nullptr);
    ASSERT_EQ(tracker->handleItems().size(), 2);
    TrackerHandleItem* handle = tracker->handleItems().first();
    TrackerAnchorItem* anchor = tracker->anchorItem(0);
    ASSERT_NE(anchor, nullptr);
    EXPECT_FALSE(handle->hoverHighlight());
    EXPECT_TRUE(anchor->hoverHighlight());
    EXPECT_EQ(anchor->statusInfo(), QStringLiteral("Anker des Grafikobjekts"));
    EXPECT_EQ(anchor->toolTip(), QStringLiteral("Anker des Grafikobjekts"));
    EXPECT_EQ(anchor->sizeMode(), 2);
    ASSERT_TRUE(f.impl()->isHoverFeedbackActive());

    QGraphicsSceneHoverEvent enter(QEvent::GraphicsSceneHoverEnter);
    QGraphicsSceneHoverEvent leave(QEvent::GraphicsSceneHoverLeave);
    const int plain = paintedPixels(handle, 64);
    f.impl()->scene()->sendEvent(handle, &enter);
    EXPECT_FALSE(handle->isHovered());
    EXPECT_NE(f.impl()->statusInfo(), QStringLiteral("Anker des Grafikobjekts"));
    EXPECT_EQ(paintedPixels(handle, 64), plain);

    f.impl()->scene()->sendEvent(anchor, &enter);
    EXPECT_TRUE(anchor->isHovered());
    EXPECT_EQ(f.impl()->statusInfo(), QStringLiteral("Anker des Grafikobjekts"));
    f.impl()->scene()->sendEvent(anchor, &leave);
    EXPECT_FALSE(anchor->isHovered());
    EXPECT_NE(f.impl()->statusInfo(), QStringLiteral("Anker des Grafikobjekts"));

    // Switching the highlight off while hovered clears the hovered state.
    f.impl()->scene()->sendEvent(anchor, &enter);
    anchor->setHoverHighlight(false);
    EXPECT_FALSE(anchor->isHovered());
}

TEST(HandleItemTest, HandlesAndAnchorsPaintNothingWhileAHandleIsDraggedButStayInPlace)
{
    TrackerFixture f;
    auto* line = f.attach<CLineObj>(f.note(1));
    f.show();
    TrackerItem* tracker = f.track(line);
    ASSERT_NE(tracker, nullptr);
    TrackerHandleItem* second = tracker->handleItems().at(1);
    TrackerAnchorItem* anchor = tracker->anchorItem(0);
    EXPECT_GT(paintedPixels(second, 64), 0);
    EXPECT_GT(paintedPixels(anchor, 64), 0);
    const QPointF secondAt = second->pos(), anchorAt = anchor->pos();
    tracker->startHandleDrag(0, tracker->handlePos(1));
    EXPECT_EQ(paintedPixels(second, 64), 0);
    EXPECT_EQ(paintedPixels(tracker->handleItems().at(0), 64), 0);
    EXPECT_EQ(paintedPixels(anchor, 64), 0);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->pos(), secondAt);
    EXPECT_EQ(anchor->pos(), anchorAt);
    tracker->endHandleDrag();
    EXPECT_GT(paintedPixels(second, 64), 0);
    // The second handle is an outlined square: it paints less than the filled first one.
    EXPECT_LT(paintedPixels(second, 64), paintedPixels(tracker->handleItems().at(0), 64));
}
