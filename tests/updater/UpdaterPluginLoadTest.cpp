// The built plug-in as the host meets it: loaded from the plug-ins folder,
// cast to its interface, one object per process, its metadata and its
// answers to interface casts by name.
#include "UpdaterTestKit.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaMethod>

using namespace updatertest;

// The metadata is read from the library file without creating the plug-in object. Its own part
// must hold the single entry "Keys", and that entry must be an empty array rather than be missing.
TEST(UpdaterPluginLoad, MetadataNamesTheInterfaceTheClassAndNoKeys)
{
    QPluginLoader loader(pluginFile());
    const QJsonObject meta = loader.metaData();
    EXPECT_EQ(meta.value(QStringLiteral("IID")).toString(), QStringLiteral(ondUpdaterInterface_iid));
    // Pins the macro to its literal text. The comparison above alone would accept whatever text
    // the macro has.
    EXPECT_EQ(QStringLiteral(ondUpdaterInterface_iid), QStringLiteral("example.zovadav-software.ondUpdaterInterface"));
    EXPECT_EQ(meta.value(QStringLiteral("className")).toString(), QStringLiteral("UpdaterPlugin"));
    const QJsonObject own = meta.value(QStringLiteral("MetaData")).toObject();
    EXPECT_EQ(own.keys(), QStringList{QStringLiteral("Keys")});
    EXPECT_TRUE(own.value(QStringLiteral("Keys")).isArray());
    EXPECT_TRUE(own.value(QStringLiteral("Keys")).toArray().isEmpty());
}

// Separate loaders for the same file share one root object. Once that object is deleted, the next
// instance() call creates a new one, which all loaders then return.
TEST_F(UpdaterFixture, TwoInstanceCallsGiveOneObjectAndADeletedOneIsMadeAgain)
{
    QPluginLoader other(pluginFile());
    EXPECT_EQ(other.instance(), m_plugin.data());
    EXPECT_EQ(m_loader.instance(), m_plugin.data());
    EXPECT_EQ(m_updater->qobject(), m_plugin.data());

    delete m_plugin.data();
    QObject* again = other.instance();
    ASSERT_TRUE(again);
    // Both members referred to the deleted object. They are renewed so that the checks below and
    // TearDown() work on the new one.
    m_plugin = again;
    m_updater = qobject_cast<ondUpdaterInterface*>(again);
    ASSERT_TRUE(m_updater);
    EXPECT_EQ(m_loader.instance(), again);
}

TEST_F(UpdaterFixture, MetacastAnswersTheClassTheInterfaceAndItsIdentifier)
{
    QObject* object = m_plugin.data();
    // The interface is a second base beside QObject, so its address may differ from the object's.
    // The casts by name are therefore compared with this pointer, and those to the class and to
    // QObject with the object itself.
    void* asInterface = static_cast<void*>(m_updater);
    EXPECT_EQ(object->qt_metacast("UpdaterPlugin"), static_cast<void*>(object));
    EXPECT_EQ(object->qt_metacast("ondUpdaterInterface"), asInterface);
    EXPECT_EQ(object->qt_metacast(ondUpdaterInterface_iid), asInterface);
    EXPECT_EQ(object->qt_metacast("QObject"), static_cast<void*>(object));
    // A name the plug-in does not implement must give null, even that of a class it uses itself.
    EXPECT_EQ(object->qt_metacast("ConfigDlg"), nullptr);
    EXPECT_EQ(object->qt_metacast("example.zovadav-software.Zoreduv.XpdfInterface"), nullptr);
    EXPECT_STREQ(object->metaObject()->className(), "UpdaterPlugin");
}

// Pins the values a host finds before it sets anything; an update state of 2 stands for
// undetermined.
TEST_F(UpdaterFixture, StartsUndeterminedInGermanWithoutProductAndWithTheApplicationsName)
{
    EXPECT_EQ(m_updater->pluginVersion(), QStringLiteral("1.1.7.0"));
    EXPECT_EQ(m_updater->language(), QStringLiteral("de"));
    EXPECT_TRUE(m_updater->productId().isEmpty());
    EXPECT_EQ(m_updater->updateState(), 2);
    EXPECT_FALSE(m_updater->checkStarted());
    EXPECT_EQ(m_updater->appName(), QCoreApplication::applicationName());

    // The product id is folded to lower case, "Ondivo-PRO" becoming "ondivo-pro", while the
    // application name keeps its spelling.
    m_updater->setProductId(QStringLiteral("Ondivo-PRO"));
    m_updater->setAppName(QStringLiteral("Ondivo Test"));
    EXPECT_EQ(m_updater->productId(), QStringLiteral("ondivo-pro"));
    EXPECT_EQ(m_updater->appName(), QStringLiteral("Ondivo Test"));
}

TEST_F(UpdaterFixture, HostConnectsItsSignalsAndSlotsByTheirSignatures)
{
    // The host connects by name: the signatures are part of the contract.
    const QMetaObject* meta = m_plugin->metaObject();
    for (const char* signal : {"updateFound()", "requestQuit(bool&)"}) {
        // The index is -1 when no signal has exactly this signature. The assertion also protects
        // the method() lookup further down.
        const int index = meta->indexOfSignal(signal);
        ASSERT_GE(index, 0) << signal;
    }
    for (const char* slot : {"check()", "showUpdateDialog()", "showConfigDialog()", "startUpdate()"})
        EXPECT_GE(meta->indexOfSlot(slot), 0) << slot;
    const QMetaMethod quit = meta->method(meta->indexOfSignal("requestQuit(bool&)"));
    // The parameter's name is pinned too. value(0) gives an empty name instead of reading past the
    // end if there is none.
    EXPECT_EQ(quit.parameterNames().value(0), QByteArray("bQuitOk"));
}

// Does without the fixture on purpose: its SetUp() would replace the default installer folder that
// is tested here.
TEST(UpdaterPluginDefaults, WithoutAShippedInstallerEveryCheckEndsUndeterminedAndSilent)
{
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    // No fixture redirects the settings here, so the test does it itself before the plug-in object
    // exists.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QPluginLoader loader(pluginFile());
    QPointer<QObject> plugin = loader.instance();
    auto* updater = qobject_cast<ondUpdaterInterface*>(plugin.data());
    ASSERT_TRUE(updater);
    // The installer is looked for beside the program, where none lies.
    QString dir;
    ASSERT_TRUE(QMetaObject::invokeMethod(plugin.data(), "installerDir", Q_RETURN_ARG(QString, dir)));
    EXPECT_EQ(dir, QCoreApplication::applicationDirPath());
    // A program of that name would be started by the check, so the test stops here if one exists.
    ASSERT_FALSE(QFile::exists(dir + QStringLiteral("/setup")));

    updater->setProductId(QStringLiteral("ondpro"));
    ModalRecorder recorder;
    updater->check();
    EXPECT_TRUE(updater->checkStarted());
    EXPECT_EQ(updater->updateState(), 2);
    // Asked before any event is handled, so this shows that nothing was started, not merely that
    // it ended quickly.
    EXPECT_TRUE(plugin->findChildren<QProcess*>().isEmpty());
    EXPECT_TRUE(plugin->findChildren<QNetworkReply*>().isEmpty());
    // The recorder polls every 20 ms, so 50 ms give it time to notice a late box.
    QTest::qWait(50);
    EXPECT_TRUE(recorder.boxes.isEmpty());
    // A check that could not run must not be noted as done.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("ondUpdater/lastCheck")));
    // The object is shared by the whole process; deleting it lets the next test start with a new
    // one.
    delete plugin.data();
}
