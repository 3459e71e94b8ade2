// Printing and export of the score view: PDF pages and their size, the
// printer's page selection, raster images and their resolution, TIFF
// compression, the export rectangle, the refusals and the view state that
// every output restores.
#include "ViewTestSupport.h"

#include "../../kernel/export/MidiTestLockedFolder.h"

#include "RequiredTools.h"
#include "interact/KeyboardManager.h"
#include "items/CursorItem.h"
#include "scoredoc/Score.h"
#include "view/ExportRectangle.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSvgGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>


namespace viewoutputtest {

// Gives the tool's standard output, or an empty string when it does not start, runs longer than 20
// seconds or ends with a non-zero code. Callers see such a failure only as text in which their
// pattern does not match.
QString runTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the count from the "Pages:" line of pdfinfo. The result is -1 when the tool fails or that
// line is absent, which makes the page loop of pdfMarkers run zero times and return an empty list.
int pdfPages(const QString& path)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(runTool(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The page markers ("SEITE<n>") that the test's page background painted, page by page of the file.
QList<int> pdfMarkers(const QString& path)
{
    QList<int> markers;
    const int n = pdfPages(path);
    // The tool counts pages from 1. Equal -f and -l values restrict the text to a single page, and
    // the final "-" sends it to standard output, where runTool picks it up.
    for (int i = 1; i <= n; ++i) {
        const QString text = runTool(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-f"), QString::number(i), QStringLiteral("-l"),
                                      QString::number(i), path, QStringLiteral("-")});
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("SEITE(\\d+)")).match(text);
        // A page without a marker adds 0, so the list keeps one entry per page. The 0 is
        // unambiguous because the fixture's markers start at 1.
        markers << (m.hasMatch() ? m.captured(1).toInt() : 0);
    }
    return markers;
}

// A view of a score with n A4 pages; every page paints "SEITE<number>" on its background.
struct OutputFixture : ViewTestFixture {
    // Loads the score without showing the view; tests that depend on a shown view call show()
    // themselves. With markers set to false no text is painted on the background, which the tests
    // that count dark pixels of the music need.
    explicit OutputFixture(int pages, bool markers = true)
    {
        score = viewTestScore(pages);
        view->resize(500, 400);
        view->setPageMode(1);
        view->setDoc(score->zoreduvDoc);
        view->setZoom(0.3);
        if (!markers)
            return;
        // The slot draws in scene units, 100 to the millimetre, so the text is 8 mm high and
        // starts 30 mm from the left, with its baseline 50 mm below the page's top. The signal's
        // page index counts from 0, hence the page + 1 in the marker.
        QObject::connect(view.get(), &ZoreduvView::si_paintPageUserBkgr,
                         [](QPainter* p, int page, QRectF, QRectF pageRect, QRectF) {
                             QFont font(QStringLiteral("DejaVu Sans"));
                             font.setPixelSize(800);
                             p->setFont(font);
                             p->setPen(Qt::black);
                             p->drawText(pageRect.topLeft() + QPointF(3000, 5000),
                                         QStringLiteral("SEITE%1").arg(page + 1));
                         });
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    std::unique_ptr<Score> score;
    // A folder for each fixture, removed together with the files in it when the fixture goes.
    QTemporaryDir dir;
};

// The compression tag (259) of the first image of a little-endian TIFF file; -1 when unreadable.
int tiffCompression(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray d = f.readAll();
    // Each byte passes through quint8 first: a plain char above 127 may be negative and would fill
    // the upper bits of the sum with ones.
    auto u16 = [&d](int o) { return int(quint8(d[o])) | (int(quint8(d[o + 1])) << 8); };
    auto u32 = [&d, &u16](int o) { return quint32(u16(o)) | (quint32(u16(o + 2)) << 16); };
    if (d.size() < 8 || d.left(2) != "II")
        return -1;
    // Bytes 4 to 7 of the header hold the offset of the first image directory, which opens with a
    // two-byte count of its entries.
    const int ifd = int(u32(4));
    if (ifd + 2 > d.size())
        return -1;
    const int n = u16(ifd);
    // Entries are 12 bytes long. The second condition ends the loop at the last entry that lies
    // wholly within the data, so a count larger than the file can hold does not lead to reading
    // past its end.
    for (int i = 0; i < n && ifd + 2 + 12 * (i + 1) <= d.size(); ++i) {
        // An entry consists of the tag (2 bytes), the type (2), the count (4) and the value (4).
        // The compression is a 16-bit value, which a little-endian file keeps in the first two
        // value bytes, at e + 8.
        const int e = ifd + 2 + 12 * i;
        if (u16(e) == 259)
            return u16(e + 8);
    }
    return 1;   // no tag: uncompressed
}

// What the outputs must leave as it was.
struct ViewState {
    // A new field also has to go into operator== and into viewState(); without the comparison a
    // change of it would pass unnoticed.
    bool colorMode, printFrame, pageFrame, gotoItems;
    int pageMode, scrollX, scrollY, interaction;
    TSelection sel;
    QColor ground;
    bool operator==(const ViewState& o) const
    {
        return colorMode == o.colorMode && printFrame == o.printFrame && pageFrame == o.pageFrame
               && gotoItems == o.gotoItems && pageMode == o.pageMode && scrollX == o.scrollX
               && scrollY == o.scrollY && interaction == o.interaction && sel == o.sel && ground == o.ground;
    }
};

// The values are matched to the fields by position alone. Neighbours of the same type, such as the
// four bools or the two scroll values, could be swapped here without a compile error.
ViewState viewState(ZoreduvView* v)
{
    return {v->colorMode(), v->isPrintFrameVisible(), v->isPageFrameVisible(), v->isGotoItemsVisible(),
            v->pageMode(), v->horizontalScrollBar()->value(), v->verticalScrollBar()->value(),
            v->interactionFlags(), v->selection(), v->groundColor()};
}

} // namespace viewoutputtest

using namespace viewoutputtest;

TEST(ViewOutput, SavePdfWritesEveryPageAtItsPaperSize)
{
    ONDIVO_REQUIRE_TOOLS("pdfinfo", "pdftotext");
    OutputFixture f(3);
    const QString file = f.path(QStringLiteral("score.pdf"));
    QSignalSpy drawing(f.view.get(), &ZoreduvView::si_pageDrawing);
    {
        // The writer lives in a block of its own, so it is destroyed and the file finished before
        // pdfinfo and pdftotext open it.
        QPdfWriter writer(file);
        ASSERT_TRUE(f.view->savePDF(&writer));
    }
    EXPECT_EQ(3, pdfPages(file));
    // Given a page range, pdfinfo prints a size line for each page, so three matches mean that all
    // three pages are A4 and not just the first.
    const QString info = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                            QStringLiteral("-l"), QStringLiteral("3"), file});
    // 210 x 297 mm are 595.276 x 841.89 points (the writer rounds them to whole points).
    EXPECT_EQ(3, info.count(QRegularExpression(QStringLiteral("size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))))
        << info.toStdString();
    EXPECT_EQ((QList<int>{1, 2, 3}), pdfMarkers(file));
    EXPECT_GE(drawing.count(), 1);
    for (int p = 0; p < 3; ++p)
        EXPECT_TRUE(f.impl()->isPageBuilt(p));
}

TEST(ViewOutput, PdfPagesShowTheirMusic)
{
    ONDIVO_REQUIRE_TOOLS("pdftoppm");
    OutputFixture f(3, false);
    // The item count before and after building page 0 shows that the score has music to draw.
    // Without this check, an empty PDF page could come from an empty score as well as from the
    // export.
    const int before = f.view->scene()->items().size();
    f.view->forcePageDraw(0);
    ASSERT_GT(f.view->scene()->items().size(), before) << "building a page adds its music";
    const QString file = f.path(QStringLiteral("music.pdf"));
    {
        QPdfWriter writer(file);
        ASSERT_TRUE(f.view->savePDF(&writer));
    }
    const QString prefix = f.path(QStringLiteral("page"));
    ASSERT_EQ(0, QProcess::execute(QStringLiteral("pdftoppm"),
                                   {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"), file, prefix}));
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        // pdftoppm appends the page number to the prefix. It pads the number to the width of the
        // highest one, so a score of ten or more pages would need a different name pattern here.
        const QImage img(QStringLiteral("%1-%2.png").arg(prefix).arg(page));
        ASSERT_FALSE(img.isNull());
        // The print area: 25 mm in from every edge at 50 dpi.
        const int m = 25 * 50 / 25;
        // The margin m comes to 50 pixels, a little more than the 49.2 that 25 mm take at 50 dpi.
        // Dark pixels are counted inside it only, and the fixture paints no markers, so text on
        // the background cannot supply them.
        int dark = 0;
        for (int y = m; y < img.height() - m; ++y)
            for (int x = m; x < img.width() - m; ++x)
                dark += qGray(img.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(dark, 20);
    }
}

TEST(ViewOutput, PrintSelectsOddEvenReversedAndCurrentPages)
{
    ONDIVO_REQUIRE_TOOLS("pdfinfo", "pdftotext");
    struct Case {
        const char* name;
        QPrinter::PrintRange range;
        // Page numbers from 1, handed to the printer only when the range is PageRange.
        int from, to;
        // When false, print() gets a null info, and mode and reverse of the case have no effect.
        bool withInfo;
        // As the cases show, 0 takes all pages of the range, 1 the odd ones and 2 the even ones.
        int mode;
        bool reverse;
        // The expected markers in the order of the file's pages. The comparison is of whole lists,
        // so a wrong order fails just as a wrong page does.
        QList<int> pages;
    };
    // The parity goes by the page's number in the score and the reversal comes on top: 1 to 5 with
    // mode 2 leaves 2 and 4, reversed 4 and 2. A range from 4 to 9 in a score of five pages ends
    // at page 5 without an error.
    const Case cases[] = {
        {"1-5 even", QPrinter::PageRange, 1, 5, true, 2, false, {2, 4}},
        {"1-5 even reversed", QPrinter::PageRange, 1, 5, true, 2, true, {4, 2}},
        {"1-4 odd", QPrinter::PageRange, 1, 4, true, 1, false, {1, 3}},
        {"2-3 all reversed", QPrinter::PageRange, 2, 3, true, 0, true, {3, 2}},
        {"everything without info", QPrinter::AllPages, 0, 0, false, 0, false, {1, 2, 3, 4, 5}},
        {"range past the last page", QPrinter::PageRange, 4, 9, false, 0, false, {4, 5}},
        {"current page", QPrinter::CurrentPage, 0, 0, false, 0, false, {3}},
    };
    OutputFixture f(5);
    // The view counts pages from 0, so 2 is the page whose marker reads 3, the one expected for
    // CurrentPage.
    f.view->setPageSingleNumber(2);
    f.view->setPageMode(3);   // shows the third page only: the current page
    ASSERT_EQ(2, f.view->currentPage());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = f.path(QStringLiteral("print.pdf"));
        // All cases write to the same name. Removing the file first keeps a case that writes
        // nothing from being judged by the pages of the one before.
        QFile::remove(file);
        {
            // The block ends the printer's life before pdfMarkers reads the file. The check of the
            // paper size has to stay inside, where the printer still exists.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            printer.setPrintRange(c.range);
            if (c.range == QPrinter::PageRange)
                printer.setFromTo(c.from, c.to);
            ZoreduvView::CustomPrintInfo info;
            info.mode = c.mode;
            info.reverse = c.reverse;
            ASSERT_TRUE(f.view->print(&printer, c.withInfo ? &info : nullptr));
            EXPECT_EQ(QPageSize::A4, printer.pageLayout().pageSize().id());
        }
        EXPECT_EQ(c.pages, pdfMarkers(file));
    }
}

TEST(ViewOutput, SaveImageSizeResolutionAndPaper)
{
    OutputFixture f(2);
    f.view->setPaperColor(QColor(255, 255, 240));
    const QString file = f.path(QStringLiteral("page.png"));
    // The page index counts from 0, so this exports the second page, at 300 dpi.
    ASSERT_TRUE(f.view->saveImage(file, 1, 300, -1)) << f.view->lastError().toStdString();
    const QImage img(file);
    ASSERT_FALSE(img.isNull());
    // 210 mm at 300 dpi are 2480.3 pixels and 297 mm are 3507.9, rounded to 2480 x 3508. The
    // resolution stored in the file is per metre: 300 / 0.0254 = 11811.
    EXPECT_EQ(QSize(2480, 3508), img.size());
    EXPECT_EQ(11811, img.dotsPerMeterX());
    EXPECT_EQ(11811, img.dotsPerMeterY());
    // A point close to the lower left corner, away from the marker and the music, where the paper
    // colour must appear unmixed.
    EXPECT_EQ(QColor(255, 255, 240).rgb(), img.pixel(5, 3500));
    // The page's own background painting reached the image: dark text pixels near the marker.
    int dark = 0;
    // The marker starts at 3000 x 5000 units, that is 30 x 50 mm or about pixel 354 x 591. Its
    // capitals stand above that baseline, inside the searched area.
    for (int y = 500; y < 800; ++y)
        for (int x = 300; x < 1200; ++x)
            dark += qGray(img.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 100);
}

TEST(ViewOutput, TifIsCompressedAndTiffIsWrittenPlain)
{
    OutputFixture f(1);
    const QString tif = f.path(QStringLiteral("page.tif"));
    const QString tiff = f.path(QStringLiteral("page.tiff"));
    ASSERT_TRUE(f.view->saveImage(tif, 0, 50, -1)) << f.view->lastError().toStdString();
    ASSERT_TRUE(f.view->saveImage(tiff, 0, 50, -1)) << f.view->lastError().toStdString();
    // The two exports differ in the suffix of the name alone, so a difference between the tags
    // comes from the suffix.
    const int compressionTif = tiffCompression(tif);
    const int compressionTiff = tiffCompression(tiff);
    ASSERT_GT(compressionTif, 0) << "no TIFF written (qt5-image-formats-plugins missing?)";
    // The image writer's compression 1 is LZW (TIFF tag value 5); the plain save stores the pixels as they are.
    EXPECT_EQ(5, compressionTif);
    EXPECT_EQ(1, compressionTiff);
    EXPECT_EQ(QImage(tif).size(), QImage(tiff).size());
}

TEST(ViewOutput, SaveSvgHasTheViewBoxOfThePage)
{
    OutputFixture f(2);
    const QString file = f.path(QStringLiteral("page.svg"));
    QSvgGenerator generator;
    generator.setFileName(file);
    ASSERT_TRUE(f.view->saveSVG(&generator, 1));
    // At 2540 dpi one unit is 0.01 mm, so 21000 x 29700 units give the 210 x 297 mm of the paper.
    EXPECT_EQ(QSize(21000, 29700), generator.size());
    EXPECT_EQ(2540, generator.resolution());
    // The view box is in scene coordinates: the page's rectangle moved to the place where the view
    // lays the page out, not one that starts at zero.
    const QRectF expected = QRectF(f.score->PageRect(1, true)).translated(f.view->pageOrigin(1));
    EXPECT_EQ(expected, generator.viewBoxF());
    QFile svg(file);
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("SEITE2"));
}

TEST(ViewOutput, ExportRectangleOverTwoPagesDrawsBoth)
{
    OutputFixture f(3);
    ExportRectangle* rect = f.impl()->exportRectangle();
    ASSERT_TRUE(rect);
    const QRectF p0 = f.impl()->pageItem(0)->sceneBoundingRect();
    const QRectF p1 = f.impl()->pageItem(1)->sceneBoundingRect();
    // The rectangle begins 5000 units above the lower edge of the first page and is as high as the
    // gap between the pages plus 10000, so it reaches 5000 units into the second page.
    const QRectF across(p0.left() + 1000, p0.bottom() - 5000, 8000, p1.top() - p0.bottom() + 10000);
    rect->applyRect(across);
    // The spy is created just before the export, so signals from setting up the view are not
    // counted.
    QSignalSpy drawing(f.view.get(), &ZoreduvView::si_pageDrawing);
    const QString file = f.path(QStringLiteral("rect.png"));
    // EXPORT_RECT stands in the place of a page index. At 254 dpi a pixel covers 10 units, so the
    // width of 8000 becomes 800 pixels.
    ASSERT_TRUE(f.view->saveImage(file, ZoreduvView::EXPORT_RECT, 254, -1)) << f.view->lastError().toStdString();
    QList<int> pages;
    for (const QList<QVariant>& args : drawing)
        pages << args.at(0).toInt();
    EXPECT_TRUE(pages.contains(0));
    EXPECT_TRUE(pages.contains(1));
    EXPECT_FALSE(pages.contains(2));
    const QImage img(file);
    EXPECT_EQ(QSize(qRound(across.width() / 10), qRound(across.height() / 10)), img.size());
}

TEST(ViewOutput, ApplyRectClampsIntoTheSceneAndPlacesTheHandles)
{
    OutputFixture f(1);
    ExportRectangle* rect = f.impl()->exportRectangle();
    f.view->setTransform(QTransform::fromScale(2, 2));   // 2 pixels per scene unit
    const QRectF s = f.view->scene()->sceneRect();
    // The rectangle starts 500 units left of the scene. Clamping moves only that edge and keeps
    // the right one, so the width falls from 1000 to 500 instead of the rectangle being shifted.
    rect->applyRect(QRectF(s.left() - 500, s.top() + 100, 1000, 400));
    EXPECT_EQ(QRectF(s.left(), s.top() + 100, 500, 400), rect->rect());
    const double x = s.left();
    const double y = s.top() + 100;
    // Handles 4 units wide, 1 unit inside the edges.
    EXPECT_EQ(QPointF(x + 1, y + 1), rect->handle(ExportRectangleHandle::TOP_LEFT)->pos());
    // Handles in the middle of an edge are centred on it: half of the width 500 is 250, less 2 for
    // half a handle.
    EXPECT_EQ(QPointF(x + 250 - 2, y + 1), rect->handle(ExportRectangleHandle::TOP)->pos());
    EXPECT_EQ(QPointF(x + 500 - 4 - 1, y + 400 - 4 - 1), rect->handle(ExportRectangleHandle::BOTTOM_RIGHT)->pos());
    EXPECT_EQ(QPointF(x + 1, y + 200 - 2), rect->handle(ExportRectangleHandle::LEFT)->pos());

    // A handle dragged past the opposite edge: the rectangle turns over and its handles stay with their edges.
    rect->handle(ExportRectangleHandle::RIGHT)->setDragging(true);
    int type = -1;
    ASSERT_TRUE(rect->draggedHandle(type));
    EXPECT_EQ(ExportRectangleHandle::RIGHT, type);
    // The right handle follows the x coordinate only. The y of 9999 is far off and must leave the
    // height at 400.
    rect->moveHandle(QPointF(x + 100, y + 9999));
    EXPECT_EQ(QRectF(x, y, 100, 400), rect->rect());
    rect->moveHandle(QPointF(x - 50, 0));   // clamped to the scene's left edge
    EXPECT_EQ(QRectF(x, y, 0, 400), rect->rect());
    rect->handle(ExportRectangleHandle::RIGHT)->setDragging(false);
    // Made from its corners, this rectangle has width and height -200: left() is x + 300, right()
    // x + 100, top() y + 300 and bottom() y + 100. A handle goes by these names, so TOP_RIGHT
    // appears at the lower left of the screen, and its inset still points into the visible area.
    rect->applyRect(QRectF(QPointF(x + 300, y + 300), QPointF(x + 100, y + 100)));   // negative width and height
    EXPECT_EQ(QPointF(x + 100 + 1, y + 300 - 4 - 1), rect->handle(ExportRectangleHandle::TOP_RIGHT)->pos());
    EXPECT_EQ(QPointF(x + 300 - 4 - 1, y + 300 - 4 - 1), rect->handle(ExportRectangleHandle::TOP_LEFT)->pos());
    EXPECT_EQ(QPointF(x + 100 + 1, y + 100 + 1), rect->handle(ExportRectangleHandle::BOTTOM_RIGHT)->pos());
    EXPECT_FALSE(rect->draggedHandle(type));
    rect->moveHandle(QPointF(0, 0));   // nothing dragged: nothing changes
    EXPECT_EQ(QRectF(QPointF(x + 300, y + 300), QPointF(x + 100, y + 100)), rect->rect());
}

TEST(ViewOutput, ExportRectangleBeginSignalsItsSizeOnlyOnAShownView)
{
    OutputFixture f(1);
    QSignalSpy size(f.view.get(), &ZoreduvView::si_exportRectangleSizeChanged);
    f.view->setExportRectangleBegin();
    EXPECT_TRUE(f.view->exportRectangleIsActive());
    EXPECT_TRUE(f.impl()->exportRectangle()->isVisible());
    // The hidden view makes the rectangle active and visible all the same; only the size signal is
    // held back.
    EXPECT_EQ(0, size.count());
    f.view->setExportRectangleEnd();
    EXPECT_FALSE(f.view->exportRectangleIsActive());
    EXPECT_FALSE(f.impl()->exportRectangle()->isVisible());

    f.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
    f.view->setExportRectangleBegin();
    ASSERT_EQ(1, size.count());
    const QSizeF s = size.at(0).at(0).toSizeF();
    EXPECT_GT(s.width(), 0);
    EXPECT_EQ(f.impl()->exportRectangle()->rect().normalized().size(), s);
    // 80 % of the visible part of the scene, centred.
    const QRectF visible = f.view->viewportTransform().inverted().mapRect(QRectF(f.view->rect()))
                               .intersected(f.view->scene()->sceneRect());
    EXPECT_NEAR(visible.width() * 0.8, s.width(), 1e-6);
    EXPECT_NEAR(visible.center().x(), f.impl()->exportRectangle()->rect().center().x(), 1e-6);
}

TEST(ViewOutput, AHandleIsDraggedWithTheLeftMouseButton)
{
    OutputFixture f(1);
    f.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
    f.view->setExportRectangleBegin();
    ExportRectangle* rect = f.impl()->exportRectangle();
    ExportRectangleHandle* handle = rect->handle(ExportRectangleHandle::BOTTOM_RIGHT);
    // The handle's position is its top left corner. Four pixels further in, the press lands on the
    // handle and not on its border.
    const QPoint at = f.view->mapFromScene(handle->scenePos()) + QPoint(4, 4);
    QWidget* viewport = f.view->viewport();
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, at);
    EXPECT_FALSE(handle->isDragging());   // only the left button takes a handle
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, at);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(handle->isDragging());
    int type = -1;
    EXPECT_TRUE(rect->draggedHandle(type));
    EXPECT_EQ(ExportRectangleHandle::BOTTOM_RIGHT, type);
    // The event is built by hand so that it carries the left button as held during the move, as in
    // a real drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(30, 20)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    // The view moves the rectangle's corner to the mouse (kept inside the
    // scene) and places the handle inside the corner again.
    const QPointF mouse = f.view->mapToScene(at + QPoint(30, 20));
    const QRectF sceneRect = f.view->scene()->sceneRect();
    // The mouse may have left the scene with this move, in which case the edge stops at the
    // scene's border; qMin covers both outcomes.
    EXPECT_NEAR(rect->rect().right(), qMin(mouse.x(), sceneRect.right()), 1e-6);
    EXPECT_NEAR(rect->rect().bottom(), qMin(mouse.y(), sceneRect.bottom()), 1e-6);
    EXPECT_TRUE(rect->rect().contains(handle->scenePos()));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at + QPoint(30, 20));
    EXPECT_FALSE(handle->isDragging());
    EXPECT_FALSE(rect->draggedHandle(type));
}

TEST(ViewOutput, RefusalsSetTheErrorTextAndChangeNothing)
{
    OutputFixture f(2);
    // The image cases that name this file must be refused before anything is written, so it may
    // not exist after any case.
    const QString png = f.path(QStringLiteral("x.png"));
    struct Case {
        const char* name;
        std::function<bool(ZoreduvView*)> run;
        QString text;
        bool withScore;
    };
    // The messages are compared word for word, so a change to a text in the view needs the same
    // change here.
    const QString pdfText = QStringLiteral("Fehler beim PDF-Export. Stellen Sie sicher, dass auf die Zieldatei "
                                           "zugegriffen werden kann; sie darf nicht im PDF-Reader geöffnet sein.");
    // The folder does not exist, so no file can be created under this path and the output fails on
    // opening its target.
    const QString blocked = f.path(QStringLiteral("no-such-folder/x"));
    // Indexes count from 0 but messages from 1: index 2 in a score of two pages is reported as
    // page 3, and index -1 as page 0. At 2000000 dpi an A4 page would be some 16.5 million pixels
    // wide, far more than can be allocated.
    const Case cases[] = {
        {"svg without score", [](ZoreduvView* v) { QSvgGenerator g; return v->saveSVG(&g, 0); },
         QStringLiteral("Interner Fehler: Kein Dokument geladen"), false},
        {"image without score", [&](ZoreduvView* v) { return v->saveImage(png, 0, 72, -1); },
         QStringLiteral("Interner Fehler: Kein Dokument geladen"), false},
        {"empty export rectangle", [&](ZoreduvView* v) { return v->saveImage(png, ZoreduvView::EXPORT_RECT, 72, -1); },
         QStringLiteral("Kein Rechteck für Export definiert"), true},
        {"svg of a page that does not exist", [](ZoreduvView* v) { QSvgGenerator g; return v->saveSVG(&g, 2); },
         QStringLiteral("Interner Fehler: Seite 3 existiert nicht"), true},
        {"image of a negative page", [&](ZoreduvView* v) { return v->saveImage(png, -1, 72, -1); },
         QStringLiteral("Interner Fehler: Seite 0 existiert nicht"), true},
        {"image that cannot be written", [&](ZoreduvView* v) { return v->saveImage(blocked + ".png", 0, 20, -1); },
         QStringLiteral("Allgemeiner Fehler bei Rastergrafik-Export"), true},
        {"image too large", [&](ZoreduvView* v) { return v->saveImage(png, 0, 2000000, -1); },
         QStringLiteral("Vorgang abgebrochen"), true},
        {"pdf that cannot be written", [&](ZoreduvView* v) { QPdfWriter w(blocked + ".pdf"); return v->savePDF(&w); },
         pdfText, true},
        {"printer that cannot start",
         [&](ZoreduvView* v) {
             QPrinter p;
             p.setOutputFormat(QPrinter::PdfFormat);
             p.setOutputFileName(blocked + ".pdf");
             return v->print(&p, nullptr);
         },
         QStringLiteral("Druckvorgang abgebrochen"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.view->setDoc(c.withScore ? f.score->zoreduvDoc : nullptr);
        f.view->setPageMode(0);
        // Taken after the document and page mode are set, so that only changes made by the refused
        // call count.
        const ViewState before = viewState(f.view.get());
        EXPECT_FALSE(c.run(f.view.get()));
        EXPECT_EQ(c.text, f.view->lastError());
        EXPECT_TRUE(before == viewState(f.view.get()));
        EXPECT_FALSE(QFile::exists(png));
    }
}

TEST(ViewOutput, EveryOutputRestoresTheViewState)
{
    OutputFixture f(3);
    f.view->setPageMode(0);
    // Colour mode has to be on here: the checks below expect an output to switch it off and on
    // again.
    f.view->setColorMode(true);
    f.view->setPrintFrameVisible(true);
    f.view->setPageFrameVisible(true);
    f.view->setGotoItemsVisible(true);
    f.view->setGroundColor(QColor(30, 60, 90));
    f.view->setInteractionFlags(0x1, 0x1);
    f.view->verticalScrollBar()->setValue(f.view->verticalScrollBar()->maximum() / 2);
    // The rectangle exports need a rectangle. This one lies on the second page, 20 mm in from each
    // edge.
    f.impl()->exportRectangle()->applyRect(f.impl()->pageItem(1)->sceneBoundingRect().adjusted(2000, 2000, -2000, -2000));
    struct Output {
        const char* name;
        std::function<bool()> run;
    };
    const Output outputs[] = {
        {"pdf", [&] { QPdfWriter w(f.path(QStringLiteral("a.pdf"))); return f.view->savePDF(&w); }},
        {"print",
         [&] {
             QPrinter p;
             p.setOutputFormat(QPrinter::PdfFormat);
             p.setOutputFileName(f.path(QStringLiteral("b.pdf")));
             return f.view->print(&p, nullptr);
         }},
        {"svg page",
         [&] {
             QSvgGenerator g;
             g.setFileName(f.path(QStringLiteral("c.svg")));
             return f.view->saveSVG(&g, 2);
         }},
        {"svg rectangle",
         [&] {
             QSvgGenerator g;
             g.setFileName(f.path(QStringLiteral("d.svg")));
             return f.view->saveSVG(&g, ZoreduvView::EXPORT_RECT);
         }},
        {"image page", [&] { return f.view->saveImage(f.path(QStringLiteral("e.png")), 0, 30, -1); }},
        {"image rectangle",
         [&] { return f.view->saveImage(f.path(QStringLiteral("f.png")), ZoreduvView::EXPORT_RECT, 30, -1); }},
    };
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.name);
        const ViewState before = viewState(f.view.get());
        ASSERT_EQ(0, before.pageMode);
        QSignalSpy colour(f.view.get(), &ZoreduvView::si_colorModeChanged);
        bool itemsInOutputMode = false;
        // The probe looks at the view from within the painting, the one moment when the output's
        // temporary state can be seen. The flag starts as false, so an output that does not paint
        // the background fails as well.
        auto probe = QObject::connect(f.view.get(), &ZoreduvView::si_paintPageUserBkgr,
                                      [&](QPainter*, int, QRectF, QRectF, QRectF) {
                                          itemsInOutputMode = !f.view->colorMode() && f.impl()->isOutputRunning();
                                      });
        ASSERT_TRUE(o.run()) << f.view->lastError().toStdString();
        // The slot refers to a variable of this loop pass and must be gone before the pass ends.
        QObject::disconnect(probe);
        EXPECT_TRUE(itemsInOutputMode);
        EXPECT_TRUE(before == viewState(f.view.get()));
        EXPECT_FALSE(f.impl()->isOutputRunning());
        // Exactly two signals are allowed: colour off at the start and on again at the end. A
        // further one would mean that the mode was toggled in between.
        ASSERT_EQ(2, colour.count());
        EXPECT_FALSE(colour.at(0).at(0).toBool());
        EXPECT_TRUE(colour.at(1).at(0).toBool());
    }
}

TEST(ViewOutput, ImageIntoAReadOnlyFolderKeepsTheOldFile)
{
    OutputFixture f(1);
    const QString file = f.path(QStringLiteral("old.png"));
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();
    // Starts as true so that the check below can pass only through a refusal by saveImage.
    bool ok = true;
    {
        // The lock is confined to this block, apart from the checks that follow. Where the folder
        // cannot be locked, as for a user whom permissions do not bind, the test is skipped.
        MidiTestLockedFolder lock(f.dir.path());
        if (!lock.locked())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        ok = f.view->saveImage(file, 0, 20, -1);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(QStringLiteral("Allgemeiner Fehler bei Rastergrafik-Export"), f.view->lastError());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The old bytes show that the failed export neither truncated nor replaced the file.
    EXPECT_EQ(QByteArray("alt"), old.readAll());
}

// The view's cursor (here green, as the assistant's preview shows the play
// position) never reaches a printed or exported page, also when a host that
// follows a position sets it again while a page is built for the output:
// the first system's region of the page has no pixel of the cursor's colour,
// and the view shows its cursor again afterwards.
TEST(ViewOutput, TheCursorNeverReachesThePage)
{
    ONDIVO_REQUIRE_TOOLS("pdftoppm");
    const QColor green(0x00, 0x87, 0x57);
    struct Case {
        const char* name;
        bool hostSetsCursor;
        std::function<bool(OutputFixture&, const QString&)> output;
    };
    const auto pdf = [](OutputFixture& f, const QString& file) {
        QPdfWriter writer(file);
        return f.view->savePDF(&writer);
    };
    const auto print = [](OutputFixture& f, const QString& file) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return f.view->print(&printer, nullptr);
    };
    const Case cases[] = {
        {"pdf", false, pdf},
        {"pdf, the host sets the cursor meanwhile", true, pdf},
        {"print, the host sets the cursor meanwhile", true, print},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new view without markers, so neither a cursor moved by an earlier case
        // nor background text affects the pixel counts.
        OutputFixture f(2, false);
        f.view->setCursorColor(green);
        f.view->setCursorFlags(ZoreduvView::CursorFlags(3), ZoreduvView::CURSOR_ALL_FLAGS);
        TSelection sel = f.view->selection();
        // Anchor and cursor are the same place: a bare cursor without a selected range.
        sel.cursor = sel.anchor = TPos(0, 0, 0, 2, 0, 0, 0);
        f.view->setSelection(sel, false, false);
        // The cursor must be visible on the view beforehand; otherwise a page without green pixels
        // would prove nothing.
        ASSERT_NE(f.impl()->keyboardManager()->cursorItem(), nullptr);
        ASSERT_TRUE(f.impl()->keyboardManager()->cursorItem()->isVisible());
        bool called = false;
        auto hook = QObject::connect(f.view.get(), &ZoreduvView::si_pageDrawn, [&](int page) {
            // The slot acts once, on the first page, and only while an output runs. The flag is
            // set before the selection changes, so a page drawn as a result of that change cannot
            // enter this part again.
            if (!c.hostSetsCursor || page != 0 || !f.impl()->isOutputRunning() || called)
                return;
            called = true;
            TSelection at = f.view->selection();
            // Object 3 instead of 2, so the call really moves the cursor and does not merely
            // repeat the selection.
            at.cursor = at.anchor = TPos(0, 0, 0, 3, 0, 0, 0);
            f.view->setSelection(at, false, false);
        });
        const QString file = f.path(QStringLiteral("cursor.pdf"));
        ASSERT_TRUE(c.output(f, file)) << f.view->lastError().toStdString();
        QObject::disconnect(hook);
        // Confirms that the cursor was set in the middle of the output in the cases that are about
        // it, and not at all in the first case.
        EXPECT_EQ(called, c.hostSetsCursor);
        const QString prefix = f.path(QStringLiteral("cursor"));
        ASSERT_EQ(0, QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"),
                                                                  QStringLiteral("-f"), QStringLiteral("1"),
                                                                  QStringLiteral("-l"), QStringLiteral("1"),
                                                                  QStringLiteral("-png"), file, prefix}));
        const QImage page(prefix + QStringLiteral("-1.png"));
        ASSERT_FALSE(page.isNull());
        // The upper half of the page holds the first system.
        int greenPixels = 0;
        int dark = 0;
        for (int y = 0; y < page.height() / 2; ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const QColor p = page.pixelColor(x, y);
                // The cursor's 0, 135, 87 passes with 135 > 50 and 135 > 107. An edge pixel
                // blended with white still passes from about 42 % coverage, while greys, with
                // three equal channels, do not count.
                greenPixels += p.green() > p.red() + 50 && p.green() > p.blue() + 20 ? 1 : 0;
                dark += qGray(p.rgb()) < 128 ? 1 : 0;
            }
        }
        // Guards the check for green: a blank page would have no green pixels either.
        EXPECT_GT(dark, 20) << "the first system is printed";
        EXPECT_EQ(greenPixels, 0);
        // The view shows its cursor again.
        ASSERT_NE(f.impl()->keyboardManager()->cursorItem(), nullptr);
        EXPECT_TRUE(f.impl()->keyboardManager()->cursorItem()->isVisible());
    }
}
