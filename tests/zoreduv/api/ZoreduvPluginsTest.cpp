/*
 * Checks how the library finds, reports and releases plug-ins in a folder it is given. The fixture
 * copies built test plug-ins into a temporary folder under chosen file names, since the name
 * decides whether a plug-in is picked up. Files must be in place before the Zoreduv or
 * ZoreduvPluginLoader object reads the folder. Results are then read from the version strings, the
 * loader's errors and captured Qt warnings.
 */
#include "api/Zoreduv.h"
#include "api/ZoreduvPluginLoader.h"

#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The macro must expand to a string literal, as it is joined to the folder name at compile time.
const QString kZoreduvTestPluginDir = QStringLiteral(ONDIVO_BIN_DIR "/testplugins");

QString zoreduvTestPlugin(const QString& target)
{
    return kZoreduvTestPluginDir + QLatin1Char('/') + target + QStringLiteral(".so");
}

// Collects warnings while it lives.
class PluginWarningCapture
{
public:
    // Clearing first keeps lines of an earlier capture out of this one. Create it before the
    // library object, or warnings raised during construction are missed.
    PluginWarningCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(&handler); }
    ~PluginWarningCapture() { qInstallMessageHandler(m_previous); }
    static QStringList warnings() { return s_lines; }

private:
    // Qt takes a plain function pointer here, so the handler and its list are static and captures
    // must not overlap. Messages of other types are dropped while it is installed.
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg)
            s_lines.append(text);
    }
    static QStringList s_lines;
    QtMessageHandler m_previous;
};
QStringList PluginWarningCapture::s_lines;

} // namespace

class ZoreduvPluginsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // A fatal failure in SetUp keeps the test body from running, so unbuilt plug-ins give this
        // hint instead of puzzling version mismatches.
        for (const char* target : { "zoreduv_test_dezivudoz", "zoreduv_test_xpdf" })
            ASSERT_TRUE(QFileInfo::exists(zoreduvTestPlugin(QString::fromLatin1(target))))
                << "build the zoreduv_test_plugins target first";
    }

    // Copies a stand-in plug-in into the plug-ins folder under `name`.
    void install(const QString& target, const QString& name)
    {
        // QFile::copy does not overwrite, so each name can be installed once per test.
        ASSERT_TRUE(QFile::copy(zoreduvTestPlugin(target), m_dir.filePath(name)));
    }

    // Google Test builds a new fixture for each test, so every test starts with an empty folder.
    QTemporaryDir m_dir;
};

TEST_F(ZoreduvPluginsTest, PluginInThePluginsFolderIsFoundAndABrokenOneReported)
{
    install(QStringLiteral("zoreduv_test_dezivudoz"), ZoreduvPluginLoader::pluginFileName(QStringLiteral("Dezivudoz")));
    {
        // The inner scope closes the file, so its bytes are on disk before the library tries to
        // load it.
        QFile broken(m_dir.filePath(ZoreduvPluginLoader::pluginFileName(QStringLiteral("zirorevaz"))));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("this is no shared library");
    }
    // A working plug-in under a name the library does not look for stays unloaded.
    install(QStringLiteral("zoreduv_test_xpdf"), ZoreduvPluginLoader::pluginFileName(QStringLiteral("other")));

    PluginWarningCapture capture;
    Zoreduv lib(QStringLiteral("fr"), m_dir.path());
    EXPECT_EQ(lib.dezivudozVersion(), QStringLiteral("Dezivudoz test (fr)"))
        << "found, and told the library's language";
    EXPECT_TRUE(lib.xpdfVersion().isEmpty());

    bool reported = false;
    // Both fragments must occur in the same warning, which ties the failure to the broken file.
    for (const QString& line : PluginWarningCapture::warnings())
        reported = reported || (line.contains(QStringLiteral("cannot load plugin")) && line.contains(QStringLiteral("zirorevaz")));
    EXPECT_TRUE(reported) << PluginWarningCapture::warnings().join(QLatin1Char('\n')).toStdString();

    ZoreduvPluginLoader loader;
    loader.load(m_dir.path(), QStringLiteral("de"));
    EXPECT_EQ(loader.folder(), QFileInfo(m_dir.path()).canonicalFilePath());
    // One error exactly: the broken file is reported, while the plug-in named "other" is passed
    // over silently.
    ASSERT_EQ(loader.errors().size(), 1);
    EXPECT_TRUE(loader.errors().first().startsWith(ZoreduvPluginLoader::pluginFileName(QStringLiteral("zirorevaz"))));
}

TEST_F(ZoreduvPluginsTest, PdfPluginInstanceIsDeletedWithTheLibrary)
{
    const QString file = ZoreduvPluginLoader::pluginFileName(QStringLiteral("zirorevaz"));
    install(QStringLiteral("zoreduv_test_xpdf"), file);

    auto lib = std::make_unique<Zoreduv>(QStringLiteral("de"), m_dir.path());
    EXPECT_EQ(lib->xpdfVersion(), QStringLiteral("Xpdf test"));
    EXPECT_TRUE(lib->dezivudozVersion().isEmpty());

    // Qt shares one root instance among loaders of the same file, so this yields the object the
    // library uses. QPointer turns null when that object is deleted, which makes the deletion
    // observable after reset().
    QPointer<QObject> instance = QPluginLoader(m_dir.filePath(file)).instance();
    ASSERT_FALSE(instance.isNull());
    lib.reset();
    EXPECT_TRUE(instance.isNull());
}

TEST_F(ZoreduvPluginsTest, MissingPluginsFolderLoadsNothing)
{
    // Only the temporary folder itself exists; nothing creates the path below it.
    const QString missing = m_dir.filePath(QStringLiteral("no/such/plugins"));
    Zoreduv lib(QStringLiteral("de"), missing);
    EXPECT_TRUE(lib.xpdfVersion().isEmpty());
    EXPECT_TRUE(lib.dezivudozVersion().isEmpty());

    ZoreduvPluginLoader loader;
    loader.load(missing, QStringLiteral("de"));
    EXPECT_TRUE(loader.folder().isEmpty());
    EXPECT_EQ(loader.xpdf(), nullptr);
    EXPECT_EQ(loader.dezivudoz(), nullptr);
}
