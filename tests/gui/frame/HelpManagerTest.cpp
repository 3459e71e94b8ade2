/*
 * Drives the help system through a fake viewer program and judges it by the log that program
 * writes. In most of the tests, configure() points a manager at temporary folders, a target,
 * action or link is triggered, and waitForLog() polls until the expected lines arrive; commands()
 * then reduces them to the commands sent. Failures are caught as recorded message boxes, and file
 * links through a URL handler that only logs. Key tracking, URL handlers, HOME and the stored
 * settings are process-wide or lie outside the fixture, so tests that change them have to put them
 * back.
 */
#include "frame/HelpManager.h"

#include "MenusTestKit.h"
#include "TranscriptionText.h"
#include "assistant/WebLinks.h"
#include "dialogs/MidiExportDlg.h"
#include "document/RecogDoc.h"
#include "export/MidiExportSettings.h"
#include "document/RecogAudioSource.h"
#include "dialogs/CreateRecogDocDlg.h"
#include "GuiTestKit.h"
#include "managers/GuiDocManager.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "help/QtAssistant.h"
#include "help/TipLabelX.h"
#include "views/ObjManagerInst.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace helpmanagertest {

using menustest::ModalAnswerer;
using menustest::readLines;

// A help manager on a help folder and a viewer folder of the test, with the
// fake viewer and (optionally) the collection and the PDF manual.
class HelpManagerTest : public menustest::SettingsFixture
{
protected:
    // A failed ASSERT in SetUp makes Google Test skip the test body, so no test runs with half of
    // the folders or without the fake viewer. The manager is built last and still uses its default
    // folders until configure() is called.
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ASSERT_TRUE(m_files.isValid());
        m_helpDir = m_files.path() + QStringLiteral("/help");
        m_viewerDir = m_files.path() + QStringLiteral("/viewer");
        ASSERT_TRUE(QDir().mkpath(m_helpDir));
        ASSERT_TRUE(QDir().mkpath(m_viewerDir));
        ASSERT_TRUE(menustest::writeFakeViewer(m_viewerDir));
        m_help = std::make_unique<HelpManager>(&m_owner);
    }
    // The manager goes before the base class cleans up. Key tracking is switched off here as well,
    // because a test that stops early at an ASSERT would otherwise leave it on for the next one.
    void TearDown() override
    {
        m_help.reset();
        ObjManagerInst::setKeyTracking(false);
        SettingsFixture::TearDown();
    }

    // The file names depend on the language, so the files can only be created after the manager
    // has been configured. With withFiles false nothing is created, but files already there stay.
    void configure(const QString& language, bool withFiles = true)
    {
        m_help->configure(language, m_helpDir, m_viewerDir);
        if (withFiles) {
            touch(m_help->collectionFile());
            touch(m_help->pdfFile());
        }
    }
    // Creates an empty file, or empties an existing one, since WriteOnly alone truncates. The
    // folder must exist. The ASSERT returns only from this helper: the calling test is marked as
    // failed but goes on.
    static void touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString logPath() const { return m_viewerDir + QStringLiteral("/viewer.log"); }
    // The log once it holds at least n lines.
    QStringList waitForLog(int n)
    {
        QStringList lines;
        // Keeps the event loop running while it rereads the whole log. After 30 seconds it gives
        // up without a failure and returns what is there, so callers must check the size before
        // they use at().
        QTest::qWaitFor(
            [&]() {
                lines = readLines(logPath());
                return lines.size() >= n;
            },
            30000);
        return lines;
    }
    // Keeps the order of the log and cuts the four characters of the prefix: "CMD show index"
    // becomes "show index", while ARGS and LANG lines are dropped.
    QStringList commands(const QStringList& lines) const
    {
        QStringList cmds;
        for (const QString& l : lines)
            if (l.startsWith(QLatin1String("CMD ")))
                cmds << l.mid(4);
        return cmds;
    }

    QTemporaryDir m_files;
    QString m_helpDir;
    QString m_viewerDir;
    // Declared before m_help and therefore destroyed after it, so the address handed to the
    // manager stays valid for as long as the manager lives.
    QPointer<HelpManager> m_owner;
    std::unique_ptr<HelpManager> m_help;
};

TEST_F(HelpManagerTest, RegistersItselfAndBuildsTheThreeActions)
{
    EXPECT_EQ(m_owner.data(), m_help.get());
    const QStringList texts{QStringLiteral("I&nhalt"), QStringLiteral("&Stichwortsuche"),
                            QStringLiteral("&PDF-Handbuch")};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(m_help->action(i), nullptr);
        EXPECT_EQ(m_help->action(i)->text(), texts.at(i));
        EXPECT_FALSE(m_help->action(i)->statusTip().isEmpty());
    }
    // Compared with Qt's own bindings rather than a fixed key, because the standard help keys
    // differ between platforms.
    EXPECT_EQ(m_help->action(HelpManager::ActContents)->shortcuts(),
              QKeySequence::keyBindings(QKeySequence::HelpContents));
    // The valid indexes are 0 to 2; the first one past the end must give null instead of reading
    // beyond the actions.
    EXPECT_EQ(m_help->action(3), nullptr);
    EXPECT_EQ(m_help->assistant()->executableName(), QStringLiteral("assistant"));
}

TEST_F(HelpManagerTest, LanguageChoosesFilesAddressesAndViewerLanguage)
{
    struct Case
    {
        const char* language;
        const char* files;
        const char* page;
        const char* lang;
    };
    // File names and viewer language are separate choices: "un" takes the us files but runs the
    // viewer in "en", and "gb" has files of its own yet shares "en".
    const Case cases[] = {
        {"un", "ondivopro-us", "ondivoKit-full-us", "en"},
        {"de", "ondivopro-de", "ondivoKit-full-de", "de"},
        {"gb", "ondivopro-gb", "ondivoKit-full-gb", "en"},
        {"fi", "ondivopro-fi", "ondivoKit-full-fi", "fi"},
        // Anything but a plain code falls back to German: no file outside
        // the help folder.
        {"../../etc/x", "ondivopro-de", "ondivoKit-full-de", "de"},
        {"", "ondivopro-de", "ondivoKit-full-de", "de"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The same manager is configured again for each case, so every call has to replace what
        // the previous one left behind. The files need not exist, as only names are compared.
        m_help->configure(QString::fromLatin1(c.language), m_helpDir, m_viewerDir);
        EXPECT_EQ(m_help->collectionFile(), m_helpDir + QLatin1Char('/') + QLatin1String(c.files) + QStringLiteral(".qhc"));
        EXPECT_EQ(m_help->pdfFile(), m_helpDir + QLatin1Char('/') + QLatin1String(c.files) + QStringLiteral(".pdf"));
        EXPECT_EQ(m_help->assistant()->collectionFile(), m_help->collectionFile());
        // One arg() call fills both places of %1, so for "un" the name ondivoKit-full-us appears
        // in the host part and again as the page.
        EXPECT_EQ(m_help->helpAddress(), QStringLiteral("qthelp://example.zovadav-software.%1/doc/%1.html")
                                             .arg(QLatin1String(c.page)));
        EXPECT_EQ(m_help->assistant()->language(), QLatin1String(c.lang));
    }
}

TEST_F(HelpManagerTest, FirstTopicStartsTheViewerOnABlankPageLaterOnesOnlySendTheCommand)
{
    configure(QStringLiteral("un"));
    m_help->openTarget(QStringLiteral("voiceEditor"));
    // A first start logs three lines: the arguments, the language and the first command.
    QStringList lines = waitForLog(3);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.at(0), QStringLiteral("ARGS -collectionFile %1 -enableRemoteControl -showUrl about:blank")
                               .arg(m_help->collectionFile()));
    EXPECT_EQ(lines.at(1), QStringLiteral("LANG en"));
    const QString address = m_help->helpAddress();
    EXPECT_EQ(lines.at(2), QStringLiteral("CMD setSource ") + address + QStringLiteral("#voiceEditor"));

    m_help->openTarget(QStringLiteral("configSave"));
    m_help->action(HelpManager::ActIndex)->trigger();
    // Two commands on top of the first three lines make five. A second start would add its own
    // ARGS line, which the count below would show.
    lines = waitForLog(5);
    EXPECT_EQ(commands(lines), (QStringList{QStringLiteral("setSource ") + address + QStringLiteral("#voiceEditor"),
                                            QStringLiteral("setSource ") + address + QStringLiteral("#configSave"),
                                            QStringLiteral("show index")}));
    int starts = 0;
    for (const QString& l : lines)
        starts += l.startsWith(QLatin1String("ARGS")) ? 1 : 0;
    EXPECT_EQ(starts, 1);
}

// Unlike a topic, the contents need no page loaded first, so the arguments must end without
// -showUrl.
TEST_F(HelpManagerTest, ContentsStartTheViewerWithoutBlankPage)
{
    configure(QStringLiteral("de"));
    m_help->openTarget(QString::fromLatin1(HelpManager::contentsTarget));
    const QStringList lines = waitForLog(3);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.at(0),
              QStringLiteral("ARGS -collectionFile %1 -enableRemoteControl").arg(m_help->collectionFile()));
    EXPECT_EQ(lines.at(1), QStringLiteral("LANG de"));
    EXPECT_EQ(lines.at(2), QStringLiteral("CMD show contents"));
}

TEST_F(HelpManagerTest, HelpLinksOpenOnlyPlainTopicNames)
{
    configure(QStringLiteral("de"));
    struct Case
    {
        const char* url;
        const char* topic; // nullptr: nothing may reach the viewer
    };
    // The refused links must stay ahead of the accepted ones: refusal is checked by the viewer not
    // running, and the first accepted topic starts it. In the first case %0A decodes to a line
    // feed, which would turn one topic into two commands, the second being "show index".
    const Case cases[] = {
        {"help:///a%0Ashow%20index", nullptr},
        {"help:///a%0D%0Ashow%20index", nullptr},
        {"help:///x%20y", nullptr},
        {"help:///topic;rm", nullptr},
        {"help:///", nullptr},
        {"help:///voiceEditor", "voiceEditor"},
        {"help:///config_Save-2", "config_Save-2"},
        // Only the last name of a path reaches the viewer, as a topic.
        {"help:///..%2F..%2Fetc%2Fpasswd", "passwd"},
    };
    QStringList expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Through the system's URL handling, as a link in a rich text does.
        EXPECT_TRUE(QDesktopServices::openUrl(QUrl(QString::fromLatin1(c.url))));
        if (c.topic)
            expected << QStringLiteral("setSource ") + m_help->helpAddress() + QLatin1Char('#') + QLatin1String(c.topic);
        else
            EXPECT_FALSE(m_help->assistant()->isRunning());
    }
    // A command with a line break is dropped whole, even when the viewer runs.
    m_help->assistant()->sendCommand(QStringLiteral("setSource x\nshow index"));
    // Doubles as an end marker: once this command is in the log, a wrongly sent earlier one would
    // have shown up before it.
    m_help->assistant()->sendCommand(QStringLiteral("show contents"));
    expected << QStringLiteral("show contents");
    // Two lines for the start plus four commands, three topics and the closing one, make six.
    const QStringList lines = waitForLog(2 + expected.size());
    EXPECT_EQ(commands(lines), expected);
}

TEST_F(HelpManagerTest, HelpFieldLinksReachTheHelp)
{
    configure(QStringLiteral("de"));
    // Enters through the link function of the help field instead of the system's URL handling;
    // both have to end in the same setSource command.
    EXPECT_TRUE(VezEdaviv::TipLabelX::openLink(QStringLiteral("help:///configExpert")));
    const QStringList lines = waitForLog(3);
    EXPECT_EQ(commands(lines),
              QStringList{QStringLiteral("setSource ") + m_help->helpAddress() + QStringLiteral("#configExpert")});
}

TEST_F(HelpManagerTest, PdfTargetOpensTheManualAndAMissingOneIsNamed)
{
    configure(QStringLiteral("un"));
    // Takes the place of the system's handler for file URLs, so opening the manual is logged
    // instead of starting a PDF program.
    menustest::UrlLog files;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &files, "open");
    m_help->openTarget(QString::fromLatin1(HelpManager::pdfTarget));
    ASSERT_EQ(files.urls.size(), 1);
    EXPECT_EQ(files.urls.first(), QUrl::fromLocalFile(m_helpDir + QStringLiteral("/ondivopro-us.pdf")));

    ASSERT_TRUE(QFile::remove(m_help->pdfFile()));
    // Has to be in place before the call that raises the box, so that title, icon and text can be
    // checked afterwards.
    ModalAnswerer boxes;
    m_help->openTarget(QString::fromLatin1(HelpManager::pdfTarget));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Still the one URL from the first call: a missing manual must not be handed to the system at
    // all.
    EXPECT_EQ(files.urls.size(), 1);
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_EQ(boxes.seen.first().title, QStringLiteral("Aufruf der Hilfe"));
    EXPECT_EQ(boxes.seen.first().icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes.seen.first().text.contains(QStringLiteral("ondivopro-us.pdf")));
}

TEST_F(HelpManagerTest, MissingCollectionOrViewerGivesABoxAndNoViewer)
{
    struct Case
    {
        const char* name;
        bool collection;
        bool viewer;
        const char* textPart;
    };
    const Case cases[] = {
        {"no collection", false, true, "ondivopro-de.qhc"},
        {"no viewer", true, false, "Fehler beim Starten von Qt Assistant"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed only once the manager points at the test's help folder: the
        // folder it starts with is the one beside the test program, where the
        // build puts the real collections.
        configure(QStringLiteral("de"), c.collection);
        // configure() without files only creates nothing, so the removal keeps this case
        // independent of the order of the cases, which share one help folder.
        if (!c.collection)
            QFile::remove(m_help->collectionFile());
        // Has to follow configure(), which sets the viewer folder itself and would undo this.
        if (!c.viewer)
            m_help->assistant()->setViewerDir(m_files.path() + QStringLiteral("/nowhere"));
        ModalAnswerer boxes;
        m_help->openTarget(QStringLiteral("voiceEditor"));
        EXPECT_FALSE(m_help->assistant()->isRunning());
        // Exactly one box: the manager and the viewer class must not both report the same failure.
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_EQ(boxes.seen.first().title, QStringLiteral("Aufruf der Hilfe"));
        EXPECT_EQ(boxes.seen.first().icon, QMessageBox::Critical);
        EXPECT_TRUE(boxes.seen.first().text.contains(QLatin1String(c.textPart))) << boxes.seen.first().text.toStdString();
    }
    // The fake viewer writes its log when it starts, so no log file means that it ran in neither
    // case.
    EXPECT_FALSE(QFileInfo::exists(logPath()));
}

TEST_F(HelpManagerTest, UnsetFolderOrCollectionIsReported)
{
    // Uses the viewer class directly, without a manager that would set folder and collection. The
    // folder is checked before the collection, so setting only the folder moves the error from the
    // first text to the second.
    VezEdaviv::QtAssistant viewer;
    ModalAnswerer boxes;
    EXPECT_FALSE(viewer.showContents());
    viewer.setViewerDir(m_viewerDir);
    EXPECT_FALSE(viewer.showIndex());
    ASSERT_EQ(boxes.seen.size(), 2);
    EXPECT_EQ(boxes.seen.at(0).text, QStringLiteral("Fehler: Verzeichnis wurde nicht gesetzt."));
    EXPECT_EQ(boxes.seen.at(1).text, QStringLiteral("Fehler: Collection-Datei wurde nicht gesetzt."));
}

TEST_F(HelpManagerTest, HelpActionsDoNothingWhileTracking)
{
    configure(QStringLiteral("de"));
    menustest::UrlLog files;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &files, "open");
    // All files exist at this point, so tracking is the only thing left to hold the actions back.
    // Two of them would start the viewer and the third would open a file URL, which is why both
    // are checked below.
    ObjManagerInst::setKeyTracking(true);
    for (int i = 0; i < 3; ++i)
        m_help->action(i)->trigger();
    ObjManagerInst::setKeyTracking(false);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_FALSE(m_help->assistant()->isRunning());
    EXPECT_TRUE(files.urls.isEmpty());
}

TEST_F(HelpManagerTest, SoundHelpOpensTheEditorTopic)
{
    configure(QStringLiteral("de"));
    // The argument does not become the topic: whatever is passed, the voiceEditor page opens.
    m_help->on_soundHelp(QStringLiteral("whatever"));
    const QStringList lines = waitForLog(3);
    EXPECT_EQ(commands(lines),
              QStringList{QStringLiteral("setSource ") + m_help->helpAddress() + QStringLiteral("#voiceEditor")});
}

TEST_F(HelpManagerTest, ChangedViewerFolderRemovesTheCacheFirst)
{
    // A home of the test's own: the generic data folder lies below it.
    const QByteArray oldHome = qgetenv("HOME");
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("HOME", home.path().toLocal8Bit());
    const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Stops the test before it creates or deletes anything if the data folder does not follow
    // HOME, for instance because the environment sets it elsewhere.
    ASSERT_TRUE(generic.startsWith(home.path()));
    const QString cache = generic + QLatin1Char('/') + m_help->assistant()->cacheSubDir();
    // A neighbour of the cache that has to survive both cases, to show that the removal does not
    // reach beyond the cache folder.
    const QString sibling = generic + QStringLiteral("/zovadav-software/keep.txt");

    struct Case
    {
        const char* name;
        bool sameFolder;
        bool removed;
    };
    const Case cases[] = {{"other folder", false, true}, {"same folder", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a manager whose viewer has not been started yet. The new manager is
        // constructed before the assignment destroys the old one, so both exist for a moment.
        m_help = std::make_unique<HelpManager>(&m_owner);
        configure(QStringLiteral("de"));
        // The file lies one level down, so the removal has to work through subfolders.
        ASSERT_TRUE(QDir().mkpath(cache + QStringLiteral("/sub")));
        touch(cache + QStringLiteral("/sub/data.qch"));
        touch(sibling);
        QSettings store(QStringLiteral("zovadav-software"), QStringLiteral("zovadav ondivo/5-pro"));
        // The stored folder decides the case: "/somewhere/else" differs from the current viewer
        // folder and the cache goes, an equal path keeps it.
        store.setValue(QStringLiteral("lastQtAssistantDir"),
                       c.sameFolder ? m_viewerDir : QStringLiteral("/somewhere/else"));
        // The store object stays open while the manager reads and writes the same key, so the
        // value is written out first.
        store.sync();
        m_help->action(HelpManager::ActContents)->trigger();
        EXPECT_TRUE(m_help->assistant()->isRunning());
        EXPECT_EQ(QFileInfo::exists(cache), !c.removed);
        EXPECT_TRUE(QFileInfo::exists(sibling));
        QSettings after(QStringLiteral("zovadav-software"), QStringLiteral("zovadav ondivo/5-pro"));
        // Holds in both cases: after a start the current folder is the remembered one, so the next
        // start from it finds no change.
        EXPECT_EQ(after.value(QStringLiteral("lastQtAssistantDir")).toString(), m_viewerDir);
    }
    // Destroyed while HOME still names the temporary folder; otherwise the manager would live on
    // until TearDown, after that folder is gone.
    m_help.reset();
    qputenv("HOME", oldHome);
}

TEST_F(HelpManagerTest, ViewerStoreOfTheBackslashNameMovesOnce)
{
    const QString org = QStringLiteral("zovadav-software");
    // The two names differ only in the separator. With the slash the store becomes 5-pro.conf
    // inside a folder of its own, as checked below. These QSettings objects serve only to learn
    // the paths.
    const QString oldFile = QSettings(org, QStringLiteral("zovadav ondivo\\5-pro")).fileName();
    const QString newFile = QSettings(org, QStringLiteral("zovadav ondivo/5-pro")).fileName();
    ASSERT_NE(oldFile, newFile);
    EXPECT_TRUE(newFile.endsWith(QStringLiteral("/zovadav-software/zovadav ondivo/5-pro.conf"))) << newFile.toStdString();
    // The move happens only when there is no new store yet, so one left by an earlier run or
    // manager must go first.
    QFile::remove(newFile);
    {
        // The inner block matters: QSettings writes its changes at the latest in its destructor,
        // so the old file exists once the block ends.
        QSettings old(oldFile, QSettings::IniFormat);
        old.setValue(QStringLiteral("lastQtAssistantDir"), QStringLiteral("/from/before"));
    }
    ASSERT_TRUE(QFile::exists(oldFile));
    // Constructing the manager is enough to move the store; configure() is not called here.
    m_help = std::make_unique<HelpManager>(&m_owner);
    EXPECT_FALSE(QFile::exists(oldFile));
    ASSERT_TRUE(QFile::exists(newFile));
    EXPECT_EQ(QSettings(newFile, QSettings::IniFormat).value(QStringLiteral("lastQtAssistantDir")).toString(),
              QStringLiteral("/from/before"));

    // A store under the old name that turns up again never replaces the new one.
    {
        QSettings old(oldFile, QSettings::IniFormat);
        old.setValue(QStringLiteral("lastQtAssistantDir"), QStringLiteral("/older"));
    }
    m_help = std::make_unique<HelpManager>(&m_owner);
    // With a new store in place the old file is neither moved nor deleted, and the value in the
    // new one stays "/from/before".
    EXPECT_TRUE(QFile::exists(oldFile));
    EXPECT_EQ(QSettings(newFile, QSettings::IniFormat).value(QStringLiteral("lastQtAssistantDir")).toString(),
              QStringLiteral("/from/before"));
    // Both stores are removed so that later tests do not find this value.
    QFile::remove(oldFile);
    QFile::remove(newFile);
}

TEST(QtAssistantCache, OnlyAFolderBelowTheDataFolderEndingInTheSubFolder)
{
    struct Case
    {
        const char* sub;
        const char* expected;
    };
    // An empty result means that no folder was accepted. Doubled and trailing slashes are tidied,
    // so "a//b/" gives "/data/a/b". Parts made of dots are refused rather than resolved: "a/../b"
    // gives nothing, although it would end at "/data/b", still below the base.
    const Case cases[] = {
        {"zovadav-software/zovadav ondivo pro 5/doc", "/data/zovadav-software/zovadav ondivo pro 5/doc"},
        {"a//b/", "/data/a/b"},
        {"a/./b", ""},
        {"a\\..\\b", ""},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"../other", ""},
        {"a/../../other", ""},
        {"a/../b", ""},
        {"/etc", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub);
        EXPECT_EQ(VezEdaviv::QtAssistant::cacheDirBelow(QStringLiteral("/data"), QString::fromLatin1(c.sub)),
                  QString::fromLatin1(c.expected));
    }
    // Without a base folder even a plain name is refused, as the result would not lie below any
    // data folder.
    EXPECT_EQ(VezEdaviv::QtAssistant::cacheDirBelow(QString(), QStringLiteral("a")), QString());
}

TEST(QtAssistantCommands, LineBreaksNeverReachTheViewer)
{
    // Not running: nothing is sent and nothing breaks.
    VezEdaviv::QtAssistant viewer;
    viewer.sendCommand(QStringLiteral("show index"));
    EXPECT_FALSE(viewer.isRunning());
    EXPECT_TRUE(HelpManager::isValidTopic(QStringLiteral("configSoundFeedback")));
    // Each entry breaks the rule in one way: empty, blank, line feed, carriage return, slash, dot,
    // a letter outside ASCII, and the fragment sign. fromUtf8 is needed so that "ä" arrives as one
    // letter.
    for (const char* bad : {"", "a b", "a\nb", "a\rb", "a/b", "a.b", "ä", "a#b"})
        EXPECT_FALSE(HelpManager::isValidTopic(QString::fromUtf8(bad))) << bad;
}

} // namespace helpmanagertest

namespace helpmanagertest {

// The help buttons and links of the program reach the GUI object's help
// manager: the creation dialog, the MIDI export dialog and the links of the
// start side bar.
TEST_F(HelpManagerTest, ProgramHelpButtonsAndLinksOpenTheirTopics)
{
    // Gui brings a help manager of its own. The fixture's is dropped first, so that links and
    // buttons can only reach the one under test.
    m_help.reset();
    Gui gui;
    HelpManager* help = gui.helpManager();
    ASSERT_NE(help, nullptr);
    // The fixture's configure() works on m_help, which is null by now, so the folders are set
    // directly. Only the collection is created, because no PDF is opened here.
    help->configure(QStringLiteral("de"), m_helpDir, m_viewerDir);
    touch(help->collectionFile());

    RecogAudioSource info;
    info.valid = true;
    // 10000 samples at 1000 per second describe ten seconds of audio, filled in by hand without a
    // real file.
    info.file.sampleRate = 1000;
    info.file.sampleCount = 10000;
    {
        CreateRecogDocDlg dlg(info);
        dlg.show();
        QTest::mouseClick(dlg.buBox->button(QDialogButtonBox::Help), Qt::LeftButton);
    }
    auto doc = transcriptiontext::doc(QStringLiteral("voice 0: 60@0-1/4"));
    // Handed to the dialog by address, so it has to be declared outside the block and outlive the
    // dialog.
    MidiExportSettings settings;
    {
        MidiExportDlg dlg(doc.get(), &settings);
        dlg.show();
        // The button box is looked up by its object name; if that name changes in the dialog,
        // findChild returns null and the click cannot work.
        QTest::mouseClick(dlg.findChild<QDialogButtonBox*>(QStringLiteral("buBox"))->button(QDialogButtonBox::Help),
                          Qt::LeftButton);
    }
    EXPECT_TRUE(openLink(QUrl(QStringLiteral("help:///guiEdit"))));
    // Start arguments, language and three commands make five lines: all three sources share one
    // viewer, and the commands arrive in the order of the clicks.
    const QStringList lines = waitForLog(5);
    const QString address = help->helpAddress();
    EXPECT_EQ(commands(lines), (QStringList{QStringLiteral("setSource ") + address + QStringLiteral("#introCanDo"),
                                            QStringLiteral("setSource ") + address + QStringLiteral("#exportMidi"),
                                            QStringLiteral("setSource ") + address + QStringLiteral("#guiEdit")}));
}

} // namespace helpmanagertest

namespace helpmanagertest {

TEST(MenusOfTheMainWindow, HelpMenuAndMidiExportAreReachable)
{
    // Done before the Gui is built, so that stored settings from another test cannot influence the
    // window.
    guitest::clearGuiSettings();
    Gui gui;
    auto* help = gui.mainWindow()->findChild<QMenu*>(QStringLiteral("menuHelp"));
    ASSERT_NE(help, nullptr);
    QStringList texts;
    // Separators are left out, so regrouping the menu does not break the test, while a new,
    // renamed or moved entry does.
    for (QAction* a : help->actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("I&nhalt"), QStringLiteral("&Stichwortsuche"),
                                  QStringLiteral("&PDF-Handbuch"), QStringLiteral("&Online-Aktualisierung..."),
                                  QStringLiteral("&Info über zovadav ondivo pro..."),
                                  QStringLiteral("Info über &Qt...")}));
    QAction* midi = gui.guiDocManager()->action(GuiDocManager::ActExportMidi);
    EXPECT_TRUE(midi->isVisible());
    EXPECT_EQ(midi->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
    bool inExportMenu = false;
    // A matching title is not enough: the menu must also hold this very action and be visible
    // itself. One such menu suffices, as the results are joined with "or".
    for (QMenu* menu : gui.mainWindow()->findChildren<QMenu*>())
        inExportMenu = inExportMenu || (menu->title() == QStringLiteral("&Export") && menu->actions().contains(midi)
                                        && menu->menuAction()->isVisible());
    EXPECT_TRUE(inExportMenu);
}

} // namespace helpmanagertest
