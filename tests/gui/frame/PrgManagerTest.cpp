#include "frame/PrgManager.h"

#include "MenusTestKit.h"
#include "Wait.h"
#include "api/Zoreduv.h"
#include "app/App.h"
#include "app/PluginManager.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "views/ObjManagerInst.h"

#include "ondUpdaterInterface.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace prgmanagertest {

// Ignores every close request of the widget it watches.
class CloseRefuser : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Qt makes the root object of a plug-in file once per process and hands that
// one object to every loader of the file. A test before this one that ran a
// kernel of its own loaded the update plug-in through the kernel's plug-in
// manager and left the object behind with its state (a check already
// started, another host's settings). Deleting it lets the library make a
// fresh one for the next loader.
void dropPlugInRoot(const QString& path)
{
    QPluginLoader loader(path);
    if (loader.load())
        delete loader.instance();
}

class PrgManagerTest : public menustest::SettingsFixture
{
protected:
    void TearDown() override
    {
        ObjManagerInst::setKeyTracking(false);
        SettingsFixture::TearDown();
    }

    // An installer the plug-in trusts (ours, in a folder only we can write):
    // logs its arguments and exits with the given code.
    QString writeInstaller(int exitCode)
    {
        const QString dir = m_dir.path() + QStringLiteral("/installer");
        QDir().mkpath(dir);
        ::chmod(QFile::encodeName(dir).constData(), 0700);
        const QString path = dir + QStringLiteral("/setup");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1/args.log'\nexit %2\n").arg(dir).arg(exitCode).toUtf8());
        file.close();
        ::chmod(QFile::encodeName(path).constData(), 0700);
        return dir;
    }
};

TEST_F(PrgManagerTest, WithoutThePlugInUpdateReportsItAndNothingIsChecked)
{
    QTemporaryDir emptyPlugins;
    PluginManager plugins(nullptr, emptyPlugins.path());
    QPointer<PrgManager> owner;
    PrgManager prg(&owner, &plugins);
    EXPECT_EQ(owner.data(), &prg);
    EXPECT_EQ(prg.updater(), nullptr);

    const QStringList texts{QStringLiteral("&Info über zovadav ondivo pro..."), QStringLiteral("Info über &Qt..."),
                            QStringLiteral("&Online-Aktualisierung...")};
    for (int i = PrgManager::ActInfo; i <= PrgManager::ActUpdate; ++i) {
        ASSERT_NE(prg.action(i), nullptr);
        EXPECT_EQ(prg.action(i)->text(), texts.at(i - 1));
    }
    EXPECT_EQ(prg.action(0), nullptr);
    EXPECT_EQ(prg.action(PrgManager::ActInfo)->menuRole(), QAction::AboutRole);
    EXPECT_EQ(prg.action(PrgManager::ActInfoQt)->menuRole(), QAction::AboutQtRole);

    menustest::ModalAnswerer boxes;
    prg.configureUpdater();
    prg.startUpdateCheck();
    QTest::qWait(200);
    EXPECT_TRUE(boxes.seen.isEmpty());

    prg.action(PrgManager::ActUpdate)->trigger();
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_EQ(boxes.seen.first().title, QStringLiteral("Online-Aktualisierung"));
    EXPECT_EQ(boxes.seen.first().text, QStringLiteral("Das Plugin für die Online-Aktualisierung ist nicht verfügbar."));
    EXPECT_EQ(boxes.seen.first().icon, QMessageBox::Critical);
}

TEST_F(PrgManagerTest, ActionsShowTheirBoxesAndNothingWhileTracking)
{
    Gui gui;
    QTemporaryDir emptyPlugins;
    PluginManager plugins(nullptr, emptyPlugins.path());
    PrgManager prg(nullptr, &plugins);
    menustest::ModalAnswerer boxes;

    ObjManagerInst::setKeyTracking(true);
    for (int i = PrgManager::ActInfo; i <= PrgManager::ActUpdate; ++i)
        prg.action(i)->trigger();
    QTest::qWait(50);
    EXPECT_TRUE(boxes.seen.isEmpty());
    ObjManagerInst::setKeyTracking(false);

    prg.action(PrgManager::ActInfo)->trigger();
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_TRUE(boxes.seen.first().text.contains(QStringLiteral("zovadav ondivo pro")));
    EXPECT_TRUE(boxes.seen.first().text.contains(Zoreduv::version()));
    EXPECT_TRUE(boxes.seen.first().text.contains(App::versionString()));
    prg.action(PrgManager::ActInfoQt)->trigger();
    ASSERT_EQ(boxes.seen.size(), 2);
    EXPECT_TRUE(boxes.seen.at(1).text.contains(QStringLiteral("Qt")));
}

TEST_F(PrgManagerTest, RequestQuitIsTrueOnlyWhenTheMainWindowReallyCloses)
{
    struct Case
    {
        const char* name;
        bool refuse;
    };
    for (const Case& c : {Case{"window closes", false}, Case{"window refuses", true}}) {
        SCOPED_TRACE(c.name);
        Gui gui;
        CloseRefuser refuser;
        if (c.refuse)
            gui.mainWindow()->installEventFilter(&refuser);
        PrgManager prg(nullptr, nullptr);
        bool quitOk = !c.refuse;
        prg.on_requestQuit(quitOk);
        EXPECT_EQ(quitOk, !c.refuse);
        EXPECT_EQ(gui.mainWindow()->isVisible(), c.refuse);
    }
}

// The built plug-in with a fake installer: the check runs after the delay and
// its question appears; a refused quit keeps the setup from starting.
TEST_F(PrgManagerTest, UpdatePlugInAsksAfterTheCheckAndStartsNothingWhenTheWindowStays)
{
    const QString installerDir = writeInstaller(0);
    ASSERT_FALSE(installerDir.isEmpty());
    Gui gui;
    CloseRefuser refuser;
    gui.mainWindow()->installEventFilter(&refuser);

    auto plugins = std::make_unique<PluginManager>(nullptr, QStringLiteral(ONDIVO_BIN_DIR "/plugins"));
    dropPlugInRoot(plugins->pluginPath(QStringLiteral("ondUpdater")));
    auto prg = std::make_unique<PrgManager>(nullptr, plugins.get());
    ASSERT_NE(prg->updater(), nullptr) << "the update plug-in is built into " ONDIVO_BIN_DIR "/plugins";
    QPointer<QObject> plugin = prg->updater()->qobject();
    ASSERT_TRUE(QMetaObject::invokeMethod(plugin, "setInstallerDir", Q_ARG(QString, installerDir)));

    prg->configureUpdater();
    EXPECT_EQ(prg->updater()->productId(), QString::fromLatin1(PrgManager::productCode));
    EXPECT_EQ(prg->updater()->appName(), QStringLiteral("zovadav ondivo pro"));
    EXPECT_EQ(prg->updater()->language(), QStringLiteral("de"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z0-9_-]+$")).match(prg->updater()->productId()).hasMatch());

    menustest::ModalAnswerer boxes;
    boxes.answer = QMessageBox::Yes;
    prg->startUpdateCheck();
    // Not at once: the check waits for its timer.
    EXPECT_FALSE(prg->updater()->checkStarted());
    ONDIVO_ASSERT_WAIT_TRUE(!boxes.seen.isEmpty(), 30000);
    EXPECT_EQ(boxes.seen.first().icon, QMessageBox::Question);
    EXPECT_TRUE(boxes.seen.first().text.contains(QStringLiteral("zovadav ondivo pro")));

    // "Yes" asked the host to quit; the window stayed, so no setup ran.
    QTest::qWait(300);
    EXPECT_TRUE(gui.mainWindow()->isVisible());
    const QStringList calls = menustest::readLines(installerDir + QStringLiteral("/args.log"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("--checkupdates")});

    // The update action opens the plug-in's own settings dialog.
    QString objectName;
    boxes.handler = [&objectName](QWidget* w) {
        objectName = w->objectName();
        if (auto* dlg = qobject_cast<QDialog*>(w))
            dlg->reject();
    };
    const int seenBefore = boxes.seen.size();
    prg->action(PrgManager::ActUpdate)->trigger();
    ASSERT_EQ(boxes.seen.size(), seenBefore + 1);
    EXPECT_EQ(boxes.seen.last().title, QStringLiteral("Online-Aktualisierung"));
    EXPECT_EQ(objectName, QStringLiteral("configDlg"));

    prg.reset();
    plugins.reset();
    delete plugin.data();
}

} // namespace prgmanagertest
