// A PDF document shown by the score view on a real X screen (a virtual one,
// Xvfb): the test PDF, opened through the library and our PDF plug-in, shows
// its paper and the filled square of its first page, with the tile cache off
// and on. The test program runs itself on that screen for the part that
// needs it; server and child are ended by their ids.
#include "../view/ViewTestSupport.h"
#include "VirtualScreen.h"

#include "RequiredTools.h"
#include "api/Zoreduv.h"
#include "pdf/ZoreduvPdfDoc.h"
#include "view/ZoreduvView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace pdfonscreentest {

const char* const kPdfChildMarker = "ONDIVO_PDF_ONSCREEN_CHILD";
const QString kOnScreenPdfScript = QStringLiteral(ONDIVO_TEST_DATA_DIR "/../zoreduv/pdf/make_test_pdf.py");

// What a grab of the shown page holds: paper, the square's blue and the
// ground, each within a tolerance.
struct PdfScreenColours
{
    bool paper = false;
    bool square = false;
    bool ground = false;
};

PdfScreenColours pdfScreenColours(const QImage& image)
{
    PdfScreenColours found;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            found.paper = found.paper || (c.red() > 230 && c.green() > 230 && c.blue() > 230);
            // The square is filled with (0, 0.3, 0.7).
            found.square = found.square || (c.red() < 40 && qAbs(c.green() - 77) < 30 && qAbs(c.blue() - 179) < 30);
            found.ground = found.ground
                           || (qAbs(c.red() - 150) < 12 && qAbs(c.green() - 40) < 12 && qAbs(c.blue() - 40) < 12);
        }
    }
    return found;
}

} // namespace pdfonscreentest

TEST(PdfOnScreen, AShownPdfDrawsOnAVirtualScreen)
{
    using namespace pdfonscreentest;
    if (qEnvironmentVariableIsSet(kPdfChildMarker))
        GTEST_SKIP() << "inside the virtual screen";
    // The child writes its PDF with python3.
    ONDIVO_REQUIRE_TOOLS("Xvfb", "python3");
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(480, 499)) << qPrintable(screen.errorText());
    EXPECT_TRUE(screen.runTestsOnScreen(QStringLiteral("PdfOnScreenChild.*"), kPdfChildMarker, 1));
}

TEST(PdfOnScreenChild, TheShownPdfGrabsWithThePictureOfItsPage)
{
    using namespace pdfonscreentest;
    if (!qEnvironmentVariableIsSet(kPdfChildMarker))
        GTEST_SKIP() << "runs only on the virtual screen of PdfOnScreen";
    ASSERT_EQ(QStringLiteral("xcb"), QGuiApplication::platformName());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drei.pdf"));
    ASSERT_EQ(0, QProcess::execute(QStringLiteral("python3"), {kOnScreenPdfScript, path}));
    ASSERT_TRUE(QFile::exists(path));

    ViewTestFixture f;
    ASSERT_FALSE(f.library.xpdfVersion().isEmpty()) << "our PDF plug-in was not loaded";
    ZoreduvPdfDoc* doc = f.library.openPdfDoc(path);
    ASSERT_NE(doc, nullptr) << f.library.lastError().toStdString();
    f.view->resize(500, 450);
    f.view->setPageMode(1);
    f.view->setDoc(doc);
    f.view->setZoom(0.3);
    f.view->setGroundColor(QColor(150, 40, 40));
    f.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
    for (bool cache : {false, true}) {
        SCOPED_TRACE(cache ? "cache on" : "cache off");
        f.view->enablePixCache(cache);
        f.view->viewport()->update();
        // A busy machine may be slow to bring the paint to the screen (and the
        // cache fills its tiles on the view's timer): the screen is grabbed
        // until the page's picture shows, or for long.
        QImage screen;
        PdfScreenColours colours;
        QElapsedTimer waited;
        waited.start();
        do {
            QTest::qWait(50);
            screen = QGuiApplication::primaryScreen()->grabWindow(f.view->winId()).toImage();
            colours = pdfScreenColours(screen);
        } while (!(colours.paper && colours.square && colours.ground) && waited.elapsed() < 20000);
        ASSERT_FALSE(screen.isNull());
        EXPECT_GE(testsupport::sampledColourCount(screen), 2);
        EXPECT_TRUE(colours.paper);
        EXPECT_TRUE(colours.square);
        EXPECT_TRUE(colours.ground);
    }
    f.view->setDoc(nullptr);
    f.library.closeDoc(doc);
}
