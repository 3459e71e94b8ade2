// The transcriber's debug log, in a process of its own for every case: lines
// kept until the options are read, standard error only when verbose, the
// log file, and fatal reports that end the process at once instead of
// waiting on a message box nobody can see.

#include "TranscribeLog.h"

#include "fatal/FatalReport.h"

#include <QApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Every line of transcribeLogSomeLines() in its order.
const char* const kAllLines = "early diagnostic(.|\n)*late diagnostic(.|\n)*a warning(.|\n)*a critical message";

// Ends the child with exit code 2 should a fatal report still wait for its
// box: the case then fails instead of hanging. Far longer than the report
// needs, even on a loaded machine.
void transcribeLogWatchdog()
{
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        std::_Exit(2);
    }).detach();
}

// A log file that the test and its death-test child agree on: the child runs
// the test again up to its case, but keeps the test's home folder. Removed
// before each use.
QString transcribeLogTestFile(const QString& name)
{
    const QString path = QDir::home().filePath(name);
    QFile::remove(path);
    return path;
}

QByteArray transcribeLogFileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Logs one line before and one after the decision, one warning and one
// critical message, then ends normally.
void transcribeLogSomeLines(bool verbose, const QString& logFile)
{
    installTranscribeLog();
    qDebug() << "early diagnostic";
    QString error;
    if (!decideTranscribeLog(verbose, logFile, error)) {
        std::fprintf(stderr, "decide failed: %s\n", qPrintable(error));
        std::_Exit(3);
    }
    qDebug() << "late diagnostic";
    qWarning() << "a warning";
    qCritical() << "a critical message";
    std::fflush(stderr);
    std::_Exit(0);
}

struct FatalCase
{
    const char* what;
    VezEdaviv::FatalLogForm form;  // how the reporter logs before its box
    bool fromWorker;               // reported on a worker thread while the GUI thread runs its loop
    bool verbose;
};

// Reports the case's fatal error as the program's reporters do: the line in
// the log (none for some reporters), then the box that ends the run once
// closed. Nobody closes it here.
void transcribeLogFatal(const FatalCase& c, const QString& message, const QString& logFile)
{
    transcribeLogWatchdog();
    installTranscribeLog();
    watchTranscribeFatalBoxes(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QString error;
    if (!decideTranscribeLog(c.verbose, logFile, error))
        std::_Exit(3);
    VezEdaviv::FatalReport report;
    report.message = message;
    report.title = QStringLiteral("Schwerer Fehler");
    report.text = QStringLiteral(
                      "Bei der Ausführung des Programms ist ein Fehler aufgetreten.\n\n%1\n\nDas Programm wird beendet.")
                      .arg(message);
    report.log = c.form;
    if (c.fromWorker) {
        std::thread([report] { VezEdaviv::reportFatal(report); }).detach();
        QEventLoop loop;
        loop.exec();
    } else {
        VezEdaviv::reportFatal(report);
    }
    std::fprintf(stderr, "the report did not end the process\n");
    std::_Exit(4);
}

} // namespace

TEST(TranscribeLogDeathTest, DiagnosticsReachStandardErrorOnlyWhenVerbose)
{
    using ::testing::AllOf;
    using ::testing::HasSubstr;
    using ::testing::Not;
    EXPECT_EXIT(transcribeLogSomeLines(false, QString()), ::testing::ExitedWithCode(0),
                AllOf(HasSubstr("a critical message"), Not(HasSubstr("diagnostic")), Not(HasSubstr("a warning"))));
    EXPECT_EXIT(transcribeLogSomeLines(true, QString()), ::testing::ExitedWithCode(0),
                ::testing::ContainsRegex(kAllLines));

    // The file gets every line, the kept ones first, whatever goes to the terminal.
    const QString log = transcribeLogTestFile(QStringLiteral("transcribe-lines.log"));
    EXPECT_EXIT(transcribeLogSomeLines(false, log), ::testing::ExitedWithCode(0), Not(HasSubstr("diagnostic")));
    EXPECT_THAT(transcribeLogFileText(log).toStdString(),
                ::testing::ContainsRegex(kAllLines));
}

// A fatal report ends the run with exit code 1 and its text on standard
// error (once, also when verbose) and in the log file, without waiting for a
// box that nobody can close: whether the reporter logs its line first or
// not, on the GUI thread or a worker's.
TEST(TranscribeLogDeathTest, FatalReportEndsTheProcessAtOnce)
{
    using Form = VezEdaviv::FatalLogForm;
    const FatalCase cases[] = {
        { "program's log form, quiet", Form::DebugQuoted, false, false },
        { "program's log form, verbose", Form::DebugQuoted, false, true },
        { "score library's log form, quiet", Form::Critical, false, false },
        { "score library's log form, verbose", Form::Critical, false, true },
        { "toolkit's report without a line, quiet", Form::None, false, false },
        { "toolkit's report without a line, verbose", Form::None, false, true },
        { "worker's report with a line", Form::DebugQuoted, true, false },
        { "worker's report without a line", Form::None, true, false },
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString log = transcribeLogTestFile(QStringLiteral("transcribe-fatal.log"));
        const QString message = QStringLiteral("Some::call - broken state");
        const std::string text = message.toStdString();
        const auto once = [text](const std::string& err) {
            const size_t first = err.find(text);
            return first != std::string::npos && err.find(text, first + 1) == std::string::npos
                   && err.find("did not end") == std::string::npos;
        };
        EXPECT_EXIT(transcribeLogFatal(c, message, log), ::testing::ExitedWithCode(1), ::testing::Truly(once));
        EXPECT_THAT(transcribeLogFileText(log).toStdString(), ::testing::HasSubstr(text));
    }
}
