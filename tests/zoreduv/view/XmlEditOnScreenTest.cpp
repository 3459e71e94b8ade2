// The score XML editor and the tuplet widget on a real X screen (a virtual
// one, Xvfb): both draw something when shown. The test program runs itself
// on that screen for the part that needs it; server and child are ended by
// their ids.
#include "ViewTestSupport.h"
#include "VirtualScreen.h"

#include "RequiredTools.h"
#include "scoredoc/Score.h"
#include "view/XMLEdit.h"
#include "view/ZoreduvTupletWidget.h"
#include "view/ZoreduvView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace xmleditonscreentest {

const char* const kChildMarker = "ONDIVO_XMLEDIT_ONSCREEN_CHILD";

// Grabs the window of widget from the screen until it shows more than one colour (or for long).
QImage grabUntilVaried(QWidget* widget)
{
    QImage screen;
    QElapsedTimer waited;
    waited.start();
    do {
        if (!screen.isNull())
            QTest::qWait(100);
        screen = QGuiApplication::primaryScreen()->grabWindow(widget->winId()).toImage();
    } while (testsupport::sampledColourCount(screen) < 2 && waited.elapsed() < 20000);
    return screen;
}

} // namespace xmleditonscreentest

TEST(XmlEditOnScreen, EditorAndTupletWidgetDrawOnAVirtualScreen)
{
    using namespace xmleditonscreentest;
    if (qEnvironmentVariableIsSet(kChildMarker))
        GTEST_SKIP() << "inside the virtual screen";
    ONDIVO_REQUIRE_TOOLS("Xvfb");
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(560, 579)) << qPrintable(screen.errorText());
    EXPECT_TRUE(screen.runTestsOnScreen(QStringLiteral("XmlEditOnScreenChild.*"), kChildMarker, 2));
}

TEST(XmlEditOnScreenChild, EditorGrabsNonEmpty)
{
    using namespace xmleditonscreentest;
    if (!qEnvironmentVariableIsSet(kChildMarker))
        GTEST_SKIP() << "runs only on the virtual screen of XmlEditOnScreen";
    ASSERT_EQ(QStringLiteral("xcb"), QGuiApplication::platformName());
    ViewTestFixture f;
    auto score = viewTestScore(1);
    f.view->setDoc(score->zoreduvDoc);
    f.view->setInteractionFlags(0xA00);
    bool seen = false;
    QImage grabbed;
    QImage widget;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        auto* dialog = qobject_cast<XMLEdit*>(QApplication::activeModalWidget());
        if (!dialog || seen)
            return;
        seen = true;
        poll.stop();
        if (QTest::qWaitForWindowExposed(dialog)) {
            widget = dialog->grab().toImage();
            grabbed = grabUntilVaried(dialog);
        }
        dialog->reject();
    });
    poll.start();
    f.view->runXMLEdit(nullptr);
    ASSERT_TRUE(seen);
    ASSERT_FALSE(grabbed.isNull());
    EXPECT_GE(testsupport::sampledColourCount(widget), 2);
    EXPECT_GE(testsupport::sampledColourCount(grabbed), 2);
}

TEST(XmlEditOnScreenChild, TupletWidgetGrabsNonEmpty)
{
    using namespace xmleditonscreentest;
    if (!qEnvironmentVariableIsSet(kChildMarker))
        GTEST_SKIP() << "runs only on the virtual screen of XmlEditOnScreen";
    ZoreduvTupletWidget widget;
    widget.setTuplet(Tuplet(3));
    widget.setTailVisible(true);
    widget.resize(240, 120);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    const QImage grabbed = grabUntilVaried(&widget);
    ASSERT_FALSE(grabbed.isNull());
    EXPECT_GE(testsupport::sampledColourCount(grabbed), 2);
    EXPECT_GE(testsupport::sampledColourCount(widget.grab().toImage()), 2);
}
