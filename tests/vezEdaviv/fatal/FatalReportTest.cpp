/*
 * Checks that reportFatal logs, shows a message box and ends the process with code 1, whichever
 * thread calls it. EXPECT_EXIT runs each block in a child process and matches its exit code and
 * its stderr against a pattern. Helpers in testsupport close the box and print it as a BOX line,
 * so the pattern can check both the log and the box. Where a block could run past the report, it
 * exits with 3 and fails the test.
 */
#include "fatal/FatalReport.h"

#include "TestSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// The box text gets a prefix that the message lacks, so a pattern can tell the log line from the
// box.
VezEdaviv::FatalReport fatalTestReport(const QString& message,
                                       VezEdaviv::FatalLogForm log = VezEdaviv::FatalLogForm::Critical)
{
    VezEdaviv::FatalReport report;
    report.message = message;
    report.title = QStringLiteral("Titel");
    report.text = QStringLiteral("Text: ") + message;
    report.icon = QMessageBox::Critical;
    report.log = log;
    return report;
}

} // namespace

TEST(FatalReportDeathTest, LogFormsAndTheBox)
{
    // The BOX line holds title, icon, text and object name; 3 is the value of
    // QMessageBox::Critical. The group (.|\n)* lets other output, line breaks included, stand
    // between the log line and the box.
    EXPECT_EXIT(
        {
            testsupport::reportAndCloseMessageBoxes();
            VezEdaviv::reportFatal(fatalTestReport(QStringLiteral("A::b - plain")));
        },
        ::testing::ExitedWithCode(1),
        "ERR: A::b - plain(.|\n)*BOX\\[Titel\\|3\\|Text: A::b - plain\\|VezEdaviv_fatalReportBox\\]");
    EXPECT_EXIT(
        {
            testsupport::autoCloseModalDialogs();
            VezEdaviv::reportFatal(fatalTestReport(QStringLiteral("A::b - quoted"), VezEdaviv::FatalLogForm::DebugQuoted));
        },
        ::testing::ExitedWithCode(1), "ERR: \"A::b - quoted\"");
    // Nothing logged: a log line ends the child with code 2.
    EXPECT_EXIT(
        {
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& msg) {
                // _Exit ends the child at once, without running exit handlers, so code 2 can only
                // mean that something was logged.
                if (msg.contains(QLatin1String("ERR")))
                    std::_Exit(2);
            });
            testsupport::reportAndCloseMessageBoxes();
            VezEdaviv::reportFatal(fatalTestReport(QStringLiteral("A::b - silent"), VezEdaviv::FatalLogForm::None));
        },
        ::testing::ExitedWithCode(1), "BOX\\[Titel\\|3\\|Text: A::b - silent");
}

TEST(FatalReportDeathTest, SecondReportOnTheGuiThreadWhileTheBoxIsUpEndsTheProcessAtOnce)
{
    // The second report runs inside the event loop of the first box; blocking
    // there would freeze the program. Nobody closes the box: only the second
    // report can end this child.
    EXPECT_EXIT(
        {
            QTimer::singleShot(50, [] { VezEdaviv::reportFatal(fatalTestReport(QStringLiteral("Second::call - nested"))); });
            VezEdaviv::reportFatal(fatalTestReport(QStringLiteral("First::call - broken")));
        },
        ::testing::ExitedWithCode(1), "ERR: First::call - broken(.|\n)*ERR: Second::call - nested");
}

TEST(FatalReportDeathTest, WorkerReportShowsTheBoxOnTheGuiThread)
{
    EXPECT_EXIT(
        {
            testsupport::reportAndCloseMessageBoxes();
            std::thread worker([] { VezEdaviv::reportFatal(fatalTestReport(QStringLiteral("Worker::run - broken"))); });
            worker.detach();
            testsupport::waitUntil([] { return false; }, 20000);
            std::exit(3);
        },
        ::testing::ExitedWithCode(1), "ERR: Worker::run - broken(.|\n)*BOX\\[Titel");
}

TEST(FatalReportDeathTest, WorkerEndsTheProcessWhenTheGuiThreadNeverTakesTheBox)
{
    EXPECT_EXIT(
        {
            std::thread worker([] { VezEdaviv::reportFatal(fatalTestReport(QStringLiteral("Worker::run - stuck"))); });
            worker.join();
            std::exit(3);
        },
        ::testing::ExitedWithCode(1), "ERR: Worker::run - stuck");
}

TEST(FatalReportDeathTest, SecondWorkerWaitsForTheFirstReport)
{
    // Two workers fail at once: one box only, then the process ends.
    EXPECT_EXIT(
        {
            testsupport::reportAndCloseMessageBoxes();
            std::thread a([] { VezEdaviv::reportFatal(fatalTestReport(QStringLiteral("A::run - one"))); });
            std::thread b([] { VezEdaviv::reportFatal(fatalTestReport(QStringLiteral("B::run - two"))); });
            a.detach();
            b.detach();
            testsupport::waitUntil([] { return false; }, 20000);
            std::exit(3);
        },
        ::testing::ExitedWithCode(1), "BOX\\[Titel\\|3\\|Text: [AB]::run - [a-z]+\\|VezEdaviv_fatalReportBox\\]\n(.|\n)*$");
}

TEST(FatalReportDeathTest, AnotherBinarysBoxOnScreenEndsTheProcessAtOnce)
{
    // The program and the score library carry a copy each: a report while a
    // fatal box of the other copy is up must not nest a second box.
    EXPECT_EXIT(
        {
            QMessageBox other(QMessageBox::Warning, QStringLiteral("other"), QStringLiteral("other"));
            other.setObjectName(QLatin1String(VezEdaviv::fatalBoxObjectName()));
            QTimer::singleShot(50, [] {
                // Started only now, right before the report: started earlier, the helper could
                // close the outer box, and the child would leave exec() and exit with 3.
                testsupport::reportAndCloseMessageBoxes();
                VezEdaviv::reportFatal(fatalTestReport(QStringLiteral("Other::binary - nested")));
            });
            other.exec();
            std::exit(3);
        },
        ::testing::ExitedWithCode(1), "ERR: Other::binary - nested");
}
