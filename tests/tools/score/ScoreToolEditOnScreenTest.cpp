// The score tool's editing window ("ondivo_score open --edit FILE") on a
// virtual screen, driven with the real pointer of the X server: a text is
// found where its glyphs are painted on the screen (not where its item says
// it is), a click there selects it and shows its tracker, and a drag from
// there moves it, in one named step, by as much as the pointer moved.
// The screen's pictures are read through the shared screen-dump decoder,
// which is checked here first on dumps of every pixel form it reads.
#include "../../support/VirtualScreen.h"

#include "ScoreWindow.h"

#include "RequiredTools.h"
#include "api/Zoreduv.h"
#include "drawobj/DrawObj.h"
#include "interact/DrawObjManager.h"
#include "items/DrawObjItem.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTest>
#include <QWindow>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdlib>

namespace scoretooleditonscreentest {

constexpr const char* kChildMarker = "ONDIVO_SCORE_TOOL_EDIT_ON_SCREEN";

// ---- screen dumps made by hand

struct DumpForm
{
    const char* name;
    int bitsPerPixel;
    bool mostSignificantFirst;
    int padding;   // bytes after each row's pixels
};

// A dump of the given pixels in the dump tool's form: header, window name,
// no colour table, rows of pixels with the masks of a depth-24 server.
QByteArray makeDump(const QImage& image, const DumpForm& form)
{
    const QByteArray name("screen");
    const quint32 headerSize = 100 + quint32(name.size()) + 1;
    const int bytesPerPixel = form.bitsPerPixel / 8;
    const quint32 bytesPerLine = quint32(image.width() * bytesPerPixel + form.padding);
    const quint32 fields[25] = {headerSize, 7, 2, 24, quint32(image.width()), quint32(image.height()), 0,
                                form.mostSignificantFirst ? 1u : 0u, 32, 0, 32, quint32(form.bitsPerPixel),
                                bytesPerLine, 4, 0xFF0000, 0x00FF00, 0x0000FF, 8, 256, 0,
                                quint32(image.width()), quint32(image.height()), 0, 0, 0};
    QByteArray dump(100, '\0');
    for (int i = 0; i < 25; ++i)
        qToBigEndian<quint32>(fields[i], reinterpret_cast<uchar*>(dump.data()) + 4 * i);
    dump += name;
    dump += '\0';
    for (int y = 0; y < image.height(); ++y) {
        QByteArray row;
        for (int x = 0; x < image.width(); ++x) {
            const quint32 value = image.pixel(x, y) & 0xFFFFFFu;
            for (int i = 0; i < bytesPerPixel; ++i) {
                const int place = form.mostSignificantFirst ? bytesPerPixel - 1 - i : i;
                row += char((value >> (8 * place)) & 0xFFu);
            }
        }
        row += QByteArray(form.padding, '\x5A');
        dump += row;
    }
    return dump;
}

// ---- the screen of the child run

QString displayName()
{
    return qEnvironmentVariable("DISPLAY");
}

// Runs xdotool on this program's screen while the event loop goes on, so
// that the pointer's events are taken as they come, as from a hand.
bool xdotool(const QStringList& args)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (process.state() != QProcess::NotRunning && waited.elapsed() < 20000)
        QTest::qWait(20);
    testsupport::endProcess(process);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool grab(QImage* image)
{
    QString error;
    const bool ok = testsupport::grabScreen(displayName(), image, &error);
    EXPECT_TRUE(ok) << error.toStdString();
    return ok;
}

// The bounding box of the pixels that differ between two grabs within a region.
QRect changedBox(const QImage& a, const QImage& b, const QRect& region)
{
    QRect box;
    const QRect area = region.intersected(a.rect()).intersected(b.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (la[x] != lb[x])
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Grabs until the region differs from the given picture (or stops differing
// from it, with untilSame), waiting on the event loop between grabs.
QRect waitForChange(const QImage& before, const QRect& region, bool untilSame)
{
    QElapsedTimer waited;
    waited.start();
    QRect box;
    do {
        QTest::qWait(80);
        QImage now;
        if (!grab(&now))
            return QRect();
        box = changedBox(before, now, region);
    } while (box.isEmpty() != untilSame && waited.elapsed() < 8000);
    return box;
}

// The item that shows a graphic object now (a drag rebuilds it).
DrawObjItem* itemOf(ZoreduvView* view, const DrawObj* obj)
{
    for (QGraphicsItem* item : view->scene()->items()) {
        auto* objItem = dynamic_cast<DrawObjItem*>(item);
        if (objItem && objItem->drawObj() == obj && objItem->isVisible())
            return objItem;
    }
    return nullptr;
}

// A rectangle of the view in the screen's own pixels (the platform may
// scale the window: one of its points is then several of the screen's).
QRect screenRect(ZoreduvView* view, const QRectF& sceneRect)
{
    const QRect local = view->mapFromScene(sceneRect).boundingRect();
    const QRect global(view->viewport()->mapToGlobal(local.topLeft()), local.size());
    const double ratio = view->window()->windowHandle()->devicePixelRatio();
    return QRect(QPoint(qRound(global.left() * ratio), qRound(global.top() * ratio)),
                 QSize(qRound(global.width() * ratio), qRound(global.height() * ratio)));
}

// A grab once the region has come to rest: two grabs in a row that agree
// there (the page may still be repainted after the window came up).
bool settledGrab(const QRect& region, QImage* image)
{
    QImage last;
    if (!grab(&last))
        return false;
    QElapsedTimer waited;
    waited.start();
    do {
        QTest::qWait(120);
        QImage now;
        if (!grab(&now))
            return false;
        const bool same = changedBox(last, now, region).isEmpty();
        last = now;
        if (same)
            break;
    } while (waited.elapsed() < 8000);
    *image = last;
    return true;
}

// Where the object's glyphs are painted on the screen: the pixels that come
// back when its item, hidden, is shown again, looked for well around the
// item. Both pictures are taken at rest, so nothing else that happens to
// be repainted meanwhile counts as the object's.
QRect inkOnScreen(ZoreduvView* view, const DrawObj* obj)
{
    DrawObjItem* item = itemOf(view, obj);
    if (!item)
        return QRect();
    const double ratio = view->window()->windowHandle()->devicePixelRatio();
    const int margin = qRound(80 * ratio);
    const QRect region = screenRect(view, item->sceneBoundingRect()).adjusted(-margin, -margin, margin, margin);
    QImage shown;
    QImage hidden;
    if (!settledGrab(region, &shown))
        return QRect();
    item->setVisible(false);
    waitForChange(shown, region, false);
    const bool grabbed = settledGrab(region, &hidden);
    item->setVisible(true);
    if (!grabbed)
        return QRect();
    waitForChange(hidden, region, false);
    if (!settledGrab(region, &shown))
        return QRect();
    return changedBox(hidden, shown, region);
}

} // namespace scoretooleditonscreentest

TEST(ScreenDump, ReadsEveryPixelFormAtItsOwnWidth)
{
    using namespace scoretooleditonscreentest;
    // Three colours in distinct places: a reader that takes the wrong number
    // of bytes a pixel finds them elsewhere or mixed.
    QImage image(7, 3, QImage::Format_RGB32);
    image.fill(qRgb(240, 240, 240));
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(5, 1, qRgb(0, 128, 0));
    image.setPixel(6, 2, qRgb(10, 20, 250));
    const DumpForm forms[] = {
        {"three bytes, rows padded to four a pixel", 24, false, 7},
        {"three bytes, rows without padding", 24, false, 0},
        {"four bytes, least significant first", 32, false, 0},
        {"four bytes, most significant first", 32, true, 4},
    };
    for (const DumpForm& form : forms) {
        SCOPED_TRACE(form.name);
        QImage decoded;
        QString error;
        ASSERT_TRUE(testsupport::decodeScreenDump(makeDump(image, form), &decoded, &error)) << error.toStdString();
        ASSERT_EQ(decoded.size(), image.size());
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                EXPECT_EQ(decoded.pixel(x, y) & 0xFFFFFFu, image.pixel(x, y) & 0xFFFFFFu) << x << "," << y;
        }
    }
    // What it cannot read is refused with a reason, never read as something else.
    QImage decoded;
    QString error;
    QByteArray shortDump = makeDump(image, forms[0]);
    shortDump.chop(10);
    EXPECT_FALSE(testsupport::decodeScreenDump(shortDump, &decoded, &error));
    EXPECT_FALSE(error.isEmpty());
    QByteArray palette = makeDump(image, forms[2]);
    qToBigEndian<quint32>(8, reinterpret_cast<uchar*>(palette.data()) + 4 * 11);
    error.clear();
    EXPECT_FALSE(testsupport::decodeScreenDump(palette, &decoded, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ScoreToolEditOnScreen, ATextIsSelectedAndDraggedWhereItIsPainted)
{
    using namespace scoretooleditonscreentest;
    ONDIVO_REQUIRE_TOOLS("Xvfb", "xwd", "xdotool");
    testsupport::VirtualScreen screen;
    // Room for the window at twice its size.
    ASSERT_TRUE(screen.start(725, 744, QStringLiteral("2200x2000x24"))) << qPrintable(screen.errorText());
    // At the platform's own scale and with every point of the window two of the screen's.
    for (const char* scale : {"1", "2"}) {
        SCOPED_TRACE(scale);
        EXPECT_TRUE(screen.runTestsOnScreen(QStringLiteral("ScoreToolEditOnScreenChild.*"), kChildMarker, 1,
                                            {{QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale)}},
                                            120000));
    }
}

TEST(ScoreToolEditOnScreenChild, ClickAndDragATextAtItsInk)
{
    using namespace scoretooleditonscreentest;
    if (!qEnvironmentVariableIsSet(kChildMarker))
        GTEST_SKIP() << "runs only on the virtual screen of ScoreToolEditOnScreen";
    ASSERT_EQ(QStringLiteral("xcb"), QGuiApplication::platformName());
    Zoreduv library(QStringLiteral("de"), QStringLiteral(ONDIVO_BIN_DIR "/plugins"));
    ZoreduvDoc* doc = library.openDoc(QStringLiteral(ONDIVO_TEST_DATA_DIR "/musicxml/directions.musicxml"));
    ASSERT_NE(doc, nullptr);
    {
        ScoreWindow window(doc, true);
        window.setWindowTitle(QStringLiteral("directions.musicxml"));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ZoreduvView* view = window.view();
        QTest::qWait(300);

        // The dynamic "p" below the fourth note: the lowest text of the page.
        DrawObj* text = nullptr;
        double lowest = -1e9;
        for (QGraphicsItem* item : view->scene()->items()) {
            auto* objItem = dynamic_cast<DrawObjItem*>(item);
            if (objItem && objItem->isVisible() && objItem->drawObj()
                && objItem->drawObj()->objType() == DrawObj::TypeSimpleText
                && objItem->sceneBoundingRect().bottom() > lowest) {
                lowest = objItem->sceneBoundingRect().bottom();
                text = objItem->drawObj();
            }
        }
        ASSERT_NE(text, nullptr);
        const QRect ink = inkOnScreen(view, text);
        ASSERT_FALSE(ink.isEmpty()) << "the text's glyphs were not found on the screen";
        const QPoint aim = ink.center();

        // A click on the glyphs selects the text and shows its tracker.
        const double ratio = window.windowHandle()->devicePixelRatio();
        const int near = qRound(30 * ratio);
        const QRect around = ink.adjusted(-near, -near, near, near);
        QImage before;
        ASSERT_TRUE(settledGrab(around, &before));
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(aim.x()), QString::number(aim.y()),
                             QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"),
                             QStringLiteral("1")}));
        DrawObjManager* manager = ZoreduvView::impl(view)->drawObjManager();
        QElapsedTimer waited;
        waited.start();
        while (manager->trackers().size() != 1 && waited.elapsed() < 8000)
            QTest::qWait(50);
        ASSERT_EQ(manager->trackers().size(), 1) << "a click at " << aim.x() << "," << aim.y() << " selected nothing";
        EXPECT_EQ(manager->objects().first(), text);
        EXPECT_TRUE(view->selection().IsDrawObj1());
        // The tracker is painted where the text is: the screen changes around the glyphs.
        const QRect marked = waitForChange(before, around, false);
        EXPECT_FALSE(marked.isEmpty()) << "no tracker painted around the text";

        // A drag from the glyphs moves the text as far as the pointer went.
        // Pressing again within the double-click interval would be a double click, not a drag.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
        const QPoint start = text->GetPos1();
        const QPoint step(8, 5);
        const int steps = 5;
        QStringList drag = {QStringLiteral("mousemove"), QString::number(aim.x()), QString::number(aim.y()),
                            QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"),
                            QStringLiteral("0.2")};
        for (int i = 0; i < steps; ++i)
            drag << QStringLiteral("mousemove_relative") << QStringLiteral("--") << QString::number(step.x())
                 << QString::number(step.y()) << QStringLiteral("sleep") << QStringLiteral("0.1");
        drag << QStringLiteral("mouseup") << QStringLiteral("1");
        ASSERT_TRUE(xdotool(drag));
        QString name;
        waited.restart();
        while (!doc->undoState(&name) && waited.elapsed() < 8000)
            QTest::qWait(50);
        EXPECT_EQ(name, QCoreApplication::translate("DrawObjManager", "%1 verschieben").arg(text->description()));
        EXPECT_NE(text->GetPos1(), start);
        QTest::qWait(300);
        const QRect moved = inkOnScreen(view, text);
        ASSERT_FALSE(moved.isEmpty()) << "the moved text's glyphs were not found on the screen";
        // Snapping may pull the text a few of the view's pixels further.
        const QPoint shift = moved.center() - ink.center();
        const QPoint pointer = step * steps;
        const int slack = qRound(6 * ratio) + 2;
        EXPECT_LE(std::abs(shift.x() - pointer.x()), slack) << shift.x() << " for " << pointer.x();
        EXPECT_LE(std::abs(shift.y() - pointer.y()), slack) << shift.y() << " for " << pointer.y();
    }
    library.closeDoc(doc);
}
