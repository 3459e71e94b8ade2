// The arrangement of the pages in the scene: origins, scene size, columns,
// the page modes, the page extension and the single page number.
#include "ViewTestSupport.h"

#include "model/System.h"
#include "scoredoc/Score.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsScene>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

// Pins the basic geometry in scene units of a hundredth of a millimetre: an A4 page of 21000 by
// 29700 with a gap of 200 around it.
TEST(PageArrangementTest, OneA4PageInMode1)
{
    ViewTestFixture f;
    auto score = viewTestScore(1);
    f.view->setPageMode(1);
    f.view->setDoc(score->zoreduvDoc);
    ASSERT_EQ(f.view->pageGap(), 200);
    // The origin is the corner of the area inside the margins, not of the paper: gap 200 plus left
    // margin 2000, and gap 200 plus top margin 1500.
    EXPECT_EQ(f.view->pageOrigin(0), QPoint(2000 + 200, 200 + 1500));
    // One page with a gap on both sides: 21000 + 400 and 29700 + 400.
    EXPECT_EQ(f.impl()->sceneSize(), QSize(21400, 30100));
    EXPECT_EQ(f.view->scene()->sceneRect(), QRectF(0, 0, 21400, 30100));
    // The page item covers the paper; its print rectangle the area inside the margins.
    PageItem* item = f.impl()->pageItem(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->sceneRect(), QRectF(200, 200, 21000, 29700));
    EXPECT_EQ(item->printRect(), QRectF(0, 0, 21000 - 2000 - 2500, 29700 - 1500 - 1000));
}

TEST(PageArrangementTest, Mode2FitsColumnsIntoTheViewport)
{
    ViewTestFixture f;
    auto score = viewTestScore(3);
    // One pixel per hundred scene units: a viewport of 500 pixels is 50000 units wide.
    f.view->setPixPerMm(1.0);
    f.view->resize(500, 400);
    f.view->show();
    // The column count comes from the viewport's width, so the window has to be shown at its real
    // size before the document is set.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
    f.view->setPageMode(2);
    f.view->setDoc(score->zoreduvDoc);
    ASSERT_EQ(f.view->viewport()->width(), 500);
    // A column takes the page plus one gap, 21200 units. 50000 - 202 = 49798 holds two of them and
    // the integer division drops the rest.
    EXPECT_EQ(f.impl()->columns(), (50000 - 2 - 200) / 21200);
    EXPECT_EQ(f.impl()->columns(), 2);
    EXPECT_EQ(f.view->pageOrigin(1).y(), f.view->pageOrigin(0).y());
    EXPECT_GT(f.view->pageOrigin(2).y(), f.view->pageOrigin(0).y());
    // A narrower viewport leaves one column.
    f.view->resize(300, 400);
    // 300 pixels are 30000 units; less 202 that is 29798, room for one column of 21200.
    EXPECT_EQ(f.impl()->columns(), 1);
}

TEST(PageArrangementTest, Mode0StacksPageBandsWithoutGaps)
{
    ViewTestFixture f;
    auto score = viewTestScore(3);
    f.view->setPageMode(0);
    f.view->setDoc(score->zoreduvDoc);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.view->pageOrigin(i).x(), 600);
        // Each band starts where the used height of the page before it ends, with nothing added
        // between them.
        if (i > 0)
            EXPECT_EQ(f.view->pageOrigin(i).y(), f.view->pageOrigin(i - 1).y() + score->pageUsedHeight.at(i - 1));
    }
    EXPECT_EQ(f.view->pageOrigin(0).y(), 0);
    // Page mode 0 always shows the print frame and never the anchor handle.
    f.view->setPrintFrameVisible(false);
    EXPECT_EQ(f.impl()->pageItem(1)->decorFlags(), PageItem::DECOR_PRINTFRAME);
    EXPECT_TRUE(f.impl()->pageItem(1)->anchorRect().isEmpty());
}

TEST(PageArrangementTest, SwitchingBetweenModes134KeepsOriginsAndScrollOffset)
{
    ViewTestFixture f;
    auto score = viewTestScore(4);
    f.view->setPixPerMm(2.0);
    f.view->resize(300, 300);
    f.view->setPageMode(1);
    f.view->setPageMultiNumCols(2);
    f.view->setDoc(score->zoreduvDoc);
    QVector<QPoint> origins;
    for (int i = 0; i < 4; ++i)
        origins.append(f.view->pageOrigin(i));
    const QPoint scroll(f.view->horizontalScrollBar()->value(), f.view->verticalScrollBar()->value());
    // The round ends in mode 1, the mode the scroll offset was taken in, so the comparison after
    // the loop is between equal modes.
    for (int mode : {3, 4, 1}) {
        SCOPED_TRACE(mode);
        f.view->setPageMode(mode);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(f.view->pageOrigin(i), origins.at(i));
    }
    EXPECT_EQ(QPoint(f.view->horizontalScrollBar()->value(), f.view->verticalScrollBar()->value()), scroll);
    // Mode 3 shows only the single page, its scene rectangle the page grown by the gap.
    f.view->setPageMode(3);
    f.view->setPageSingleNumber(2);
    EXPECT_FALSE(f.impl()->pageItem(0)->isVisible());
    EXPECT_TRUE(f.impl()->pageItem(2)->isVisible());
    // The paper rectangle, moved to the page's origin and grown by the gap on each side; only its
    // size is compared.
    const QRectF page2 = QRectF(score->PageRect(2, true)).translated(origins.at(2)).adjusted(-200, -200, 200, 200);
    EXPECT_EQ(f.view->scene()->sceneRect().size(), page2.size());
    // Mode 4 shows the group of two pages that holds the single page.
    f.view->setPageMode(4);
    EXPECT_TRUE(f.impl()->pageItem(2)->isVisible());
    EXPECT_TRUE(f.impl()->pageItem(3)->isVisible());
    EXPECT_FALSE(f.impl()->pageItem(1)->isVisible());
    // With two columns a group is the page index divided by two: pages 2 and 3 form group 1, so
    // either of them may lie under the corner pixel.
    EXPECT_EQ(f.view->pageAtPix(QPoint(0, 0)) / 2, 1);
}

TEST(PageArrangementTest, PageExtensionWidensMode1)
{
    ViewTestFixture f;
    auto score = viewTestScore(1);
    System* system = score->System(0);
    // Wider than the whole page of 21000 units, so the system runs over the paper's right edge.
    system->finalWidth = 30000;
    f.view->setPageMode(1);
    f.view->setDoc(score->zoreduvDoc);
    // While the extension is off, the wide system leaves the scene at 21000 + 400.
    ASSERT_EQ(f.impl()->sceneSize().width(), 21400);
    f.view->enablePageExtend(true);
    const int right = f.view->pageOrigin(0).x() + system->x + system->finalWidth + system->rightMargin;
    EXPECT_EQ(f.impl()->sceneSize().width(), right + 200 + 1280);
    // The extension is 200 more than the growth of the scene: the scene ends at right + 1480,
    // while the extension is right + 1680 - 21400.
    EXPECT_EQ(f.impl()->pageExtension(), right + 1280 + 200 + 200 - 21400);
    EXPECT_EQ(f.impl()->pageItem(0)->extraWidth(), f.impl()->pageExtension());
    f.view->enablePageExtend(false);
    EXPECT_EQ(f.impl()->sceneSize().width(), 21400);
}

TEST(PageArrangementTest, SinglePageNumberIsClamped)
{
    ViewTestFixture f;
    auto score = viewTestScore(3);
    f.view->setDoc(score->zoreduvDoc);
    const struct
    {
        // Three pages have the indexes 0 to 2, so 99 ends at 2 and -5 at 0, while 1 and 2 pass
        // unchanged.
        int wanted;
        int got;
    } cases[] = {{1, 1}, {99, 2}, {-5, 0}, {2, 2}};
    for (const auto& c : cases) {
        f.view->setPageSingleNumber(c.wanted);
        EXPECT_EQ(f.view->pageSingleNumber(), c.got) << c.wanted;
    }
}

TEST(PageArrangementTest, AScoreWithoutPagesAnswersNeutralValues)
{
    ViewTestFixture f;
    auto score = viewTestScore(1);
    // Set before the view gets the document, so the view never lays out a page of this score.
    score->pageCount = 0;
    f.view->setPageMode(1);
    f.view->setDoc(score->zoreduvDoc);
    EXPECT_EQ(f.impl()->sceneSize(), QSize(1, 1));
    EXPECT_EQ(f.impl()->columns(), 1);
    EXPECT_EQ(f.view->scene()->sceneRect(), QRectF(0, 0, 1, 1));
    EXPECT_EQ(f.view->pageOrigin(0), QPoint(0, 0));
    EXPECT_EQ(f.view->pageRect(0), QRect());
    EXPECT_EQ(f.impl()->pageItem(0), nullptr);
    EXPECT_EQ(f.view->pageAtPix(QPoint(3, 3)), 0);
    EXPECT_EQ(f.view->currentPage(), -1);
    // Mode switches and an invalidation must also cope with zero pages and leave the scene at its
    // 1 by 1 size.
    f.view->setPageMode(2);
    f.view->setPageMode(0);
    f.view->invalidatePages();
    EXPECT_EQ(f.impl()->sceneSize(), QSize(1, 1));
}
