// The help on a virtual screen, with the viewer started as the program
// starts it. F1 in the main window, in the new-project dialog and in the
// settings dialog reaches a stand-in viewer (a small program of the tests
// that logs its arguments, LANG, process id and every command line); the
// real viewer is started once on the built help collection and must show a
// window. The test program runs itself on the screen for these parts; every
// viewer is ended by its process id when a part ends, passed or not.

#include "VirtualScreen.h"
#include "RequiredTools.h"
#include "Wait.h"

#include "export/RecogAudioSource.h"
#include "frame/ConfigDlg.h"
#include "frame/ConfigManager.h"
#include "frame/HelpManager.h"
#include "help/QtAssistant.h"
#include "managers/CreateRecogDocDlg.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/types.h>
#include <unistd.h>

namespace helpviewertest {

const char* const kChildMarker = "ONDIVO_HELP_VIEWER_CHILD";
const QString kStandIn = QStringLiteral(ONDIVO_BIN_DIR "/help_viewer_standin");
const QString kRealViewer = QStringLiteral("/usr/bin/assistant");
const QString kCollection = QStringLiteral(ONDIVO_BIN_DIR "/help/ondivopro-de.qhc");
const QString kAddress = QStringLiteral("qthelp://example.zovadav-software.ondivoKit-full-de/doc/ondivoKit-full-de.html");

// Ends the viewer of the assistant by its process id when the test part
// ends, whether it passed or not.
class ViewerEnder
{
public:
    explicit ViewerEnder(const std::function<qint64()>& pid)
        : m_pid(pid)
    {
    }
    ~ViewerEnder()
    {
        const qint64 pid = m_pid();
        if (pid > 0 && ::kill(pid_t(pid), 0) == 0) {
            ::kill(pid_t(pid), SIGTERM);
            if (!testsupport::waitFor([pid]() { return ::kill(pid_t(pid), 0) != 0; }, 3000))
                ::kill(pid_t(pid), SIGKILL);
        }
    }

private:
    std::function<qint64()> m_pid;
};

QStringList logLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList linesStarting(const QStringList& lines, const QString& prefix)
{
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(prefix))
            out << l.mid(prefix.size());
    return out;
}

// F1 on the widget that has the keyboard focus in window (the window
// itself when none has).
void pressF1(QWidget* window)
{
    window->activateWindow();
    testsupport::waitFor([window]() { return QApplication::activeWindow() == window; }, 5000);
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == window ? focus : window, Qt::Key_F1);
}

} // namespace helpviewertest

using namespace helpviewertest;

TEST(HelpViewerOnScreen, F1ReachesTheViewerFromWindowAndDialogs)
{
    if (qEnvironmentVariableIsSet(kChildMarker))
        GTEST_SKIP() << "inside the virtual screen";
    ONDIVO_REQUIRE_PRESENT(testsupport::VirtualScreen::missingTools());
    ASSERT_TRUE(QFile::exists(kStandIn)) << "help_viewer_standin is not built";
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(1120, 1139, QStringLiteral("1280x1024x24"))) << qPrintable(screen.errorText());
    EXPECT_TRUE(screen.runTestsOnScreen(QStringLiteral("HelpViewerChild.F1*"), kChildMarker, 1, {}, 180000));
}

TEST(HelpViewerOnScreen, TheRealViewerShowsATopicOfTheCollection)
{
    if (qEnvironmentVariableIsSet(kChildMarker))
        GTEST_SKIP() << "inside the virtual screen";
    ONDIVO_REQUIRE_PRESENT(testsupport::VirtualScreen::missingTools());
    ONDIVO_REQUIRE_PRESENT(testsupport::missingFile(kRealViewer, QStringLiteral("the help viewer"),
                                                    QStringLiteral("qt5-assistant")));
    ASSERT_TRUE(QFile::exists(kCollection)) << qPrintable(kCollection) << " is missing (build ondivo_manual)";
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(1140, 1159, QStringLiteral("1280x1024x24"))) << qPrintable(screen.errorText());
    EXPECT_TRUE(screen.runTestsOnScreen(QStringLiteral("HelpViewerChild.RealViewer*"), kChildMarker, 1, {}, 180000));
}

TEST(HelpViewerChild, F1StartsTheViewerOnceAndSendsEachTopic)
{
    if (!qEnvironmentVariableIsSet(kChildMarker))
        GTEST_SKIP() << "runs only on the virtual screen of HelpViewerOnScreen";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString viewerDir = dir.filePath(QStringLiteral("viewer"));
    const QString helpDir = dir.filePath(QStringLiteral("help"));
    ASSERT_TRUE(QDir().mkpath(viewerDir) && QDir().mkpath(helpDir));
    const QString viewer = viewerDir + QStringLiteral("/assistant");
    ASSERT_TRUE(QFile::copy(kStandIn, viewer));
    ASSERT_TRUE(QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString log = dir.filePath(QStringLiteral("viewer.log"));
    qputenv("ONDIVO_VIEWER_LOG", QFile::encodeName(log));

    // The viewer beside the program is preferred; a folder without one
    // leads to Qt's own.
    EXPECT_EQ(HelpManager::defaultViewerDir(viewerDir), viewerDir);
    EXPECT_NE(HelpManager::defaultViewerDir(helpDir), helpDir);

    Gui gui;
    HelpManager* help = gui.helpManager();
    ASSERT_NE(help, nullptr);
    // The test program's folder is not the program's: the help is pointed
    // at the test's folders as the program points it at its own.
    help->configure(QStringLiteral("de"), helpDir, HelpManager::defaultViewerDir(viewerDir));
    {
        QFile collection(help->collectionFile());
        ASSERT_TRUE(collection.open(QIODevice::WriteOnly));
    }
    ViewerEnder ender([help]() { return help->assistant()->processId(); });

    // The main window: the help contents.
    MainWindow* window = gui.mainWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    pressF1(window);
    ONDIVO_ASSERT_WAIT_TRUE(linesStarting(logLines(log), QStringLiteral("line ")).size() >= 1, 30000);
    QStringList lines = logLines(log);
    EXPECT_EQ(linesStarting(lines, QStringLiteral("args ")),
              QStringList{QStringLiteral("-collectionFile ") + helpDir + QStringLiteral("/ondivopro-de.qhc")
                          + QStringLiteral(" -enableRemoteControl")});
    EXPECT_EQ(linesStarting(lines, QStringLiteral("lang ")), QStringList{QStringLiteral("de")});
    EXPECT_EQ(linesStarting(lines, QStringLiteral("pid ")),
              QStringList{QString::number(help->assistant()->processId())});
    EXPECT_EQ(linesStarting(lines, QStringLiteral("line ")), QStringList{QStringLiteral("show contents")});

    // The new-project dialog: the introduction's section on what the
    // program can do.
    {
        RecogAudioSource info;
        info.valid = true;
        info.file.sampleRate = 1000;
        info.file.sampleCount = 10000;
        CreateRecogDocDlg dlg(info, window);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        pressF1(&dlg);
        ONDIVO_EXPECT_WAIT_EQ(linesStarting(logLines(log), QStringLiteral("line ")).size(), 2, 30000);
        dlg.reject();
    }

    // The settings dialog, opened from its menu entry: the topic of the page
    // shown.
    QString pageTopic;
    bool helped = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        auto* dlg = qobject_cast<ConfigDlg*>(QApplication::activeModalWidget());
        if (helped || !dlg || !dlg->isVisible())
            return;
        helped = true;
        poll.stop();
        QListWidget* pages = dlg->pageList();
        QListWidgetItem* playback = nullptr;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->item(i)->text().trimmed() == QStringLiteral("Vorspiel"))
                playback = pages->item(i);
        if (playback) {
            QTest::mouseClick(pages->viewport(), Qt::LeftButton, Qt::NoModifier,
                              pages->visualItemRect(playback).center());
            testsupport::waitFor([&]() { return pages->currentItem() == playback; }, 5000);
            pageTopic = playback->data(ConfigDlg::HelpRole).toString();
            EXPECT_EQ(dlg->helpTarget(), pageTopic);
            pressF1(dlg);
            testsupport::waitFor([&]() { return linesStarting(logLines(log), QStringLiteral("line ")).size() >= 3; },
                                 30000);
        }
        dlg->reject();
    });
    poll.start(50);
    gui.configManager()->action(ConfigManager::ActConfig)->trigger();
    ONDIVO_EXPECT_WAIT_TRUE(helped, 30000);
    poll.stop();
    EXPECT_FALSE(pageTopic.isEmpty()) << "the settings dialog has no page \"Vorspiel\" with a help topic";
    EXPECT_NE(pageTopic, QStringLiteral("config"));

    // One viewer for all: one start, then only the commands.
    lines = logLines(log);
    EXPECT_EQ(linesStarting(lines, QStringLiteral("args ")).size(), 1);
    EXPECT_EQ(linesStarting(lines, QStringLiteral("pid ")).size(), 1);
    EXPECT_EQ(linesStarting(lines, QStringLiteral("line ")),
              (QStringList{QStringLiteral("show contents"),
                           QStringLiteral("setSource ") + kAddress + QStringLiteral("#introCanDo"),
                           QStringLiteral("setSource ") + kAddress + QLatin1Char('#') + pageTopic}));
    EXPECT_TRUE(help->assistant()->isRunning());
}

TEST(HelpViewerChild, RealViewerShowsATopic)
{
    if (!qEnvironmentVariableIsSet(kChildMarker))
        GTEST_SKIP() << "runs only on the virtual screen of HelpViewerOnScreen";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The viewer's cache and settings land in the test's home.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));

    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const int before = testsupport::sampledColourCount(screen->grabWindow(0).toImage());

    HelpManager help(nullptr);
    help.configure(QStringLiteral("de"), QFileInfo(kCollection).absolutePath(), QFileInfo(kRealViewer).absolutePath());
    ASSERT_EQ(help.collectionFile(), kCollection);
    ViewerEnder ender([&help]() { return help.assistant()->processId(); });
    help.openTarget(QStringLiteral("introCanDo"));
    ASSERT_TRUE(help.assistant()->isRunning());

    // The screen shows more than its background once the viewer's window
    // has drawn its page.
    QImage shown;
    const bool drawn = testsupport::waitFor(
        [&]() {
            shown = screen->grabWindow(0).toImage();
            return testsupport::sampledColourCount(shown) > std::max(before, 1) + 30;
        },
        60000);
    QTest::qWait(2000);
    shown = screen->grabWindow(0).toImage();
    const QString outDir = QStringLiteral(ONDIVO_TEST_OUTPUT_DIR);
    QDir().mkpath(outDir);
    shown.save(outDir + QStringLiteral("/help-viewer-topic.png"));
    EXPECT_TRUE(drawn) << "the viewer's window did not show (" << testsupport::sampledColourCount(shown)
                       << " colours; the screen is kept in " << qPrintable(outDir) << ")";
    EXPECT_TRUE(help.assistant()->isRunning()) << "the viewer ended by itself";
}
