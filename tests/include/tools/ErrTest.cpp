#include "tools/Err.h"

#include "TestSupport.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QThread>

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
