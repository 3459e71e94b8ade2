// Start-up of the application object in real processes: single instance,
// hand-over of a second start, stale shared blocks, settings and start files.
#include "singleapp/SingleApplicationPrivate.h"

#include "ChildProcess.h"
#include "QtPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QSet>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

namespace {

const QString kHelper = QStringLiteral(ONDIVO_BIN_DIR "/app_instance_helper");

// One run of the helper program with private home, settings and data folders.
class HelperProcess : public testsupport::ChildProcess
{
public:
    // Started from folder when one is given, else from the test's folder.
    HelperProcess(const QString& home, const QStringList& args, const QString& folder = QString())
    {
        if (!folder.isEmpty())
            process().setWorkingDirectory(folder);
        start(kHelper, args, testsupport::privateHomeEnvironment(home));
    }

    QString info(const QString& name) const
    {
        const QStringList values = infos(name);
        return values.isEmpty() ? QStringLiteral("<missing>") : values.first();
    }
    QStringList infos(const QString& name) const
    {
        QStringList result;
        const QString prefix = QStringLiteral("INFO ") + name + QLatin1Char('=');
        for (const QString& l : lines())
            if (l.startsWith(prefix))
                result.append(l.mid(prefix.size()));
        return result;
    }
};

class AppInstance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(QFile::exists(kHelper)) << kHelper.toStdString();
    }
    QString home() const { return m_home.path(); }

    QStringList args(const QStringList& more = {}) const { return more; }
    // Starts the helper that many times at once, each with a file of its own.
    void startAtTheSameMoment(int starts);

    QTemporaryDir m_home;
};

} // namespace

TEST_F(AppInstance, SecondStartHandsFileToFirstAndExitsZero)
{
    HelperProcess first(home(), args());
    ASSERT_FALSE(first.waitForLine(QStringLiteral("FIRST")).isEmpty()) << first.lines().join('\n').toStdString();

    const QString song = home() + QStringLiteral("/song.WAV");
    QFile f(song);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    HelperProcess second(home(), args({song}));
    EXPECT_EQ(second.finish(), 0);
    EXPECT_TRUE(second.lines().contains(QStringLiteral("HANDED"))) << second.lines().join('\n').toStdString();

    // The raw message is "ACTIVATE", a carriage return and the path.
    const QString msg = first.waitForLine(QStringLiteral("MSG"));
    ASSERT_FALSE(msg.isEmpty());
    const QByteArray bytes = QByteArray::fromHex(msg.section(QLatin1Char(' '), 2).toLatin1());
    EXPECT_EQ(bytes, QByteArray("ACTIVATE\r") + song.toUtf8());
    EXPECT_EQ(first.waitForLine(QStringLiteral("OPEN")), QStringLiteral("OPEN ") + song);
}

// A file named relative to the folder a start is made from is that folder's
// file, also when the start hands it over to a first instance that runs from
// another folder holding a file of the same name.
TEST_F(AppInstance, RelativeFileNameIsTakenFromTheFolderOfItsStart)
{
    QStringList folders;
    for (const char* name : {"x", "y", "y/sub"}) {
        ASSERT_TRUE(QDir().mkpath(home() + QLatin1Char('/') + QString::fromLatin1(name)));
        // The folder as the started process sees it (a linked temporary folder
        // is resolved).
        folders << QDir(home() + QLatin1Char('/') + QString::fromLatin1(name)).canonicalPath();
        QFile f(folders.last() + QStringLiteral("/song.WAV"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name);
    }
    const QString x = folders.at(0);
    const QString y = folders.at(1);

    // What each start takes as its file.
    struct Case
    {
        QString folder;
        QString argument;
        QString file;
    };
    const std::vector<Case> cases = {
        {x, QStringLiteral("song.WAV"), x + QStringLiteral("/song.WAV")},
        {x, QStringLiteral("./song.WAV"), x + QStringLiteral("/song.WAV")},
        {x, QStringLiteral("../y/song.WAV"), y + QStringLiteral("/song.WAV")},
        {y, QStringLiteral("sub/../sub/song.WAV"), y + QStringLiteral("/sub/song.WAV")},
        {y, QStringLiteral("none.WAV"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        HelperProcess p(home(), {QStringLiteral("--info"), c.argument}, c.folder);
        ASSERT_EQ(p.finish(), 0);
        EXPECT_EQ(p.info(QStringLiteral("fileToOpen")), c.file);
    }

    HelperProcess first(home(), args({QStringLiteral("song.WAV")}), x);
    ASSERT_FALSE(first.waitForLine(QStringLiteral("FIRST")).isEmpty()) << first.lines().join('\n').toStdString();
    EXPECT_EQ(first.waitForLine(QStringLiteral("OPEN")), QStringLiteral("OPEN ") + x + QStringLiteral("/song.WAV"));

    HelperProcess second(home(), args({QStringLiteral("song.WAV")}), y);
    EXPECT_EQ(second.finish(), 0);
    EXPECT_TRUE(second.lines().contains(QStringLiteral("HANDED"))) << second.lines().join('\n').toStdString();
    // The message names the later start's file by its absolute path.
    const QString msg = first.waitForLine(QStringLiteral("MSG"));
    ASSERT_FALSE(msg.isEmpty());
    const QByteArray bytes = QByteArray::fromHex(msg.section(QLatin1Char(' '), 2).toLatin1());
    EXPECT_EQ(bytes, QByteArray("ACTIVATE\r") + (y + QStringLiteral("/song.WAV")).toUtf8());
    EXPECT_EQ(first.waitForLine(QStringLiteral("OPEN")), QStringLiteral("OPEN ") + y + QStringLiteral("/song.WAV"));
}

TEST_F(AppInstance, SecondStartWithoutFileSendsBareActivate)
{
    HelperProcess first(home(), args());
    ASSERT_FALSE(first.waitForLine(QStringLiteral("FIRST")).isEmpty());

    HelperProcess second(home(), args({QStringLiteral("--no-such-option")}));
    EXPECT_EQ(second.finish(), 0);
    EXPECT_TRUE(second.lines().contains(QStringLiteral("HANDED")));

    // The further instance announced itself first (number 1), then delivered.
    EXPECT_FALSE(first.waitForLine(QStringLiteral("STARTED")).isEmpty());
    const QString msg = first.waitForLine(QStringLiteral("MSG"));
    EXPECT_EQ(msg, QStringLiteral("MSG 1 ") + QString::fromLatin1(QByteArray("ACTIVATE").toHex()));
    // A bare activation names no file: nothing is opened.
    EXPECT_FALSE(first.waitForLine(QStringLiteral("READY")).isEmpty());
    for (const QString& line : first.lines())
        EXPECT_FALSE(line.startsWith(QStringLiteral("OPEN"))) << line.toStdString();
}

TEST_F(AppInstance, StaleBlockOfCrashedFirstInstanceIsTakenOver)
{
    {
        HelperProcess crashed(home(), args());
        ASSERT_FALSE(crashed.waitForLine(QStringLiteral("FIRST")).isEmpty());
        ::kill(pid_t(crashed.process().processId()), SIGKILL);
        crashed.finish();
    }
    // The block still says a first instance runs, but nobody listens.
    HelperProcess next(home(), args());
    EXPECT_FALSE(next.waitForLine(QStringLiteral("FIRST")).isEmpty()) << next.lines().join('\n').toStdString();

    HelperProcess third(home(), args());
    EXPECT_EQ(third.finish(), 0);
    EXPECT_TRUE(third.lines().contains(QStringLiteral("HANDED")));
    // The new first instance hears the third start's (bare) activation.
    const QString heard = next.waitForLine(QStringLiteral("MSG"));
    EXPECT_TRUE(heard.endsWith(QLatin1Char(' ') + QString::fromLatin1(QByteArray("ACTIVATE").toHex())))
        << heard.toStdString();
}

TEST_F(AppInstance, ForeignOrBrokenConnectionsProduceNoMessage)
{
    HelperProcess first(home(), args());
    const QString firstLine = first.waitForLine(QStringLiteral("FIRST"));
    ASSERT_FALSE(firstLine.isEmpty());
    const QString key = firstLine.section(QLatin1Char(' '), 1);

    auto sendRaw = [&](const QByteArray& bytes) {
        QLocalSocket socket;
        socket.connectToServer(home() + QStringLiteral("/tmp/") + key);
        if (!socket.waitForConnected(20000))
            return false;
        socket.write(bytes);
        socket.flush();
        socket.waitForBytesWritten(20000);
        QThread::msleep(300);
        socket.disconnectFromServer();
        return true;
    };

    using VezEdaviv::SingleApplicationPrivate;
    const QByteArray otherKey = SingleApplicationPrivate::connectionMessage(QString(44, QLatin1Char('x')), 'R', 7);
    QByteArray badChecksum = SingleApplicationPrivate::connectionMessage(key, 'R', 7);
    badChecksum[badChecksum.size() - 1] = char(badChecksum.at(badChecksum.size() - 1) ^ 1);
    QByteArray badKind = SingleApplicationPrivate::connectionMessage(key, 'Q', 7);
    ASSERT_TRUE(sendRaw(otherKey + "ACTIVATE"));
    ASSERT_TRUE(sendRaw(badChecksum + "ACTIVATE"));
    ASSERT_TRUE(sendRaw(badKind + "ACTIVATE"));
    ASSERT_TRUE(sendRaw(QByteArray("short")));

    // A valid connection with instance number 300 is delivered with that id.
    ASSERT_TRUE(sendRaw(SingleApplicationPrivate::connectionMessage(key, 'R', 300) + "hello"));
    const QString msg = first.waitForLine(QStringLiteral("MSG"));
    EXPECT_EQ(msg, QStringLiteral("MSG 300 ") + QString::fromLatin1(QByteArray("hello").toHex()));
    for (const QString& line : first.lines())
        EXPECT_FALSE(line.startsWith(QStringLiteral("MSG")) && line != msg) << line.toStdString();
}

// A later start that is held up between its connect and its first bytes (a
// busy machine) is still heard: the first instance waits for the connection
// message instead of dropping the connection after a moment.
TEST_F(AppInstance, ConnectionMessageThatComesLateIsStillHeard)
{
    HelperProcess first(home(), args());
    const QString firstLine = first.waitForLine(QStringLiteral("FIRST"));
    ASSERT_FALSE(firstLine.isEmpty());
    const QString key = firstLine.section(QLatin1Char(' '), 1);

    QLocalSocket socket;
    socket.connectToServer(home() + QStringLiteral("/tmp/") + key);
    ASSERT_TRUE(socket.waitForConnected(20000));
    // Well after the first instance took the connection.
    QThread::msleep(1000);
    using VezEdaviv::SingleApplicationPrivate;
    socket.write(SingleApplicationPrivate::connectionMessage(key, 'R', 9) + "late");
    socket.flush();
    ASSERT_TRUE(socket.waitForBytesWritten(20000) || socket.bytesToWrite() == 0);
    EXPECT_EQ(first.waitForLine(QStringLiteral("MSG")), QStringLiteral("MSG 9 ") + QString::fromLatin1(QByteArray("late").toHex()))
        << first.lines().join('\n').toStdString();
    socket.disconnectFromServer();
}

// Starts at the same moment (several files opened at once): exactly one
// becomes the first instance, every other one hands its file to it, and the
// first instance opens every file exactly once, its own first, however early
// the others reach it.
void AppInstance::startAtTheSameMoment(int count)
{
    std::vector<std::unique_ptr<HelperProcess>> starts;
    QStringList songs;
    for (int i = 0; i < count; ++i) {
        songs << home() + QStringLiteral("/song%1.WAV").arg(i);
        QFile f(songs.last());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (int i = 0; i < count; ++i)
        starts.push_back(std::make_unique<HelperProcess>(home(), args({songs.at(i)})));

    // Each start either hands its file over and ends, or stays as the first.
    HelperProcess* firstInstance = nullptr;
    QString ownSong;
    QStringList handed;
    for (int i = 0; i < count; ++i) {
        HelperProcess& p = *starts[size_t(i)];
        if (!p.waitForLine(QStringLiteral("FIRST")).isEmpty()) {
            EXPECT_EQ(firstInstance, nullptr) << "a second first instance: start " << i;
            firstInstance = &p;
            ownSong = songs.at(i);
            continue;
        }
        EXPECT_EQ(p.finish(), 0) << p.lines().join('\n').toStdString();
        EXPECT_TRUE(p.lines().contains(QStringLiteral("HANDED"))) << p.lines().join('\n').toStdString();
        handed << songs.at(i);
    }
    ASSERT_NE(firstInstance, nullptr);
    EXPECT_EQ(handed.size(), count - 1);
    QStringList opened;
    for (int i = 0; i < count; ++i) {
        const QString line = firstInstance->waitForLine(QStringLiteral("OPEN "));
        if (line.isEmpty())
            break;
        opened << line.mid(5);
    }
    // The handed-over files in the order their messages arrived.
    QStringList arrived{ownSong};
    for (int i = 0; i < handed.size(); ++i) {
        const QString msg = firstInstance->waitForLine(QStringLiteral("MSG "));
        if (msg.isEmpty())
            break;
        const QByteArray bytes = QByteArray::fromHex(msg.section(QLatin1Char(' '), 2).toLatin1());
        arrived << QString::fromUtf8(bytes).section(QChar(13), 1);
    }
    const QString log = firstInstance->lines().join('\n');
    EXPECT_EQ(opened, arrived) << log.toStdString();
    QStringList expected = songs;
    expected.sort();
    opened.sort();
    EXPECT_EQ(opened, expected) << log.toStdString();
}

TEST_F(AppInstance, StartsAtTheSameMomentMakeOneFirstInstance)
{
    startAtTheSameMoment(4);
}

// Eight starts at once: the decision is ordered however many there are (a
// start that makes the block must not set its lock free for the others).
TEST_F(AppInstance, EightStartsAtTheSameMomentMakeOneFirstInstance)
{
    startAtTheSameMoment(8);
}

TEST_F(AppInstance, SeveralInstancesAllowedWithoutFileContinues)
{
    // Settings root: the organisation folder and the application name.
    {
        QSettings settings(home() + QStringLiteral("/config/zovadav-software/zovadav ondivo/studio-pro.conf"),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("app/config/allowSeveralInstances"), true);
    }

    HelperProcess first(home(), args());
    ASSERT_FALSE(first.waitForLine(QStringLiteral("FIRST")).isEmpty());
    HelperProcess second(home(), {QStringLiteral("--quit-after-ms=200")});
    EXPECT_FALSE(second.waitForLine(QStringLiteral("CONTINUES")).isEmpty()) << second.lines().join('\n').toStdString();
    EXPECT_EQ(second.finish(), 0);
}

namespace {

struct LanguageCase
{
    const char* language;
    const char* base;
    const char* help;
    QStringList translators; // relative to the module folder, or resource paths
};

} // namespace

TEST_F(AppInstance, LanguageDecidesTranslatorsAndFolders)
{
    const QString module = home() + QStringLiteral("/tree");
    QDir().mkpath(module + QStringLiteral("/config"));
    const QString song = home() + QStringLiteral("/song.WAV");
    QFile(song).open(QIODevice::WriteOnly);
    const QString noSuffix = home() + QStringLiteral("/README");
    QFile(noSuffix).open(QIODevice::WriteOnly);

    const QString tr = module + QStringLiteral("/translations/");
    const std::vector<LanguageCase> cases = {
        {"de", "de", "de", {tr + "qtbase_de", tr + "qtmultimedia_de", tr + "qtscript_de"}},
        {"gb", "en", "gb", {tr + "ondivoKit_gb", ":/include/transl/include_en", ":/vezEdaviv/transl/vezEdaviv_gb"}},
        {"un", "en", "us", {tr + "ondivoKit_us", ":/include/transl/include_en", ":/vezEdaviv/transl/vezEdaviv_us"}},
        {"fr", "fr", "fr",
         {tr + "qtbase_fr", tr + "qtmultimedia_fr", tr + "qtscript_fr", tr + "ondivoKit_fr",
          ":/include/transl/include_fr", ":/vezEdaviv/transl/vezEdaviv_fr"}},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.language);
        {
            QSettings distrib(module + QStringLiteral("/config/distrib.ini"), QSettings::IniFormat);
            distrib.setValue(QStringLiteral("language"), QString::fromLatin1(c.language));
            QSettings research(module + QStringLiteral("/config/forschung.ini"), QSettings::IniFormat);
            research.setValue(QStringLiteral("forschung"), QStringLiteral("true"));
        }
        HelperProcess p(home(), {QStringLiteral("--info"), QStringLiteral("-moduleDir=") + module, noSuffix, song});
        ASSERT_EQ(p.finish(), 0);
        EXPECT_EQ(p.info(QStringLiteral("language")), QString::fromLatin1(c.language));
        EXPECT_EQ(p.info(QStringLiteral("baseLanguage")), QString::fromLatin1(c.base));
        EXPECT_EQ(p.info(QStringLiteral("helpLanguage")), QString::fromLatin1(c.help));
        EXPECT_EQ(p.infos(QStringLiteral("translator")), c.translators);
        EXPECT_EQ(p.info(QStringLiteral("forschung")), QStringLiteral("true"));
        EXPECT_EQ(p.info(QStringLiteral("recogDocResearchList")), QStringLiteral("true"));
        // The module folder comes from the argument (a development tree); the
        // program's own path and a path without suffix are never the file.
        EXPECT_EQ(p.info(QStringLiteral("moduleDir")), module);
        EXPECT_EQ(p.info(QStringLiteral("developmentTree")), QStringLiteral("true"));
        EXPECT_EQ(p.info(QStringLiteral("examplesDir")), module + QStringLiteral("/examples/full"));
        EXPECT_EQ(p.info(QStringLiteral("fileToOpen")), song);
    }
}

TEST_F(AppInstance, QtsOwnTextsFollowTheLanguageFromTheProgramsTranslations)
{
    // The helper runs from the program's folder, whose translations folder
    // holds Qt's catalogues.
    const QString translations = QStringLiteral(ONDIVO_BIN_DIR "/translations/");
    for (const char* language : {"de", "fr", "es"}) {
        SCOPED_TRACE(language);
        for (const char* module : {"qtbase", "qtmultimedia", "qtscript"})
            EXPECT_TRUE(QFile::exists(translations + QString::fromLatin1(module) + QLatin1Char('_')
                                      + QString::fromLatin1(language) + QStringLiteral(".qm")))
                << module;
    }
    struct Case
    {
        const char* language;
        const char* dialogText;
        const char* errorText;
    };
    const Case cases[] = {
        {"de", "Suchen in:", "Die Datei oder das Verzeichnis konnte nicht gefunden werden"},
        {"us", "Look in:", "No such file or directory"},
    };
    const QString module = QStringLiteral(ONDIVO_BIN_DIR);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // A program folder of the test's own: its config folder names the
        // language; the catalogues come from the program's folder.
        const QString tree = home() + QStringLiteral("/tree-") + QString::fromLatin1(c.language);
        ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/config")));
        ASSERT_TRUE(QFile::link(module + QStringLiteral("/translations"), tree + QStringLiteral("/translations")));
        {
            QSettings distrib(tree + QStringLiteral("/config/distrib.ini"), QSettings::IniFormat);
            distrib.setValue(QStringLiteral("language"), QString::fromLatin1(c.language));
        }
        HelperProcess p(home(), {QStringLiteral("--info"), QStringLiteral("-moduleDir=") + tree});
        ASSERT_EQ(p.finish(), 0);
        EXPECT_EQ(p.info(QStringLiteral("qtDialogText")), QString::fromUtf8(c.dialogText));
        // The system's error text inside the program's own German message.
        EXPECT_TRUE(p.info(QStringLiteral("openError")).endsWith(QStringLiteral("': ") + QString::fromUtf8(c.errorText)))
            << p.info(QStringLiteral("openError")).toStdString();
    }
}

TEST_F(AppInstance, MissingStartFilesGiveDefaultsAndFoldersAreMade)
{
    HelperProcess p(home(), {QStringLiteral("--info"), QStringLiteral("-moduleDir=") + home() + QStringLiteral("/none")});
    ASSERT_EQ(p.finish(), 0);
    EXPECT_EQ(p.info(QStringLiteral("language")), QStringLiteral("de"));
    EXPECT_EQ(p.info(QStringLiteral("forschung")), QStringLiteral("false"));
    EXPECT_EQ(p.info(QStringLiteral("recogDocResearchList")), QStringLiteral("false"));
    EXPECT_EQ(p.info(QStringLiteral("fileToOpen")), QString());
    EXPECT_TRUE(QDir(p.info(QStringLiteral("templatesDir"))).exists());
    EXPECT_TRUE(p.info(QStringLiteral("templatesDir")).startsWith(p.info(QStringLiteral("documentsDir"))));
    EXPECT_TRUE(QDir(p.info(QStringLiteral("tempDir"))).exists());
    EXPECT_TRUE(p.info(QStringLiteral("tempDir")).endsWith(QStringLiteral("/Temp")));
}

TEST_F(AppInstance, SettingsWriteOnlyChangedOrExistingKeys)
{
    const QString conf = home() + QStringLiteral("/config/zovadav-software/zovadav ondivo/studio-pro.conf");
    HelperProcess first(home(), {QStringLiteral("--info"), QStringLiteral("--write-settings")});
    ASSERT_EQ(first.finish(), 0);
    EXPECT_EQ(first.info(QStringLiteral("lastStartedVersion")), QStringLiteral("0"));
    {
        QSettings settings(conf, QSettings::IniFormat);
        EXPECT_EQ(settings.value(QStringLiteral("app/lastStartedVersion")).toInt(), 5);
        // Defaults leave no key behind.
        EXPECT_FALSE(settings.contains(QStringLiteral("app/config/allowSeveralInstances")));
        EXPECT_FALSE(settings.contains(QStringLiteral("app/config/useSystemProxy")));
        settings.setValue(QStringLiteral("app/config/useSystemProxy"), false);
    }
    HelperProcess second(home(), {QStringLiteral("--info"), QStringLiteral("--write-settings")});
    ASSERT_EQ(second.finish(), 0);
    EXPECT_EQ(second.info(QStringLiteral("lastStartedVersion")), QStringLiteral("5"));
    QSettings settings(conf, QSettings::IniFormat);
    // An existing key is kept and written again even with its default value.
    EXPECT_TRUE(settings.contains(QStringLiteral("app/config/useSystemProxy")));
    EXPECT_FALSE(settings.contains(QStringLiteral("app/config/allowSeveralInstances")));
}

TEST_F(AppInstance, StoresOfTheBackslashNameMoveOnceToFolderSeparatedNames)
{
    const QString org = home() + QStringLiteral("/config/zovadav-software");
    const QString dataOrg = home() + QStringLiteral("/data/zovadav-software");
    const QString oldConf = org + QStringLiteral("/zovadav ondivo\\studio-pro.conf");
    const QString newConf = org + QStringLiteral("/zovadav ondivo/studio-pro.conf");
    const QString oldData = dataOrg + QStringLiteral("/zovadav ondivo\\studio-pro");
    const QString newData = dataOrg + QStringLiteral("/zovadav ondivo/studio-pro");
    {
        QSettings settings(oldConf, QSettings::IniFormat);
        settings.setValue(QStringLiteral("app/lastStartedVersion"), 4);
    }
    ASSERT_TRUE(QDir().mkpath(oldData + QStringLiteral("/Temp")));
    {
        QFile kept(oldData + QStringLiteral("/Temp/kept.txt"));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("kept");
    }

    HelperProcess first(home(), {QStringLiteral("--info")});
    ASSERT_EQ(first.finish(), 0);
    // The settings of the old store are read from the new one.
    EXPECT_EQ(first.info(QStringLiteral("lastStartedVersion")), QStringLiteral("4"));
    EXPECT_EQ(first.info(QStringLiteral("settingsFile")), newConf);
    EXPECT_EQ(first.info(QStringLiteral("tempDir")), newData + QStringLiteral("/Temp"));
    EXPECT_FALSE(QFile::exists(oldConf));
    EXPECT_FALSE(QFileInfo::exists(oldData));
    EXPECT_TRUE(QFile::exists(newData + QStringLiteral("/Temp/kept.txt")));

    // No name made from the application name holds a backslash any more.
    QStringList found;
    QDirIterator it(home(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QLatin1Char('\\')))
            found << path;
    }
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();

    // A later old store never replaces the new one; it stays where it is.
    {
        QSettings settings(oldConf, QSettings::IniFormat);
        settings.setValue(QStringLiteral("app/lastStartedVersion"), 3);
    }
    ASSERT_TRUE(QDir().mkpath(oldData));
    HelperProcess second(home(), {QStringLiteral("--info")});
    ASSERT_EQ(second.finish(), 0);
    EXPECT_EQ(second.info(QStringLiteral("lastStartedVersion")), QStringLiteral("4"));
    EXPECT_TRUE(QFile::exists(oldConf));
    EXPECT_TRUE(QFileInfo(oldData).isDir());
    EXPECT_TRUE(QFile::exists(newData + QStringLiteral("/Temp/kept.txt")));
}

TEST_F(AppInstance, DamagedSettingsReadAsDefaults)
{
    {
        QSettings settings(home() + QStringLiteral("/config/zovadav-software/zovadav ondivo/studio-pro.conf"),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("app/config/allowSeveralInstances"), QStringLiteral("vielleicht"));
        settings.setValue(QStringLiteral("app/lastStartedVersion"), 4);
    }
    HelperProcess p(home(), {QStringLiteral("--info")});
    ASSERT_EQ(p.finish(), 0);
    EXPECT_EQ(p.info(QStringLiteral("allowSeveralInstances")), QStringLiteral("false"));
    EXPECT_EQ(p.info(QStringLiteral("lastStartedVersion")), QStringLiteral("4"));
}
