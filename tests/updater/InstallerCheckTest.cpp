// The installer run: what each outcome of "setup --checkupdates" leaves
// behind (state, "lastCheck", updateFound, the messages) in the automatic
// check and in the check with feedback; which files count as an installer;
// the interval that makes the automatic check due; the installation start.
#include "UpdaterTestKit.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <sys/stat.h>

using namespace updatertest;

namespace {

const QString kNoUpdate = QStringLiteral("Keine Online-Aktualisierung");
const QString kFound = QStringLiteral("Online-Aktualisierung verfügbar");
const QString kAttention = QStringLiteral("Achtung");
const QString kMissing = QStringLiteral("Setup nicht gefunden");

QDate storedLastCheck()
{
    return QSettings().value(QStringLiteral("ondUpdater/lastCheck")).toDate();
}

enum class Place { Program, ParentOnly, None, ProgramFolderOpen, LinkIntoOpenFolder };

struct InstallerCase
{
    const char* name;
    Place place;
    const char* ending;
    int mode;
    bool runs;        // the script is started at all
    int state;        // after either check
    bool lastCheck;   // today stored as "lastCheck"
    bool found;       // updateFound in the automatic check
    QStringList autoBoxes;
    QStringList feedbackBoxes;
};

} // namespace

class InstallerOutcome : public UpdaterFixture
{
protected:
    void place(const InstallerCase& c)
    {
        const QString open = m_tmp.path() + QStringLiteral("/open");
        switch (c.place) {
        case Place::Program:
            writeInstaller(m_programDir, QString::fromLatin1(c.ending), c.mode);
            break;
        case Place::ParentOnly:
            writeInstaller(m_tmp.path(), QString::fromLatin1(c.ending), c.mode);
            break;
        case Place::None:
            break;
        case Place::ProgramFolderOpen:
            writeInstaller(m_programDir, QString::fromLatin1(c.ending), c.mode);
            ASSERT_EQ(::chmod(QFile::encodeName(m_programDir).constData(), 0777), 0);
            break;
        case Place::LinkIntoOpenFolder:
            writeInstaller(open, QString::fromLatin1(c.ending), c.mode);
            ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
            ASSERT_TRUE(QFile::link(open + QStringLiteral("/setup"), m_programDir + QStringLiteral("/setup")));
            break;
        }
    }
    // Where the script would log its runs.
    QString logDir(const InstallerCase& c) const
    {
        if (c.place == Place::ParentOnly)
            return m_tmp.path();
        if (c.place == Place::LinkIntoOpenFolder)
            return m_tmp.path() + QStringLiteral("/open");
        return m_programDir;
    }
};

TEST_F(InstallerOutcome, EachOutcomeInTheAutomaticCheckAndInTheCheckWithFeedback)
{
    const QList<InstallerCase> cases = {
        {"exits with 0", Place::Program, "exit 0", 0755, true, 1, true, true, {kFound}, {kFound}},
        {"exits with 5", Place::Program, "exit 5", 0755, true, 0, true, false, {}, {kNoUpdate}},
        {"kills itself", Place::Program, "kill -KILL $$", 0755, true, 2, false, false, {}, {kAttention}},
        {"missing", Place::None, "", 0755, false, 2, false, false, {}, {kMissing}},
        {"group-writable", Place::Program, "exit 0", 0775, false, 2, false, false, {}, {kMissing}},
        {"writable by others", Place::Program, "exit 0", 0757, false, 2, false, false, {}, {kMissing}},
        {"not executable", Place::Program, "exit 0", 0644, false, 2, false, false, {}, {kMissing}},
        {"only in the parent folder", Place::ParentOnly, "exit 0", 0755, false, 2, false, false, {}, {kMissing}},
        {"in a folder others can write", Place::ProgramFolderOpen, "exit 0", 0755, false, 2, false, false, {},
         {kMissing}},
        {"linked into a folder others can write", Place::LinkIntoOpenFolder, "exit 0", 0755, false, 2, false, false,
         {}, {kMissing}},
    };
    const QDate today(2026, 5, 20);
    QWidget host;
    m_updater->setParentWidget(&host);
    m_updater->setAppName(QStringLiteral("Ondivo Test"));
    // As the host does: a found update is shown at once.
    QObject::connect(m_plugin, SIGNAL(updateFound()), m_plugin, SLOT(showUpdateDialog()));
    for (const InstallerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh program folder for each case.
        QDir(m_tmp.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_programDir));
        QSettings().clear();
        setToday(today);
        place(c);

        ModalRecorder recorder;
        recorder.answer = QMessageBox::No;
        QSignalSpy found(m_plugin.data(), SIGNAL(updateFound()));
        m_updater->check();
        EXPECT_TRUE(m_updater->checkStarted());
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(m_updater->updateState(), c.state);
        EXPECT_EQ(storedLastCheck().isValid(), c.lastCheck);
        if (c.lastCheck) {
            EXPECT_EQ(storedLastCheck(), today);
        }
        EXPECT_EQ(found.count(), c.found ? 1 : 0);
        EXPECT_EQ(recorder.titles(), c.autoBoxes);
        const QStringList autoRuns = loggedArguments(logDir(c));
        EXPECT_EQ(autoRuns.size(), c.runs ? 1 : 0);
        if (c.runs) {
            EXPECT_EQ(autoRuns.value(0), QStringLiteral("--checkupdates|") + logDir(c));
        }

        // The same installer asked from the settings dialog.
        QSettings().clear();
        recorder.boxes.clear();
        searchNow(recorder);
        EXPECT_EQ(m_updater->updateState(), c.state);
        EXPECT_EQ(storedLastCheck().isValid(), c.lastCheck);
        EXPECT_EQ(recorder.titles(), c.feedbackBoxes);
        EXPECT_FALSE(QSettings().contains(QStringLiteral("ondUpdater/interval")));
        EXPECT_EQ(loggedArguments(logDir(c)).size(), c.runs ? 2 : 0);
        for (const SeenBox& box : recorder.boxes)
            EXPECT_EQ(box.parent, &host);
    }
}

TEST_F(UpdaterFixture, MessagesNameTheProgramAndStandOverTheParent)
{
    QWidget host;
    m_updater->setParentWidget(&host);
    m_updater->setAppName(QStringLiteral("Ondivo <b>Test</b>"));
    ModalRecorder recorder;
    recorder.answer = QMessageBox::No;

    m_updater->showUpdateDialog(); // still undetermined
    writeInstaller(m_programDir, QStringLiteral("exit 5"));
    searchNow(recorder);
    writeInstaller(m_programDir, QStringLiteral("exit 0"));
    searchNow(recorder);

    ASSERT_EQ(recorder.boxes.size(), 3);
    EXPECT_EQ(recorder.boxes[0].title, QStringLiteral("Achtung"));
    EXPECT_EQ(recorder.boxes[0].text,
              QStringLiteral("Es konnte nicht ermittelt werden, ob ein Online-Aktualisierung für Ondivo <b>Test</b> "
                             "verfügbar ist."));
    EXPECT_EQ(recorder.boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(recorder.boxes[1].text,
              QStringLiteral("Für Ondivo <b>Test</b> ist zur Zeit keine Online-Aktualisierung verfügbar."));
    EXPECT_EQ(recorder.boxes[1].icon, QMessageBox::Information);
    EXPECT_EQ(recorder.boxes[2].text,
              QStringLiteral("Für Ondivo <b>Test</b> ist eine Online-Aktualisierung verfügbar. Möchten Sie diese "
                             "jetzt installieren?\nDas Programm muss dafür beendet werden."));
    EXPECT_EQ(recorder.boxes[2].icon, QMessageBox::Question);
    for (const SeenBox& box : recorder.boxes) {
        EXPECT_EQ(box.parent, &host);
        EXPECT_EQ(box.format, Qt::PlainText); // a program name is never read as markup
    }
}

TEST_F(UpdaterFixture, IntervalDecidesWhetherTheAutomaticCheckIsDue)
{
    struct Row
    {
        const char* name;
        QVariant interval; // invalid: key absent
        QDate lastCheck;   // invalid: key absent
        QDate today;
        bool due;
    };
    const QDate day(2026, 5, 20);
    const QList<Row> rows = {
        {"absent, never checked", QVariant(), QDate(), day, true},
        {"absent = monthly, 30 days ago", QVariant(), QDate(2026, 4, 21), day, false},
        {"absent = monthly, a month ago", QVariant(), QDate(2026, 4, 20), day, true},
        {"daily, today", 1, day, day, false},
        {"daily, yesterday", 1, day.addDays(-1), day, true},
        {"weekly, 6 days ago", 2, day.addDays(-6), day, false},
        {"weekly, 7 days ago", 2, day.addDays(-7), day, true},
        {"monthly from 31 January, on 27 February", 3, QDate(2026, 1, 31), QDate(2026, 2, 27), false},
        {"monthly from 31 January, on 28 February", 3, QDate(2026, 1, 31), QDate(2026, 2, 28), true},
        {"monthly from 31 January in a leap year, on 28 February", 3, QDate(2028, 1, 31), QDate(2028, 2, 28), false},
        {"monthly from 31 January in a leap year, on 29 February", 3, QDate(2028, 1, 31), QDate(2028, 2, 29), true},
        {"never, never checked", 0, QDate(), day, false},
        {"never, checked long ago", 0, QDate(2020, 1, 1), day, false},
        {"an unknown code counts as due", 9, day, day, true},
        {"a last check in the future is not due", 1, day.addDays(3), day, false},
    };
    writeInstaller(m_programDir, QStringLiteral("exit 5"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(m_programDir + QStringLiteral("/args.log"));
        QSettings settings;
        settings.clear();
        if (row.interval.isValid())
            settings.setValue(QStringLiteral("ondUpdater/interval"), row.interval);
        if (row.lastCheck.isValid())
            settings.setValue(QStringLiteral("ondUpdater/lastCheck"), row.lastCheck);
        settings.sync();
        setToday(row.today);

        ModalRecorder recorder;
        m_updater->check();
        EXPECT_EQ(m_updater->checkStarted(), row.due);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(loggedArguments(m_programDir).size(), row.due ? 1 : 0);
        EXPECT_TRUE(recorder.boxes.isEmpty());
        EXPECT_EQ(QSettings().value(QStringLiteral("ondUpdater/lastCheck")).toDate(),
                  row.due ? row.today : row.lastCheck);
    }
}

TEST_F(UpdaterFixture, YesStartsTheInstallationDetachedOnlyWhenTheHostQuits)
{
    writeInstaller(m_programDir, QStringLiteral("exit 0"));
    ModalRecorder recorder;
    recorder.answer = QMessageBox::Yes;
    QuitAnswerer host;
    // As the host connects it: by signature, a direct call with the flag.
    ASSERT_TRUE(QObject::connect(m_plugin.data(), SIGNAL(requestQuit(bool&)), &host, SLOT(on_requestQuit(bool&))));
    const QString checkRun = QStringLiteral("--checkupdates|") + m_programDir;

    // The host refuses to quit: nothing is started, nothing more is shown.
    host.allowQuit = false;
    searchNow(recorder);
    EXPECT_EQ(recorder.titles(), QStringList{kFound});
    EXPECT_EQ(host.asked, 1);
    QTest::qWait(300); // a detached start would have logged by now
    EXPECT_EQ(loggedArguments(m_programDir), QStringList{checkRun});

    // The host quits: "setup --updater" runs detached in its own folder.
    host.allowQuit = true;
    recorder.boxes.clear();
    m_updater->showUpdateDialog();
    EXPECT_EQ(recorder.titles(), QStringList{kFound});
    EXPECT_EQ(host.asked, 2);
    EXPECT_TRUE(testsupport::waitUntil([this] { return loggedArguments(m_programDir).size() == 2; }));
    EXPECT_EQ(loggedArguments(m_programDir),
              (QStringList{checkRun, QStringLiteral("--updater|") + m_programDir}));
    EXPECT_EQ(recorder.boxes.size(), 1);

    // Without an installer the installation does not even ask the host.
    QFile::remove(m_programDir + QStringLiteral("/setup"));
    m_updater->startUpdate();
    EXPECT_EQ(host.asked, 2);
    EXPECT_EQ(recorder.boxes.size(), 1);
}

TEST_F(UpdaterFixture, AnInstallerThatCannotStartLeavesTheStateAndShowsNothing)
{
    const QDate day(2026, 5, 20);
    setToday(day);
    writeInstaller(m_programDir, QStringLiteral("exit 5"));
    ModalRecorder recorder;
    m_updater->check();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(m_updater->updateState(), 0);

    // A trusted file whose interpreter does not exist: the run never starts.
    QFile file(m_programDir + QStringLiteral("/setup"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("#!/nonexistent/interpreter\n");
    file.close();
    QSettings().setValue(QStringLiteral("ondUpdater/interval"), 1);
    setToday(day.addDays(1));
    m_updater->check();
    EXPECT_TRUE(m_updater->checkStarted());
    ASSERT_TRUE(waitIdle());
    searchNow(recorder);
    EXPECT_EQ(m_updater->updateState(), 0);
    EXPECT_EQ(QSettings().value(QStringLiteral("ondUpdater/lastCheck")).toDate(), day);
    EXPECT_TRUE(recorder.boxes.isEmpty());
}
