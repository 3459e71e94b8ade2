#include "app/PluginManager.h"

#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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
        g_pluginManagerTestWarnings.clear();
        m_previous = qInstallMessageHandler(pluginManagerTestHandler);
    }
    ~PluginManagerTestWarnings() { qInstallMessageHandler(m_previous); }
    QStringList messages() const { return g_pluginManagerTestWarnings; }

private:
    QtMessageHandler m_previous = nullptr;
};

const QString kPluginManagerTestDir = QStringLiteral(ONDIVO_BIN_DIR "/testplugins");

} // namespace

TEST(PluginManager, RegistersInOwnersPointerAndBuildsPathsWithLibrarySuffix)
{
    QPointer<PluginManager> owner;
    auto* manager = new PluginManager(&owner, QStringLiteral("/some/plugins"));
    EXPECT_EQ(owner.data(), manager);
#if defined(Q_OS_WIN)
    EXPECT_EQ(manager->pluginPath(QStringLiteral("morUpdater")), QStringLiteral("/some/plugins/morUpdater.dll"));
#elif !defined(Q_OS_MACOS)
    EXPECT_EQ(manager->pluginPath(QStringLiteral("morUpdater")), QStringLiteral("/some/plugins/morUpdater.so"));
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
    EXPECT_FALSE(guard.isNull());
}

TEST(PluginManager, ReportsAFailedLoadWithTheLoaderTextAndTriesAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile broken(dir.path() + QStringLiteral("/broken") + PluginManager::librarySuffix());
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a library");
    broken.close();

    PluginManager manager(nullptr, dir.path());
    for (const QString& name : { QStringLiteral("broken"), QStringLiteral("absent") }) {
        SCOPED_TRACE(name.toStdString());
        QStringList messages;
        {
            PluginManagerTestWarnings warnings;
            EXPECT_EQ(manager.plugin(name), nullptr);
            EXPECT_EQ(manager.plugin(name), nullptr);
            messages = warnings.messages();
        }
        QPluginLoader probe(manager.pluginPath(name));
        ASSERT_FALSE(probe.load());
        const QString loaderText = probe.errorString();
        ASSERT_FALSE(loaderText.isEmpty());
        // Each call tried the file again, and each failure carries the
        // loader's explanation.
        ASSERT_EQ(messages.size(), 2);
        for (const QString& message : messages)
            EXPECT_TRUE(message.contains(loaderText)) << message.toStdString();
    }
}
