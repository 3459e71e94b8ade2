// The help on a virtual screen, with the viewer started as the program
// starts it. F1 in the main window, in the new-project dialog and in the
// settings dialog reaches a stand-in viewer (a small program of the tests
// that logs its arguments, LANG, process id and every command line); the
// real viewer is started once on the built help collection and must show the
// asked topic: the text at the top of its page, selected with the mouse and
// read back from the screen's primary selection, holds the topic's heading
// as the collection has it (an empty page or another topic fails). The test
// program runs itself on the screen for these parts; every viewer is ended
// by its process id when a part ends, passed or not.

#include "VirtualScreen.h"
#include "RequiredTools.h"
#include "Wait.h"

#include "document/RecogAudioSource.h"
#include "dialogs/ConfigDlg.h"
#include "frame/ConfigManager.h"
#include "frame/HelpManager.h"
#include "help/QtAssistant.h"
#include "dialogs/CreateRecogDocDlg.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpEngineCore>
#include <QList>
#include <QListWidget>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUrl>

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

// The heading text of the anchor `topic` on the page at address, read from a
// copy of the collection (the help engine may write into it) as the viewer
// reads it; empty with *error when it cannot be found.
QString headingOfTopic(const QString& collection, const QString& address, const QString& topic, QString* error)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return QString();
    }
    const QFileInfo built(collection);
    const QString documentation = built.completeBaseName() + QStringLiteral(".qch");
    const QString copy = dir.filePath(built.fileName());
    if (!QFile::copy(collection, copy)
        || !QFile::copy(built.absolutePath() + QLatin1Char('/') + documentation, dir.filePath(documentation))) {
        *error = QStringLiteral("cannot copy the collection %1 and %2 into %3")
                     .arg(collection, documentation, dir.path());
        return QString();
    }
    QString page;
    {
        QHelpEngineCore engine(copy);
        if (!engine.setupData()) {
            *error = QStringLiteral("the help engine cannot read the copy of the collection: ") + engine.error();
            return QString();
        }
        page = QString::fromUtf8(engine.fileData(QUrl(address)));
    }
    const QRegularExpression heading(
        QStringLiteral("<h[1-6][^>]*>\\s*<a name=\"%1\"></a>(.*?)</h[1-6]>").arg(QRegularExpression::escape(topic)),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = heading.match(page);
    if (!m.hasMatch()) {
        *error = QStringLiteral("no heading with the anchor %1 on the page (%2 characters)").arg(topic).arg(page.size());
        return QString();
    }
    return QTextDocumentFragment::fromHtml(m.captured(1)).toPlainText().simplified();
}

// Runs xdotool on this program's screen while the event loop goes on; its
// standard output, or null when it could not run or failed.
QByteArray xdotool(const QStringList& args)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), args);
    if (!process.waitForStarted(10000))
        return QByteArray();
    testsupport::waitFor([&process]() { return process.state() == QProcess::NotRunning; }, 20000);
    testsupport::endProcess(process);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QByteArray();
    const QByteArray out = process.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

// The geometry of the visible top-level window of process pid on this
// screen; null when it has none (yet).
QRect viewerWindow(qint64 pid)
{
    const QByteArray found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                      QString::number(pid)});
    const QByteArray window = found.split('\n').value(0).trimmed();
    if (window.isEmpty())
        return QRect();
    const QString geometry = QString::fromLatin1(
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::fromLatin1(window)}));
    const QRegularExpression shell(QStringLiteral("X=(-?\\d+)\\s+Y=(-?\\d+)\\s+WIDTH=(\\d+)\\s+HEIGHT=(\\d+)"));
    const QRegularExpressionMatch m = shell.match(geometry);
    if (!m.hasMatch())
        return QRect();
    return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

// The text at the top of the page the viewer (process pid) shows, as the
// viewer itself hands it out: the mouse is pressed on the page's right
// margin (the contents pane is on the left) and dragged up to the window's
// top edge, which selects the page's text from its first visible line (and
// the strip above it as high as the window's bars) down to the press; the
// viewer offers the selection as the screen's primary selection, which this
// program reads. Mouse input reaches a window without a window manager; keys
// do not reliably. No plain click is sent: on a link it would leave the
// page. A press on a picture selects no text, and one on a glyph inside the
// last selection would drag that away, so each try presses at another
// height (never twice in a row at one point, which could count as a double
// click). This program never takes the selection itself (with the stale
// time stamp of a program without windows it could keep a text of its own
// while the viewer owns the selection); a try ends when the selection
// changes owner or time stamp, or after a few seconds, and its text is read
// once. The tries go on until the text holds `expected` or timeoutMs pass;
// the last text read is returned, empty with *error when none came.
QString textAtTopOfViewerPage(qint64 pid, const QString& expected, int timeoutMs, QString* error)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) {
        *error = QStringLiteral("the screen has no primary selection");
        return QString();
    }
    int changes = 0;
    const QMetaObject::Connection counting =
        QObject::connect(clipboard, &QClipboard::changed, [&changes](QClipboard::Mode mode) {
            if (mode == QClipboard::Selection)
                ++changes;
        });
    // Heights of the press as fractions of the window's height.
    const QList<double> pressHeights{0.5, 0.6, 0.4, 0.7, 0.3};
    QString lastText;
    QRect window;
    int attempt = 0;
    testsupport::waitFor(
        [&]() {
            window = viewerWindow(pid);
            if (window.width() < 200 || window.height() < 200)
                return false;
            const int x = window.left() + window.width() * 95 / 100;
            const int press = window.top() + int(window.height() * pressHeights.at(attempt++ % pressHeights.size()));
            const int top = window.top() + 2;
            QStringList args{QStringLiteral("mousemove"), QString::number(x), QString::number(press),
                             QStringLiteral("mousedown"), QStringLiteral("1")};
            for (int step = 1; step <= 8; ++step)
                args << QStringLiteral("mousemove") << QString::number(x)
                     << QString::number(press - (press - top) * step / 8);
            args << QStringLiteral("mouseup") << QStringLiteral("1");
            const int changesBefore = changes;
            xdotool(args);
            testsupport::waitFor([&]() { return changes != changesBefore; }, 3000);
            const QString text = clipboard->text(QClipboard::Selection);
            if (text.trimmed().isEmpty())
                return false;
            lastText = text;
            return text.simplified().contains(expected);
        },
        timeoutMs);
    QObject::disconnect(counting);
    if (lastText.isEmpty())
        *error = window.isNull() ? QStringLiteral("the viewer showed no window")
                                 : QStringLiteral("the viewer's page gave no text to %1 selections with the mouse")
                                       .arg(attempt);
    return lastText;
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
    // The page's text is selected with the mouse through xdotool.
    ONDIVO_REQUIRE_TOOLS("xdotool");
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
    ASSERT_TRUE(help.assistant()->isRunning()) << "the viewer ended by itself";

    // The page shown is the asked topic's: the text at the top of the page
    // holds the topic's heading as the collection has it.
    QString error;
    const QString heading = headingOfTopic(kCollection, kAddress, QStringLiteral("introCanDo"), &error);
    ASSERT_FALSE(heading.isEmpty()) << error.toStdString();
    const QString text = textAtTopOfViewerPage(help.assistant()->processId(), heading, 60000, &error);
    ASSERT_FALSE(text.isEmpty()) << error.toStdString() << " (the screen is kept in " << qPrintable(outDir) << ")";
    EXPECT_TRUE(text.simplified().contains(heading))
        << "the top of the viewer's page does not hold the heading \"" << heading.toStdString() << "\"; it shows ("
        << text.size() << " characters): " << text.simplified().left(300).toStdString();
}
