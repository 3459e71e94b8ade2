/*
 * Exercises the banner, side bar and hint box of the assistant, each built directly by its test
 * and read back through its accessors. Presses and clicks go in as Qt test events; what comes out
 * is seen through a recorder behind the https handler, a translator, a local TCP server or a
 * signal spy. The URL handler, the translator and the settings belong to the whole process, so the
 * tests that change them put them back at the end. Where a handler or translator is in place, an
 * inner block ends the widget's life before that clean-up.
 */
#include "assistant/BannerWidget.h"
#include "assistant/DocHintWidget.h"
#include "assistant/StartSideBar.h"
#include "assistant/WebLinks.h"
#include "managers/DisplayManager.h"
#include "managers/GuiDocManager.h"

#include "../shell/GuiTestKit.h"
#include "help/IconLabel.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QSettings>
#include "TestSupport.h"

#include <gtest/gtest.h>

#include "UrlRecorder.h"

using assistanttest::NoTranslator;
using assistanttest::UrlRecorder;

TEST(BannerWidget, PressOpensThePageAndTheButtonFollowsTheAction)
{
    guitest::GuiScene scene;
    UrlRecorder recorder;
    // Qt hands https addresses opened through QDesktopServices to the recorder's open slot, so the
    // presses start no browser and can be counted.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    {
        BannerWidget banner;
        QTest::mousePress(banner.programLabel(), Qt::RightButton);
        QTest::mousePress(banner.logoLabel(), Qt::LeftButton);
        ASSERT_EQ(recorder.urls.size(), 2);
        EXPECT_EQ(recorder.urls.at(0).toString(), banner.programLabel()->toolTip());
        EXPECT_TRUE(recorder.urls.at(0).toString().startsWith(QStringLiteral("https://")));
        EXPECT_TRUE(recorder.urls.at(1).path().startsWith(QStringLiteral("/home_")));

        EXPECT_FALSE(banner.isDocOpen());
        banner.setDocOpen(true);
        // Setting the same state a second time must leave the banner as it was after the first
        // call.
        banner.setDocOpen(true);
        EXPECT_TRUE(banner.isDocOpen());
        EXPECT_FALSE(banner.wizardPart()->isHidden());
        QAction* wizard = scene.gui->displayManager()->action(DisplayManager::ActWizardMode);
        EXPECT_EQ(banner.wizardButton()->isEnabled(), wizard->isEnabled());
        // Opening a project changes the action, and the button has to follow without a call on the
        // banner.
        scene.gui->guiDocManager()->openFile(QStringLiteral("/tmp/banner.ondprj"));
        EXPECT_TRUE(wizard->isEnabled());
        EXPECT_TRUE(banner.wizardButton()->isEnabled());
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // Only web and help links are handed on.
    EXPECT_FALSE(isOpenableLink(QUrl(QStringLiteral("javascript:alert(1)"))));
    EXPECT_FALSE(isOpenableLink(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_TRUE(isOpenableLink(QUrl(QStringLiteral("help:///_help_contents_"))));
}

TEST(StartSideBar, RowsTranslatedAsNoAreHidden)
{
    guitest::GuiScene scene;
    {
        StartSideBar bar;
        for (int i = 0; i < 6; ++i)
            EXPECT_FALSE(bar.infoRow(i)->isHidden()) << i;
        EXPECT_TRUE(bar.infoLabel(0)->text().contains(QStringLiteral("color: white")));
        EXPECT_TRUE(bar.infoLabel(1)->text().contains(QStringLiteral("help:///_help_contents_")));
    }
    NoTranslator translator;
    translator.dropped = QStringList{QStringLiteral("Mein Zovadav"), QStringLiteral("Videos"), QStringLiteral("Hilfe")};
    qApp->installTranslator(&translator);
    {
        StartSideBar bar;
        EXPECT_TRUE(bar.infoRow(0)->isHidden());
        EXPECT_TRUE(bar.infoRow(3)->isHidden());
        EXPECT_FALSE(bar.infoRow(1)->isHidden()); // the help rows stay
        EXPECT_FALSE(bar.infoRow(5)->isHidden());
    }
    qApp->removeTranslator(&translator);
}

TEST(StartSideBar, FetchesTheNewsAfterEachShowingOnlyWithAnAddress)
{
    guitest::GuiScene scene;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&]() {
        // One newConnection signal can stand for several waiting sockets, so the loop takes them
        // until none is left.
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            ++connections;
            // An empty answer that closes the connection makes a repeated request open a new one,
            // so counting connections counts requests.
            socket->write("HTTP/1.1 404 X\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
            socket->disconnectFromHost();
            // disconnectFromHost() still sends what is buffered; the socket is deleted once it has
            // really closed.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    StartSideBar silent; // no address set: never asks
    QSettings().setValue(QStringLiteral("gui/startSideBar/newsFeedUrl"),
                         QStringLiteral("http://127.0.0.1:%1/feed").arg(server.serverPort()));
    // Both bars are shown with the address stored, but silent was built before that; a count of
    // one shows that it takes no notice of a later setting.
    StartSideBar bar;
    silent.show();
    bar.show();
    // The news are read a second after the showing; a busy machine may take longer.
    EXPECT_TRUE(testsupport::waitUntil([&]() { return connections >= 1; }, 20000));
    QTest::qWait(300); // room for a wrong second request
    EXPECT_EQ(connections, 1);
    bar.hide();
    bar.show();
    EXPECT_TRUE(testsupport::waitUntil([&]() { return connections >= 2; }, 20000));
    EXPECT_EQ(connections, 2);
    QSettings().remove(QStringLiteral("gui/startSideBar"));
}

TEST(DocHintWidget, FoldsAndUnfoldsWithoutACloseButton)
{
    DocHintWidget hint;
    hint.setText(QStringLiteral("Dieses Beispiel wurde nicht nachbearbeitet."));
    // isVisible() is true only for a widget whose window is shown, so the hint must be shown
    // before its label is checked.
    hint.show();
    EXPECT_TRUE(hint.closeButton()->isHidden());
    EXPECT_TRUE(hint.textLabel()->isVisible());
    // Folding and unfolding each emit si_expand once, hence a count of two for the two clicks.
    QSignalSpy spy(&hint, &DocHintWidget::si_expand);
    QTest::mouseClick(hint.expandButton(), Qt::LeftButton);
    EXPECT_FALSE(hint.isExpanded());
    EXPECT_FALSE(hint.textLabel()->isVisible());
    QTest::mouseClick(hint.expandButton(), Qt::LeftButton);
    EXPECT_TRUE(hint.isExpanded());
    EXPECT_TRUE(hint.textLabel()->isVisible());
    EXPECT_EQ(spy.count(), 2);
}
