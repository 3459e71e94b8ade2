#include "tools/Err.h"

#include "base/ZoreduvTools.h"

#include "TestSupport.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Runs ERR on a worker thread while the GUI thread keeps its event loop going.
void errFromWorker()
{
    testsupport::autoCloseModalDialogs();
    std::thread worker([] { ERR(QStringLiteral("Worker::run - Broken state")); });
    worker.detach();
    QEventLoop loop;
    loop.exec();
}

} // namespace

TEST(ErrDeathTest, GuiThreadLogsShowsBoxAndExitsWithOne)
{
    EXPECT_EXIT(
        {
            testsupport::autoCloseModalDialogs();
            ERR(QStringLiteral("CPixelScale::init - Invalid scale range"));
        },
        ::testing::ExitedWithCode(1), "ERR: \"CPixelScale::init - Invalid scale range\"");
}

TEST(ErrDeathTest, WorkerThreadShowsBoxOnGuiThread)
{
    EXPECT_EXIT(errFromWorker(), ::testing::ExitedWithCode(1), "ERR: \"Worker::run - Broken state\"");
}

TEST(ErrDeathTest, WorkerEndsProcessWhenGuiThreadIsBlocked)
{
    // The GUI thread waits for the worker without running its event loop: the
    // report must still end the process instead of hanging.
    EXPECT_EXIT(
        {
            std::thread worker([] { ERR(QStringLiteral("Worker::run - Blocked GUI")); });
            worker.join();
        },
        ::testing::ExitedWithCode(1), "Worker::run - Blocked GUI");
}

TEST(ErrDeathTest, SecondReportOnTheGuiThreadWhileTheBoxIsUpEndsTheProcess)
{
    // The second report comes from the event loop of the first box; nobody
    // closes that box, so only the second report can end the child.
    EXPECT_EXIT(
        {
            QTimer::singleShot(50, [] { ERR(QStringLiteral("Second::call - nested")); });
            ERR(QStringLiteral("First::call - broken"));
        },
        ::testing::ExitedWithCode(1), "ERR: \"First::call - broken\"(.|\n)*ERR: \"Second::call - nested\"");
}

TEST(ErrDeathTest, ScoreLibraryReportWhileTheProgramsBoxIsUpEndsTheProcess)
{
    EXPECT_EXIT(
        {
            QTimer::singleShot(50, [] { Zoreduv_Tools_ERR(QStringLiteral("Library::call - nested")); });
            ERR(QStringLiteral("Program::call - broken"));
        },
        ::testing::ExitedWithCode(1), "ERR: \"Program::call - broken\"(.|\n)*ERR: Library::call - nested");
}
