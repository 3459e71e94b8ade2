// A PDF written by the tests' own script, opened through the library and our
// PDF plug-in beside the test program: pages, the annotation, jump targets
// where the links are, the pages painted, saved again through the view, and
// a damaged file refused.
#include "RequiredTools.h"
#include "api/Zoreduv.h"
#include "items/GotoItem.h"
#include "pdf/PDFdocument.h"
#include "pdf/PdfPageItem.h"
#include "pdf/ZoreduvPdfDoc.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pdfplugintest {

const QString kPdfScript = QStringLiteral(ONDIVO_TEST_DATA_DIR "/../zoreduv/pdf/make_test_pdf.py");

QString runPdfTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct PluginFixture
{
    PluginFixture() : library(QStringLiteral("de"))
    {
        path = dir.filePath(QStringLiteral("drei.pdf"));
        QProcess script;
        script.start(QStringLiteral("python3"), {kPdfScript, path});
        script.waitForFinished(30000);
    }

    QTemporaryDir dir;
    QString path;
    Zoreduv library;
};

QList<GotoItem*> pageJumpTargets(PdfPageItem* item)
{
    QList<GotoItem*> found;
    for (QGraphicsItem* child : item->childItems()) {
        if (auto* jump = dynamic_cast<GotoItem*>(child))
            found.append(jump);
    }
    return found;
}

TEST(PdfPluginTest, TheWrittenPdfOpensShowsAndSavesThreePages)
{
    ONDIVO_REQUIRE_TOOLS("python3");   // writes the test PDF
    PluginFixture f;
    ASSERT_TRUE(QFile::exists(f.path)) << "the test PDF was not written";
    ASSERT_FALSE(f.library.xpdfVersion().isEmpty()) << "our PDF plug-in was not loaded";
    ZoreduvPdfDoc* doc = f.library.openPdfDoc(f.path);
    ASSERT_NE(doc, nullptr) << f.library.lastError().toStdString();
    EXPECT_EQ(doc->numPages(), 3);
    PDFdocument* pdf = doc->getPdf();
    EXPECT_EQ(pdf->paperName(), QStringLiteral("A4"));
    EXPECT_NEAR(pdf->pageSize(0).width(), 595.276 * 2540.0 / 72.0, 1.0);

    auto view = std::make_unique<ZoreduvView>();
    view->resize(500, 400);
    view->setPageMode(1);
    view->setDoc(doc);
    ZoreduvViewImpl* impl = ZoreduvView::impl(view.get());
    ASSERT_EQ(impl->pageCount(), 3);
    QVector<PdfPageItem*> items;
    for (int page = 0; page < 3; ++page) {
        view->forcePageDraw(page);
        ASSERT_NE(impl->pageItem(page), nullptr);
        items.append(impl->pageItem(page)->pdfPageItem());
        ASSERT_NE(items.last(), nullptr) << page;
    }

    // The links of page 2: centred on their rectangles, one back to page 1, one on to page 3.
    const QList<GotoItem*> targets = pageJumpTargets(items.at(1));
    ASSERT_EQ(targets.size(), 2);
    const QRectF page = items.at(1)->boundingRect();
    const struct {
        QPointF centre;   // points, y from the bottom
        bool backward;
    } links[] = {{QPointF(150, 725), true}, {QPointF(350, 125), false}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(targets.at(i)->pos().x(), page.width() * links[i].centre.x() / 595.276, 5.0) << i;
        EXPECT_NEAR(targets.at(i)->pos().y(), page.height() * (1.0 - links[i].centre.y() / 841.89), 5.0) << i;
        EXPECT_EQ(targets.at(i)->isBackward(), links[i].backward) << targets.at(i)->target().toStdString();
    }
    EXPECT_TRUE(pageJumpTargets(items.at(0)).isEmpty());

    // The text annotation of page 1.
    QStringList kinds;
    QStringList texts;
    const QRectF first = items.at(0)->boundingRect();
    EXPECT_TRUE(items.at(0)->annotationAt(QPointF(first.width() * 65 / 595.276, first.height() * (1.0 - 715 / 841.89)),
                                          kinds, texts));
    EXPECT_EQ(kinds, QStringList{QStringLiteral("Text")});
    EXPECT_EQ(texts, QStringList{QStringLiteral("Notiz")});
    kinds.clear();
    EXPECT_FALSE(items.at(0)->annotationAt(QPointF(first.width() / 2, first.height() / 2), kinds, texts));

    // Painted, the page shows the square of its content.
    QImage image(210, 297, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        view->scene()->render(&painter, QRectF(image.rect()), items.at(0)->sceneBoundingRect());
    }
    const QColor middle = image.pixelColor(int(210 * 250 / 595.276), int(297 * (1.0 - 350 / 841.89)));
    EXPECT_LT(middle.red(), 100);
    EXPECT_GT(middle.blue(), 100);

    // Saved through the view: three pages.
    const QString saved = f.dir.filePath(QStringLiteral("wieder.pdf"));
    {
        QPdfWriter writer(saved);
        writer.setResolution(72);   // the pages are rendered at the writer's resolution
        EXPECT_TRUE(view->savePDF(&writer));
    }
    // Without pdfinfo the rest is checked and the test then fails (or skips,
    // where missing tools are allowed) at its end.
    const QString missingPdfinfo = testsupport::missingTools({"pdfinfo"});
    if (missingPdfinfo.isEmpty()) {
        const QString info = runPdfTool(QStringLiteral("pdfinfo"), {saved});
        const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        ASSERT_TRUE(pages.hasMatch());
        EXPECT_EQ(pages.captured(1).toInt(), 3);
        // The paper is the shown document's: A4 in points.
        const QRegularExpressionMatch paper =
            QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(info);
        ASSERT_TRUE(paper.hasMatch()) << info.toStdString();
        EXPECT_NEAR(paper.captured(1).toDouble(), 595.3, 1.0);
        EXPECT_NEAR(paper.captured(2).toDouble(), 841.9, 1.0);
    }

    // Closing the document unbinds the view.
    f.library.closeDoc(doc);
    EXPECT_EQ(impl->pdfDocument(), nullptr);
    EXPECT_EQ(impl->pageCount(), 0);
    ONDIVO_REQUIRE_PRESENT(missingPdfinfo);
}

TEST(PdfPluginTest, DamagedFilesAreRefused)
{
    PluginFixture f;
    ASSERT_FALSE(f.library.xpdfVersion().isEmpty()) << "our PDF plug-in was not loaded";
    const QString broken = f.dir.filePath(QStringLiteral("kaputt.pdf"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n1 0 obj << /Type /Catalog >> garbage");
    file.close();
    const struct {
        QString path;
    } cases[] = {{broken}, {f.dir.filePath(QStringLiteral("fehlt.pdf"))}};
    for (const auto& c : cases) {
        EXPECT_EQ(f.library.openPdfDoc(c.path), nullptr) << c.path.toStdString();
        EXPECT_FALSE(f.library.lastError().isEmpty());
    }
}

} // namespace pdfplugintest
