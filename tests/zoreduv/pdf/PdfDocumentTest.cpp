// PDF documents in the score view, over a test plug-in: paper names, the
// pages arranged by their sizes, rendering of exposed pixels only,
// annotation clicks, jump targets where the links are and which way they
// point, and closing a document that a view shows.
#include "../view/ViewTestSupport.h"
#include "PdfTestPlugin.h"

#include "base/ZoreduvTools.h"
#include "items/GotoItem.h"
#include "pdf/PDFdocument.h"
#include "pdf/PdfPageItem.h"
#include "pdf/ZoreduvPdfDoc.h"
#include "view/PageAnimManager.h"
#include "view/PageItem.h"
#include "view/PixAreaCache.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include "Wait.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QSvgGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace pdfdocumenttest {

// Three A4 pages (the second one landscape), an annotation on page 1 and
// links on page 2 pointing to pages 1 and 3.
struct PdfFixture : ViewTestFixture
{
    PdfFixture()
    {
        plugin.sizes = {QSizeF(21000, 29700), QSizeF(29700, 21000), QSizeF(21000, 29700)};
        plugin.annotations = {{1, QRectF(0.1, 0.8, 0.2, 0.1), QStringLiteral("Text"), QStringLiteral("Notiz")},
                              {1, QRectF(0.15, 0.85, 0.2, 0.1), QStringLiteral("Link"), QStringLiteral("zweite")}};
        plugin.linkList = {{2, QPointF(0.5, 1.0), QStringLiteral("doc.pdf#1:10")},
                           {2, QPointF(0.25, 0.5), QStringLiteral("#3:0")}};
        document.reset(new PDFdocument(7, &plugin));
        view->resize(600, 500);
        view->setPageMode(1);
        view->setDoc(document->doc());
    }
    ~PdfFixture()
    {
        view->setDoc(nullptr);
        view.reset();
    }
    PdfPageItem* pdfItem(int page)
    {
        impl()->forcePageDraw(page);
        PageItem* item = impl()->pageItem(page);
        return item ? item->pdfPageItem() : nullptr;
    }

    PdfTestPlugin plugin;
    std::unique_ptr<PDFdocument> document;
};

QList<GotoItem*> jumpTargets(QGraphicsItem* item)
{
    QList<GotoItem*> found;
    for (QGraphicsItem* child : item->childItems()) {
        if (auto* jump = dynamic_cast<GotoItem*>(child))
            found.append(jump);
    }
    return found;
}

TEST(PdfDocumentTest, PaperNamesOfTheFirstPage)
{
    const struct {
        QSizeF size;
        QString name;
    } cases[] = {
        {QSizeF(21000, 29700), QStringLiteral("A4")},
        {QSizeF(21000.4, 29700), QStringLiteral("A4")},   // cut to whole units
        {QSizeF(29700, 21000), QString()},                // landscape: no name
        {QSizeF(14800, 21000), QStringLiteral("A5")},
        {QSizeF(21600, 27900), QPageSize::name(QPageSize::Letter)},
        {QSizeF(12345, 20000), QString()},
    };
    for (const auto& c : cases) {
        PdfTestPlugin plugin;
        plugin.sizes = {c.size};
        PDFdocument document(1, &plugin);
        EXPECT_EQ(document.paperName(), c.name) << c.size.width() << " x " << c.size.height();
        EXPECT_EQ(document.paperSize(), QSize(int(c.size.width()), int(c.size.height())));
        EXPECT_EQ(document.doc()->getPdf(), &document);
        EXPECT_EQ(document.doc()->numPages(), 1);
    }
}

TEST(PdfDocumentTest, TheViewArrangesThePagesBySize)
{
    PdfFixture f;
    ZoreduvViewImpl* impl = f.impl();
    EXPECT_EQ(impl->pdfDocument(), f.document.get());
    EXPECT_EQ(f.document->views(), QVector<ZoreduvView*>{f.view.get()});
    ASSERT_EQ(impl->pageCount(), 3);
    EXPECT_EQ(f.view->doc(), nullptr);   // no score document
    for (int page = 0; page < 3; ++page) {
        PageItem* item = impl->pageItem(page);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->pageRect().size(), f.plugin.sizes.at(page)) << page;
    }
    // One column: the pages follow each other downwards, a gap apart.
    const int gap = f.view->pageGap();
    EXPECT_EQ(impl->pageOrigin(1).y() - impl->pageOrigin(0).y(), 29700 + gap);
    EXPECT_EQ(impl->pageOrigin(2).y() - impl->pageOrigin(1).y(), 21000 + gap);
    // PDF pages render in large tiles.
    f.view->setPixTileSmall(true);
    EXPECT_EQ(impl->pixCache()->tileSize(), QSize(1000, 1000));
    f.view->setPixTileSmall(false);
    EXPECT_EQ(impl->pixCache()->tileSize(), QSize(2000, 2000));

    // A context click on the empty area of a PDF reports nothing.
    QSignalSpy clicked(f.view.get(), &ZoreduvView::si_contextClicked);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    menu.ignore();
    impl->contextMenuEventAfterItems(&menu);
    EXPECT_EQ(clicked.count(), 0);

    // Another document: the view leaves the PDF's list.
    f.view->setDoc(nullptr);
    EXPECT_TRUE(f.document->views().isEmpty());
    EXPECT_EQ(impl->pdfDocument(), nullptr);
    EXPECT_EQ(impl->pageCount(), 0);
}

// The continuous mode stacks the pages without gaps, 600 units in, and the
// page items keep the whole picture; the current page follows what the
// viewport shows in every mode.
TEST(PdfDocumentTest, ContinuousModeAndTheCurrentPage)
{
    PdfFixture f;
    ZoreduvViewImpl* impl = f.impl();
    EXPECT_EQ(f.view->currentPage(), 0);
    QSignalSpy pages(f.view.get(), &ZoreduvView::si_currentPageChanged);
    f.view->centerOn(impl->pageItem(2)->sceneBoundingRect().center());
    impl->adaptCurrPage();
    EXPECT_EQ(f.view->currentPage(), 2);
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(pages.at(0).at(0).toInt(), 2);

    f.view->setPageMode(0);
    EXPECT_EQ(impl->pageOrigin(0), QPoint(600, 0));
    EXPECT_EQ(impl->pageOrigin(1), QPoint(600, 29700));
    EXPECT_EQ(impl->pageOrigin(2), QPoint(600, 29700 + 21000));
    const QSizeF scene = impl->scene()->sceneRect().size();
    EXPECT_EQ(scene, QSizeF(600 + 29700, 29700 + 21000 + 29700));
    for (int page = 0; page < 3; ++page) {
        PdfPageItem* item = f.pdfItem(page);
        ASSERT_NE(item, nullptr) << page;
        const QSizeF size = f.plugin.sizes.at(page);
        EXPECT_EQ(impl->pageItem(page)->pageRect(), QRectF(-600, 0, scene.width(), size.height())) << page;
        EXPECT_EQ(impl->pageItem(page)->printRect(), QRectF(QPointF(0, 0), size)) << page;
        // The page item clips its children to its rectangle: the picture lies inside it.
        EXPECT_TRUE(impl->pageItem(page)->sceneBoundingRect().contains(item->sceneBoundingRect())) << page;
    }
    f.view->centerOn(impl->pageItem(0)->sceneBoundingRect().center());
    impl->adaptCurrPage();
    EXPECT_EQ(f.view->currentPage(), 0);

    // The single page modes name the page or the group shown.
    const struct {
        int mode;
        int single;
        int current;
    } cases[] = {{3, 1, 1}, {3, 2, 2}, {4, 2, 2}, {4, 1, 0}};
    f.view->setPageMultiNumCols(2);
    for (const auto& c : cases) {
        f.view->setPageMode(c.mode);
        f.view->setPageSingleNumber(c.single);
        impl->adaptCurrPage();
        EXPECT_EQ(f.view->currentPage(), c.current) << c.mode << " " << c.single;
    }

    // Unbound, there is no current page.
    f.view->setDoc(nullptr);
    EXPECT_EQ(f.view->currentPage(), -1);
    // A PDF document shown again is bound afresh, on its first page.
    f.view->setPageMode(3);
    f.view->setDoc(f.document->doc());
    f.view->setPageSingleNumber(2);
    f.view->setDoc(f.document->doc());
    EXPECT_EQ(f.view->pageSingleNumber(), 0);
    EXPECT_EQ(f.view->currentPage(), 0);
    EXPECT_EQ(f.document->views(), QVector<ZoreduvView*>{f.view.get()});
}

// A PDF shown page by page turns its pages with the wheel as a score does.
TEST(PdfDocumentTest, TheWheelTurnsThePagesOfAPdfShownPageByPage)
{
    PdfFixture f;
    f.view->setPageMode(3);
    f.view->setZoom(0.1);
    f.view->enableMousePageSingleAnim(true);
    f.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
    const QScrollBar* v = f.view->verticalScrollBar();
    ASSERT_EQ(v->maximum(), v->minimum());
    // One notch towards the user: the next page, rolled in; on the last page nothing more.
    const struct {
        int start;
        int expected;
    } cases[] = {{0, 1}, {2, 2}};
    for (const auto& c : cases) {
        f.view->setPageSingleNumber(c.start);
        QWheelEvent wheel(QPointF(50, 50), QPointF(f.view->viewport()->mapToGlobal(QPoint(50, 50))), QPoint(0, 0),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.view->viewport(), &wheel);
        EXPECT_EQ(f.view->pageSingleNumber(), c.expected);
        ONDIVO_ASSERT_WAIT_TRUE(!f.impl()->pageAnimManager()->isAnimating(), 20000);
        EXPECT_EQ(f.view->currentPage(), c.expected);
    }
}

// SVG and raster images are refused for a shown PDF, the page and the
// export rectangle alike, and the files are not written.
TEST(PdfDocumentTest, SvgAndImagesOfAPdfAreRefused)
{
    PdfFixture f;
    QTemporaryDir dir;
    const struct {
        const char* name;
        bool svg;
        int page;
    } cases[] = {
        {"svg of a page", true, 0},
        {"svg of the export rectangle", true, ZoreduvView::EXPORT_RECT},
        {"image of a page", false, 1},
        {"image of the export rectangle", false, ZoreduvView::EXPORT_RECT},
    };
    for (const auto& c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.name) + (c.svg ? ".svg" : ".png"));
        bool saved = true;
        if (c.svg) {
            QSvgGenerator generator;
            generator.setFileName(file);
            saved = f.view->saveSVG(&generator, c.page);
        } else {
            saved = f.view->saveImage(file, c.page, 100, -1);
        }
        EXPECT_FALSE(saved) << c.name;
        EXPECT_EQ(f.view->lastError(), QStringLiteral("Für PDF nicht unterstützt")) << c.name;
        EXPECT_FALSE(QFile::exists(file)) << c.name;
    }
}

TEST(PdfDocumentTest, PaintingRendersTheExposedPixelsOnly)
{
    PdfFixture f;
    PdfPageItem* item = f.pdfItem(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->boundingRect(), QRectF(0, 0, 21000, 29700));
    QImage image(400, 400, QImage::Format_ARGB32);
    const double scale = 0.02;   // scene units to pixels

    const struct {
        QRectF exposed;
        bool rendered;
        QRect pixels;
    } cases[] = {
        {QRectF(1000, 2000, 5000, 2500), true, QRect(20, 40, 100, 50)},
        {QRectF(-1000, -1000, 3000, 2000), true, QRect(0, 0, 40, 20)},   // cut to the page
        {QRectF(1000, 2000, 20, 5000), false, QRect()},                   // under one pixel wide
        {QRectF(30000, 2000, 100, 100), false, QRect()},                  // beside the page
        {QRectF(), false, QRect()},
    };
    for (const auto& c : cases) {
        f.plugin.renders.clear();
        QPainter painter(&image);
        painter.scale(scale, scale);
        QStyleOptionGraphicsItem option;
        option.exposedRect = c.exposed;
        item->paint(&painter, &option, nullptr);
        painter.end();
        ASSERT_EQ(f.plugin.renders.size(), c.rendered ? 1 : 0) << c.exposed.x();
        if (!c.rendered)
            continue;
        const PdfTestPlugin::Render& r = f.plugin.renders.first();
        EXPECT_EQ(r.page, 1);
        EXPECT_NEAR(r.hDpi, scale * 2540.0, 1e-9);
        EXPECT_NEAR(r.vDpi, scale * 2540.0, 1e-9);
        EXPECT_EQ(r.rect, c.pixels);
    }
}

TEST(PdfDocumentTest, AnnotationsAnswerClicksAndContextRequests)
{
    PdfFixture f;
    PdfPageItem* item = f.pdfItem(0);
    ASSERT_NE(item, nullptr);
    QSignalSpy clicked(f.view.get(), &ZoreduvView::si_annotClicked);
    QSignalSpy context(f.view.get(), &ZoreduvView::si_annotContext);
    // (0.2, 0.88) from the bottom lies in both annotations; (0.8, 0.2) in none.
    const QPointF onBoth(0.2 * 21000, (1.0 - 0.88) * 29700);
    const QPointF onNone(0.8 * 21000, (1.0 - 0.2) * 29700);

    const struct {
        QPointF at;
        Qt::MouseButton button;
        bool accepted;
    } presses[] = {
        {onBoth, Qt::LeftButton, true},
        {onBoth, Qt::RightButton, false},
        {onNone, Qt::LeftButton, false},
    };
    for (const auto& c : presses) {
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setButton(c.button);
        press.setButtons(c.button);
        press.setPos(c.at);
        press.setScenePos(item->mapToScene(c.at));
        press.setAccepted(false);
        f.view->scene()->sendEvent(item, &press);
        EXPECT_EQ(press.isAccepted(), c.accepted) << c.at.x() << " " << c.button;
    }
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toString(), QStringLiteral("Text"));
    EXPECT_EQ(clicked.at(0).at(1).toString(), QStringLiteral("Notiz"));

    for (const QPointF& at : {onBoth, onNone}) {
        QGraphicsSceneContextMenuEvent menu(QEvent::GraphicsSceneContextMenu);
        menu.setPos(at);
        menu.setScenePos(item->mapToScene(at));
        menu.setAccepted(false);
        f.view->scene()->sendEvent(item, &menu);
        EXPECT_EQ(menu.isAccepted(), at == onBoth);
    }
    ASSERT_EQ(context.count(), 1);
    EXPECT_EQ(context.at(0).at(0).toStringList(), (QStringList{QStringLiteral("Text"), QStringLiteral("Link")}));
    EXPECT_EQ(context.at(0).at(1).toStringList(), (QStringList{QStringLiteral("Notiz"), QStringLiteral("zweite")}));
}

TEST(PdfDocumentTest, JumpTargetsSitWhereTheLinksAreAndFollowTheOption)
{
    PdfFixture f;
    PdfPageItem* item = f.pdfItem(1);
    ASSERT_NE(item, nullptr);
    const QList<GotoItem*> targets = jumpTargets(item);
    ASSERT_EQ(targets.size(), 2);
    // (0.5, 1.0): the top centre of the landscape page.
    EXPECT_EQ(targets.at(0)->pos(), QPointF(29700 * 0.5, 0.0));
    EXPECT_EQ(targets.at(1)->pos(), QPointF(29700 * 0.25, 21000 * 0.5));
    EXPECT_TRUE(targets.at(0)->isBackward());
    EXPECT_FALSE(targets.at(1)->isBackward());
    EXPECT_EQ(targets.at(0)->target(), QStringLiteral("doc.pdf#1:10"));
    for (GotoItem* jump : targets)
        EXPECT_FALSE(jump->isVisible());
    f.view->setGotoItemsVisible(true);
    for (GotoItem* jump : targets)
        EXPECT_TRUE(jump->isVisible());
    f.view->setGotoItemsVisible(false);
    for (GotoItem* jump : targets)
        EXPECT_FALSE(jump->isVisible());
    // Pages without links get none.
    EXPECT_TRUE(jumpTargets(f.pdfItem(0)).isEmpty());
}

TEST(PdfDocumentTest, JumpTargetDirections)
{
    PdfFixture f;
    QGraphicsRectItem parent(0, 0, 21000, 29700);
    const double y40 = 0.4 * 29700;   // the link at 40 % of the page height
    const struct {
        QString target;
        bool backward;
    } cases[] = {
        {QStringLiteral("file.pdf#3"), true},     // earlier page (the link is on page 5)
        {QStringLiteral("file.pdf#7"), false},    // later page
        {QStringLiteral("#5:20"), true},          // same page, higher up
        {QStringLiteral("#5:60"), false},         // same page, lower down
        {QStringLiteral("#5"), false},            // same page without position
        {QStringLiteral("#5:x"), false},
        {QStringLiteral("2"), true},              // no "#": the whole text
        {QString(), false},
        {QStringLiteral("#seite:3"), false},      // no integer
        {QStringLiteral("a#b#2"), false},         // after the first "#": "b#2"
    };
    for (const auto& c : cases) {
        GotoItem item(f.impl(), 4, QPointF(100, y40), c.target, &parent);
        EXPECT_EQ(item.isBackward(), c.backward) << c.target.toStdString();
    }
}

TEST(PdfDocumentTest, JumpTargetTextsAndClicks)
{
    PdfFixture f;
    QGraphicsRectItem* parent = f.view->scene()->addRect(0, 0, 21000, 29700);
    QSignalSpy clicked(f.view.get(), &ZoreduvView::si_annotClicked);
    QSignalSpy context(f.view.get(), &ZoreduvView::si_annotContext);

    f.view->setInteractionFlags(255);
    auto* withTip = new GotoItem(f.impl(), 0, QPointF(100, 100), QStringLiteral("#2:0"), parent);
    f.view->setInteractionFlags(255 & ~0x2);
    auto* noTip = new GotoItem(f.impl(), 0, QPointF(100, 100), QStringLiteral("#2:0"), parent);
    EXPECT_FALSE(withTip->toolTip().isEmpty());
    EXPECT_TRUE(noTip->toolTip().isEmpty());
    EXPECT_EQ(withTip->statusInfo(), QStringLiteral("Gehe zu"));
    EXPECT_EQ(noTip->statusInfo(), QStringLiteral("Gehe zu"));
    EXPECT_DOUBLE_EQ(withTip->opacity(), 0.2);

    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::LeftButton);
    press.setButtons(Qt::LeftButton);
    f.view->scene()->sendEvent(withTip, &press);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toString(), QStringLiteral("Text"));
    EXPECT_EQ(clicked.at(0).at(1).toString(), QStringLiteral("#2:0"));

    QGraphicsSceneContextMenuEvent menu(QEvent::GraphicsSceneContextMenu);
    menu.setAccepted(false);
    f.view->scene()->sendEvent(withTip, &menu);
    EXPECT_TRUE(menu.isAccepted());
    ASSERT_EQ(context.count(), 1);
    EXPECT_EQ(context.at(0).at(1).toStringList(), QStringList{QStringLiteral("#2:0")});

    // Made click-through, it lets the right click pass.
    f.impl()->hideItem(withTip);
    QGraphicsSceneContextMenuEvent through(QEvent::GraphicsSceneContextMenu);
    through.setAccepted(false);
    f.view->scene()->sendEvent(withTip, &through);
    EXPECT_FALSE(through.isAccepted());
    EXPECT_EQ(context.count(), 1);
    f.impl()->restoreHiddenItems();

    // With long clicks the view's own mouse handling reports them instead.
    f.view->enableLongMouseClick(true);
    QGraphicsSceneMouseEvent again(QEvent::GraphicsSceneMousePress);
    again.setButton(Qt::LeftButton);
    f.view->scene()->sendEvent(withTip, &again);
    EXPECT_EQ(clicked.count(), 1);
}

// With long clicks the view reports quick presses on jump targets and
// annotations itself: a click, or the context request when held longer.
double pdfDocumentTestNow = 1000.0;
double pdfDocumentTestClock()
{
    return pdfDocumentTestNow;
}

// The library clock replaced for the life of the guard (it outlives the view).
struct PdfTestClockGuard
{
    PdfTestClockGuard() { setLibraryClockSource(&pdfDocumentTestClock); }
    ~PdfTestClockGuard() { setLibraryClockSource(nullptr); }
};

TEST(PdfDocumentTest, LongClickModeReportsShortAndLongPressesOnJumpTargets)
{
    pdfDocumentTestNow = 1000.0;
    PdfTestClockGuard clock;
    PdfFixture f;
    f.view->setGotoItemsVisible(true);
    f.view->enableLongMouseClick(true);
    f.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
    PdfPageItem* item = f.pdfItem(1);
    ASSERT_NE(item, nullptr);
    GotoItem* jump = jumpTargets(item).value(1);
    ASSERT_NE(jump, nullptr);
    f.view->centerOn(jump);
    QCoreApplication::processEvents();
    const QPoint at = f.view->mapFromScene(jump->sceneBoundingRect().center());
    ASSERT_EQ(f.view->itemAt(at), jump);
    QSignalSpy clicked(f.view.get(), &ZoreduvView::si_annotClicked);
    QSignalSpy context(f.view.get(), &ZoreduvView::si_annotContext);

    // Pressed just now (as the page-turn manager saw it): a short click.
    f.impl()->setLastPressTime(elapsedSecs());
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toString(), QStringLiteral("Text"));
    EXPECT_EQ(clicked.at(0).at(1).toString(), jump->target());
    EXPECT_EQ(context.count(), 0);

    // A press that reaches the view long after the button went down: the context request.
    f.impl()->setLastPressTime(elapsedSecs());
    pdfDocumentTestNow += 10.0;
    QMouseEvent late(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(f.impl()->mousePressEvent1(&late));
    ASSERT_EQ(context.count(), 1);
    EXPECT_EQ(context.at(0).at(1).toStringList(), QStringList{jump->target()});
    EXPECT_EQ(clicked.count(), 1);
}

// With long clicks a press of the gesture button on a PDF page asks the
// document for an annotation there: a quick press reports the first one, a
// late one all of them; elsewhere on the page a quick press is a short click
// and a late one an ordinary press.
TEST(PdfDocumentTest, LongClickModeReportsPressesOnAnnotations)
{
    pdfDocumentTestNow = 1000.0;
    PdfTestClockGuard clock;
    PdfFixture f;
    f.view->enableLongMouseClick(true);
    f.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
    PdfPageItem* item = f.pdfItem(0);
    ASSERT_NE(item, nullptr);
    // (0.2, 0.88) from the bottom lies in both annotations; (0.8, 0.2) in none.
    const QPointF onBoth = item->mapToScene(QPointF(0.2 * 21000, (1.0 - 0.88) * 29700));
    const QPointF onNone = item->mapToScene(QPointF(0.8 * 21000, (1.0 - 0.2) * 29700));
    const struct {
        const char* name;
        QPointF at;
        Qt::MouseButton button;
        double late;   // seconds between the press and its arrival at the view
        bool swallowed;
        int clicked;
        int context;
        int shortClicks;
    } cases[] = {
        {"quick on the annotations", onBoth, Qt::LeftButton, 0.0, true, 1, 0, 0},
        {"late on the annotations", onBoth, Qt::LeftButton, 10.0, true, 0, 1, 0},
        {"quick elsewhere", onNone, Qt::LeftButton, 0.0, true, 0, 0, 1},
        {"late elsewhere", onNone, Qt::LeftButton, 10.0, false, 0, 0, 0},
        {"another button", onBoth, Qt::RightButton, 0.0, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        f.view->centerOn(c.at);
        QCoreApplication::processEvents();
        const QPoint at = f.view->mapFromScene(c.at);
        ASSERT_EQ(f.view->itemAt(at), item) << c.name;
        QSignalSpy clicked(f.view.get(), &ZoreduvView::si_annotClicked);
        QSignalSpy context(f.view.get(), &ZoreduvView::si_annotContext);
        QSignalSpy shortClicks(f.view.get(), &ZoreduvView::si_shortMouseClick);
        f.impl()->setLastPressTime(elapsedSecs());
        pdfDocumentTestNow += c.late;
        QMouseEvent press(QEvent::MouseButtonPress, at, c.button, c.button, Qt::NoModifier);
        EXPECT_EQ(f.impl()->mousePressEvent1(&press), c.swallowed) << c.name;
        QMouseEvent release(QEvent::MouseButtonRelease, at, c.button, Qt::NoButton, Qt::NoModifier);
        f.impl()->mouseReleaseEvent(&release);
        EXPECT_EQ(clicked.count(), c.clicked) << c.name;
        EXPECT_EQ(context.count(), c.context) << c.name;
        EXPECT_EQ(shortClicks.count(), c.shortClicks) << c.name;
        if (c.clicked) {
            EXPECT_EQ(clicked.at(0).at(0).toString(), QStringLiteral("Text"));
            EXPECT_EQ(clicked.at(0).at(1).toString(), QStringLiteral("Notiz"));
        }
        if (c.context)
            EXPECT_EQ(context.at(0).at(1).toStringList(), (QStringList{QStringLiteral("Notiz"), QStringLiteral("zweite")}));
        pdfDocumentTestNow += 1.0;
    }
}

TEST(PdfDocumentTest, ClosingUnbindsTheViewsAndClosesTheFile)
{
    PdfFixture f;
    QSignalSpy pages(f.view.get(), &ZoreduvView::si_currentPageChanged);
    f.document.reset();
    EXPECT_EQ(f.impl()->pdfDocument(), nullptr);
    EXPECT_EQ(f.impl()->pageCount(), 0);
    EXPECT_EQ(f.impl()->pageItem(0), nullptr);
    EXPECT_EQ(f.plugin.closed, QVector<quint64>{7});
}

} // namespace pdfdocumenttest
