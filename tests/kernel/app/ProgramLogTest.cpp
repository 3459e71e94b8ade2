// The program's log: the rotated, bounded log file, the switch that lets the
// diagnostics reach standard error, and the program's help text.
#include "app/ProgramLog.h"

#include "ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike to the callers.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Writes more than the files may hold, keeps each line in memory as well, and then compares what
// is left on disk with the tail of that list.
TEST(RotatingLogFile, RotatesAtTheBoundAndKeepsTheNewestOldFiles)
{
    struct Case
    {
        const char* name;
        // Bound for each single file, line ends included.
        qint64 maxBytes;
        // Old files allowed beside the current one; 0 leaves the current file alone.
        int keepOld;
        int lines;
    };
    // The amounts force lines to be dropped: 300 short lines make 2590 bytes with their line ends,
    // against 4 * 200 = 800 allowed, and 50 lines make 390 against 200.
    const Case cases[] = {
        {"three old files", 200, 3, 300},
        {"no old file", 200, 0, 50},
        {"long lines", 64, 2, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("x.log"));
        RotatingLogFile log(path, c.maxBytes, c.keepOld);
        QList<QByteArray> written;
        for (int i = 0; i < c.lines; ++i) {
            QByteArray line = "line " + QByteArray::number(i);
            if (c.maxBytes == 64 && i % 3 == 0)
                line += QByteArray(100, 'x'); // longer than the whole file may be
            ASSERT_TRUE(log.writeLine(line)) << i;
            // Kept uncut and without the line end; the comparisons below shorten it to what the
            // log may hold.
            written.append(line);
        }
        // Every file stays within the bound, and no more files than allowed.
        qint64 total = 0;
        QStringList present = QDir(dir.path()).entryList(QDir::Files);
        // An exact count: the lines written must have filled every old file that is allowed.
        EXPECT_EQ(present.size(), 1 + c.keepOld) << present.join(' ').toStdString();
        for (const QString& name : present) {
            const qint64 size = QFileInfo(dir.filePath(name)).size();
            EXPECT_LE(size, c.maxBytes) << name.toStdString();
            total += size;
        }
        EXPECT_LE(total, (c.keepOld + 1) * c.maxBytes);
        EXPECT_EQ(log.oldPaths().size(), c.keepOld);

        // The newest line is last in the current file; the old files hold the
        // lines before it in order, newest file first.
        QByteArray joined;
        const QStringList old = log.oldPaths();
        // Walked from the back, so that the joined text runs from the oldest kept line to the
        // newest, with the current file last.
        for (int k = old.size() - 1; k >= 0; --k)
            joined += readAll(old.at(k));
        joined += readAll(path);
        const QList<QByteArray> kept = joined.split('\n');
        // One whole line and the empty piece after its line end are the least that can be there;
        // the index size() - 2 below needs both.
        ASSERT_GE(kept.size(), 2);
        EXPECT_EQ(kept.last(), QByteArray()); // every line ends
        // An overlong line is cut to leave one byte for its line end: with a bound of 64, 63 bytes
        // of text remain and fill a file exactly.
        const QByteArray newest = written.last().left(int(c.maxBytes - 1));
        EXPECT_EQ(kept.at(kept.size() - 2), newest);
        // What is kept is a run of the newest lines, without gaps.
        const int firstKept = c.lines - (kept.size() - 1);
        ASSERT_GE(firstKept, 0);
        for (int i = 0; i + 1 < kept.size(); ++i)
            EXPECT_EQ(kept.at(i), written.at(firstKept + i).left(int(c.maxBytes - 1))) << i;
        if (c.keepOld > 0)
            EXPECT_GT(firstKept, 0); // the bound was reached: lines were dropped
    }
}

TEST(RotatingLogFile, AppendsToTheFileOfAnEarlierRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("x.log"));
    {
        // The block ends this object before the next one takes the same path, as between two runs
        // of the program.
        RotatingLogFile first(path, 1000, 2);
        ASSERT_TRUE(first.writeLine("first run"));
    }
    RotatingLogFile second(path, 1000, 2);
    ASSERT_TRUE(second.writeLine("second run"));
    // Both lines make 21 bytes of the 1000 allowed, so opening the file again must neither empty
    // it nor rotate it.
    EXPECT_EQ(readAll(path), QByteArray("first run\nsecond run\n"));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".1")));
}

TEST(ProgramLogSwitch, OptionOrVariableAsksForStandardError)
{
    struct Case
    {
        QStringList arguments;
        const char* variable; // null: not set
        bool verbose;
    };
    // The option counts only in its exact form, so "--verbose=no" does not switch it on. For the
    // variable, an empty text and "0" mean the same as not set.
    const Case cases[] = {
        {{QStringLiteral("ondivopro")}, nullptr, false},
        {{QStringLiteral("ondivopro"), QStringLiteral("--verbose")}, nullptr, true},
        {{QStringLiteral("ondivopro"), QStringLiteral("song.wav")}, "1", true},
        {{QStringLiteral("ondivopro")}, "yes", true},
        {{QStringLiteral("ondivopro")}, "0", false},
        {{QStringLiteral("ondivopro")}, "", false},
        {{QStringLiteral("ondivopro"), QStringLiteral("--verbose=no")}, nullptr, false},
    };
    for (const Case& c : cases) {
        // Starts out empty, so a variable set in the shell that runs the tests has no influence.
        QProcessEnvironment env;
        if (c.variable)
            env.insert(QStringLiteral("ONDIVO_VERBOSE"), QString::fromLatin1(c.variable));
        EXPECT_EQ(ProgramLog::verboseRequested(c.arguments, env), c.verbose)
            << c.arguments.join(' ').toStdString() << " / " << (c.variable ? c.variable : "(unset)");
    }
}

namespace {

// A program of its own, because the exit code, standard error and a fatal message that ends the
// process can only be watched from outside.
const QString kLogHelper = QStringLiteral(ONDIVO_BIN_DIR "/app_instance_helper");

struct LogRun
{
    // Stays -1 until a run has finished, so an unfinished result does not look like success.
    int exitCode = -1;
    QByteArray standardError;
    QStringList lines;
};

// Runs the helper with a home of its own; it sets the log up as the program
// does and says lines diagnostic lines and one warning.
LogRun runLogged(const QString& home, int lines, const QStringList& more, const char* verboseVariable)
{
    QProcessEnvironment env = testsupport::privateHomeEnvironment(home);
    // Removed first, so that a null verboseVariable means "not set" whatever the base environment
    // holds.
    env.remove(QStringLiteral("ONDIVO_VERBOSE"));
    if (verboseVariable)
        env.insert(QStringLiteral("ONDIVO_VERBOSE"), QString::fromLatin1(verboseVariable));
    testsupport::ChildProcess p;
    p.start(kLogHelper, QStringList{QStringLiteral("--log-lines=%1").arg(lines)} + more, env);
    LogRun run;
    // Comes before the output is read, so that nothing the helper writes late is missed.
    run.exitCode = p.finish();
    run.standardError = p.process().readAllStandardError();
    run.lines = p.lines();
    return run;
}

// Returns the value of the first line "INFO name=value": "INFO logFile=x.log" gives "x.log" for
// logFile. The "=" in the prefix keeps a longer name with the same beginning from matching.
// Without such a line the result is a null string, for which isEmpty() is true.
QString infoOf(const LogRun& run, const QString& name)
{
    const QString prefix = QStringLiteral("INFO ") + name + QLatin1Char('=');
    for (const QString& line : run.lines)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QString();
}

} // namespace

TEST(ProgramLogRun, DiagnosticsGoToTheLogFileAndReachStandardErrorOnlyWhenAskedFor)
{
    ASSERT_TRUE(QFile::exists(kLogHelper)) << kLogHelper.toStdString();
    struct Case
    {
        const char* name;
        QStringList arguments;
        const char* variable;
        bool onStderr;
    };
    const Case cases[] = {
        {"quiet", {}, nullptr, false},
        {"option", {QStringLiteral("--verbose")}, nullptr, true},
        {"variable", {}, "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const LogRun run = runLogged(home.path(), 20, c.arguments, c.variable);
        ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
        const QString logFile = infoOf(run, QStringLiteral("logFile"));
        // In the personal data folder of the application name.
        EXPECT_EQ(logFile, home.path() + QStringLiteral("/data/zovadav-software/zovadav ondivo/studio-pro/log/ondivopro.log"));
        const QByteArray log = readAll(logFile);
        // Messages logged before the file is open must not get lost; they have to turn up in it
        // afterwards.
        EXPECT_TRUE(log.contains("said before the log opened"));
        // With 20 lines counted from 0, number 19 is the last one.
        EXPECT_TRUE(log.contains("diagnostic line 19 of the helper"));
        EXPECT_TRUE(log.contains(" W a warning of the helper"));
        // The file gets the text in each case; the switch decides about standard error only, for
        // early messages, diagnostics and warnings alike.
        EXPECT_EQ(run.standardError.contains("diagnostic line 19 of the helper"), c.onStderr)
            << run.standardError.toStdString();
        EXPECT_EQ(run.standardError.contains("said before the log opened"), c.onStderr);
        EXPECT_EQ(run.standardError.contains("a warning of the helper"), c.onStderr);
        // Quiet means no output at all, which also catches text other than the three messages
        // looked for above.
        if (!c.onStderr)
            EXPECT_TRUE(run.standardError.trimmed().isEmpty()) << run.standardError.toStdString();
    }
}

TEST(ProgramLogRun, ManyRunsKeepTheLogFolderBounded)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // About 60 bytes a line: three runs of 8000 lines pass the 1 MiB bound.
    QString logFile;
    // The runs share one home, so each goes on with the files of the one before. Two runs write
    // about 960,000 bytes, still under the bound of 1,048,576, so the third one crosses it.
    for (int run = 0; run < 3; ++run) {
        const LogRun r = runLogged(home.path(), 8000, {}, nullptr);
        ASSERT_EQ(r.exitCode, 0);
        logFile = infoOf(r, QStringLiteral("logFile"));
    }
    ASSERT_FALSE(logFile.isEmpty());
    const QDir folder = QFileInfo(logFile).dir();
    const QStringList files = folder.entryList(QDir::Files);
    EXPECT_TRUE(files.contains(QStringLiteral("ondivopro.log.1"))) << files.join(' ').toStdString();
    // An upper limit rather than an exact count, since this much text need not fill every old file
    // allowed.
    EXPECT_LE(files.size(), 1 + ProgramLog::defaultKeepOld);
    for (const QString& name : files)
        EXPECT_LE(QFileInfo(folder.filePath(name)).size(), ProgramLog::defaultMaxBytes) << name.toStdString();
    // Counted from 0, this is the last line of the last run, so it must be in the current file and
    // not in an old one.
    EXPECT_TRUE(readAll(logFile).contains("diagnostic line 7999 of the helper"));
}

// Nobody asks for standard error here, yet with no log file open it is the only place left for the
// fatal message and the messages that came before it.
TEST(ProgramLogRun, AFatalMessageBeforeTheLogOpensShowsWhatLedToIt)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const LogRun run = runLogged(home.path(), 0, {QStringLiteral("--fatal-before-log")}, nullptr);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.standardError.contains("said before the log opened")) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains("the helper cannot go on")) << run.standardError.toStdString();
}

TEST(ProgramLogRun, HelpNamesTheSwitches)
{
    testsupport::ChildProcess p;
    p.start(kLogHelper, {QStringLiteral("--help")}, QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(p.finish(), 0);
    // Joined into one text, so that the checks do not depend on which line names a switch.
    const QString text = p.lines().join('\n');
    EXPECT_TRUE(text.contains(QStringLiteral("--verbose"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ONDIVO_VERBOSE=1")));
    EXPECT_TRUE(text.contains(QStringLiteral("log/ondivopro.log")));
}
