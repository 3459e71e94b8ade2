/*
 * Checks how PluginManager turns a plug-in name into a library path, loads the library there,
 * hands back its root object and reports a failure. The loading tests use kernel_test_plugin from
 * the build's testplugins folder, copied into temporary folders where it has to lie elsewhere.
 * Failures are seen through Qt's message handler: a guard object installs a handler that appends
 * warnings to one file-wide list, which the tests then read. List and handler belong to the whole
 * process, so two guards must not overlap.
 */
#include "app/PluginManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// File-wide because a Qt message handler is a plain function pointer and cannot carry an object of
// its own.
QStringList g_pluginManagerTestWarnings;

void pluginManagerTestHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        g_pluginManagerTestWarnings.append(message);
}

// Collects the warnings logged while it lives.
class PluginManagerTestWarnings
{
public:
    PluginManagerTestWarnings()
    {
        // Cleared before the handler goes in, so that warnings of an earlier test are not counted
        // again.
        g_pluginManagerTestWarnings.clear();
        m_previous = qInstallMessageHandler(pluginManagerTestHandler);
    }
    ~PluginManagerTestWarnings() { qInstallMessageHandler(m_previous); }
    // Returns a copy, which stays valid after a later guard has cleared the list.
    QStringList messages() const { return g_pluginManagerTestWarnings; }

private:
    QtMessageHandler m_previous = nullptr;
};

const QString kPluginManagerTestDir = QStringLiteral(ONDIVO_BIN_DIR "/testplugins");

} // namespace

TEST(PluginManager, RegistersInOwnersPointerAndBuildsPathsWithLibrarySuffix)
{
    // Being a QPointer, this turns null by itself when the manager is deleted, which the last
    // check relies on.
    QPointer<PluginManager> owner;
    // The folder need not exist, as only paths are built from it. On macOS neither branch below
    // applies and just the registration is checked.
    auto* manager = new PluginManager(&owner, QStringLiteral("/some/plugins"));
    EXPECT_EQ(owner.data(), manager);
#if defined(Q_OS_WIN)
    EXPECT_EQ(manager->pluginPath(QStringLiteral("ondUpdater")), QStringLiteral("/some/plugins/ondUpdater.dll"));
#elif !defined(Q_OS_MACOS)
    EXPECT_EQ(manager->pluginPath(QStringLiteral("ondUpdater")), QStringLiteral("/some/plugins/ondUpdater.so"));
#endif
    delete manager;
    EXPECT_TRUE(owner.isNull());
}

TEST(PluginManager, LoadsAPluginOnceAndKeepsItBeyondItsOwnLife)
{
    const QString file = kPluginManagerTestDir + QStringLiteral("/kernel_test_plugin") + PluginManager::librarySuffix();
    ASSERT_TRUE(QFileInfo::exists(file)) << "build the kernel_test_plugin target first";

    QPointer<PluginManager> owner;
    auto* manager = new PluginManager(&owner, kPluginManagerTestDir);
    QObject* first = manager->plugin(QStringLiteral("kernel_test_plugin"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), QStringLiteral("KernelTestPlugin"));
    EXPECT_EQ(manager->plugin(QStringLiteral("kernel_test_plugin")), first);

    // The manager neither deletes nor unloads its plug-ins.
    QPointer<QObject> guard(first);
    delete manager;
    // The raw pointer could not reveal a deletion; the QPointer would be null if the plug-in's
    // root object had been destroyed.
    EXPECT_FALSE(guard.isNull());
}

TEST(PluginManager, ReportsAFailedLoadWithTheLoaderTextAndTriesAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Right name and suffix but no library inside, so the path is found and the load itself fails.
    // The name "absent" below covers the case without a file.
    QFile broken(dir.path() + QStringLiteral("/broken") + PluginManager::librarySuffix());
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a library");
    broken.close();

    PluginManager manager(nullptr, dir.path());
    for (const QString& name : { QStringLiteral("broken"), QStringLiteral("absent") }) {
        SCOPED_TRACE(name.toStdString());
        QStringList messages;
        {
            // Confined to this block so that the previous handler is back before the probe runs;
            // the texts are copied out while the guard still lives.
            PluginManagerTestWarnings warnings;
            EXPECT_EQ(manager.plugin(name), nullptr);
            EXPECT_EQ(manager.plugin(name), nullptr);
            messages = warnings.messages();
        }
        // A separate loader on the same path supplies the expected text, because its wording
        // depends on the platform.
        QPluginLoader probe(manager.pluginPath(name));
        ASSERT_FALSE(probe.load());
        const QString loaderText = probe.errorString();
        // Every message contains the empty string, so an empty text would make the check below
        // pass for nothing.
        ASSERT_FALSE(loaderText.isEmpty());
        // Each call tried the file again, and each failure carries the
        // loader's explanation.
        ASSERT_EQ(messages.size(), 2);
        for (const QString& message : messages)
            EXPECT_TRUE(message.contains(loaderText)) << message.toStdString();
    }
}

TEST(PluginManager, LoadsNothingFromOutsideTheFolderThroughTheName)
{
    const QString original = kPluginManagerTestDir + QStringLiteral("/kernel_test_plugin") + PluginManager::librarySuffix();
    ASSERT_TRUE(QFileInfo::exists(original)) << "build the kernel_test_plugin target first";

    // <tmp>/plugins is the folder; a copy of a plug-in lies beside it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("plugins")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("outside")));
    ASSERT_TRUE(QFile::copy(original, dir.path() + QStringLiteral("/outside/kernel_test_plugin")
                                          + PluginManager::librarySuffix()));

    PluginManager manager(nullptr, dir.path() + QStringLiteral("/plugins"));
    PluginManagerTestWarnings warnings;
    // Joined to the folder, this name leads to <tmp>/outside/kernel_test_plugin plus the suffix,
    // which exists; a null result therefore means the name was refused, not that the file was
    // missing.
    EXPECT_EQ(manager.plugin(QStringLiteral("../outside/kernel_test_plugin")), nullptr);
    EXPECT_EQ(manager.plugin(QStringLiteral("..\\outside\\kernel_test_plugin")), nullptr);
    EXPECT_EQ(manager.plugin(dir.path() + QStringLiteral("/outside/kernel_test_plugin")), nullptr);
    // One warning for each of the three names: a refusal must not be silent.
    EXPECT_EQ(warnings.messages().size(), 3);
}

TEST(PluginManager, RelativeFolderIsNotSearchedInQtsLibraryPaths)
{
    const QString original = kPluginManagerTestDir + QStringLiteral("/kernel_test_plugin") + PluginManager::librarySuffix();
    ASSERT_TRUE(QFileInfo::exists(original)) << "build the kernel_test_plugin target first";

    // A relative plug-in folder "rel" that does not exist below the working
    // folder, but does below one of Qt's library paths.
    QTemporaryDir work;
    QTemporaryDir libraryPath;
    ASSERT_TRUE(work.isValid());
    ASSERT_TRUE(libraryPath.isValid());
    ASSERT_TRUE(QDir(libraryPath.path()).mkpath(QStringLiteral("rel")));
    ASSERT_TRUE(QFile::copy(original, libraryPath.path() + QStringLiteral("/rel/kernel_test_plugin")
                                          + PluginManager::librarySuffix()));

    // Working folder and library paths belong to the whole process. Until both are restored no
    // ASSERT may follow the change, as it would return early and leave them altered for later
    // tests.
    const QString previousDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    QCoreApplication::addLibraryPath(libraryPath.path());

    // Made while the temporary folder is current, so that "rel" is resolved against that folder.
    PluginManager manager(nullptr, QStringLiteral("rel"));
    const QString path = manager.pluginPath(QStringLiteral("kernel_test_plugin"));
    QObject* outside = nullptr;
    {
        PluginManagerTestWarnings warnings;
        outside = manager.plugin(QStringLiteral("kernel_test_plugin"));
    }

    QCoreApplication::removeLibraryPath(libraryPath.path());
    QDir::setCurrent(previousDir);

    EXPECT_TRUE(QFileInfo(path).isAbsolute()) << path.toStdString();
    // The temporary folder may lie behind a symbolic link, hence the canonical form. "/rel" is
    // appended as text because canonicalPath gives an empty string for a folder that does not
    // exist.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(work.path()).canonicalPath() + QStringLiteral("/rel"));
    EXPECT_EQ(outside, nullptr);
}
