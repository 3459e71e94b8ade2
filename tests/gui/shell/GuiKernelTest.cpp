/*
 * Checks how a Kernel and a Gui work together: a progress request made on the kernel comes back as
 * a dialog that lives on the GUI thread, whichever thread asked. The first two tests differ in the
 * order of construction, as only a Gui built after the kernel answers its requests. The last test
 * needs no kernel and sends the GUI state record through QSettings, from one Gui to the next.
 */
#include "app/Kernel.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"

#include "backgrwork/CBackgrWorkGroupDlg.h"
#include "backgrwork/CBackgrWorkProtDlg.h"
#include "TestSupport.h"

#include <QProgressDialog>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(GuiKernel, ProgressRequestsOfTheKernelCreateDialogsOnTheGuiThread)
{
    Kernel kernel;
    Gui gui;

    CBackgrWorkProt* prot = kernel.createBackgrWorkProt(QStringLiteral("Berechne Spektrum..."));
    auto* dlg = qobject_cast<CBackgrWorkProtDlg*>(prot);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->dialog()->parentWidget(), gui.mainWindow());
    delete prot;

    // From a worker thread the request waits for the GUI thread.
    CBackgrWorkProt* fromWorker = nullptr;
    CBackgrWorkGroup* groupFromWorker = nullptr;
    std::atomic<bool> done(false);
    std::thread worker([&]() {
        fromWorker = kernel.createBackgrWorkProt(QStringLiteral("Tonteppich"));
        groupFromWorker = kernel.createBackgrWorkGroup(QStringLiteral("Erkennung"));
        done = true;
    });
    // Wait first, join afterwards: the worker's requests are answered on this thread, so joining
    // at once would leave both threads waiting for each other.
    const bool finished = testsupport::waitUntil([&]() { return done.load(); }, 30000);
    worker.join();
    ASSERT_TRUE(finished);

    auto* workerDlg = qobject_cast<CBackgrWorkProtDlg*>(fromWorker);
    ASSERT_NE(workerDlg, nullptr);
    EXPECT_EQ(workerDlg->thread(), gui.thread());
    EXPECT_EQ(workerDlg->dialog()->thread(), gui.thread());
    EXPECT_EQ(workerDlg->dialog()->labelText(), QStringLiteral("Tonteppich"));
    ASSERT_NE(qobject_cast<CBackgrWorkGroupDlg*>(groupFromWorker), nullptr);
    EXPECT_EQ(groupFromWorker->thread(), gui.thread());
    delete fromWorker;
    delete groupFromWorker;
}

TEST(GuiKernel, GuiWithoutKernelLeavesRequestsUnanswered)
{
    Gui gui;
    Kernel kernel; // built after the GUI: nothing is connected
    EXPECT_EQ(kernel.createBackgrWorkProt(QStringLiteral("x")), nullptr);
}

TEST(GuiKernel, GuiReadsAndWritesItsStateRecord)
{
    const QString group = QStringLiteral("gui/guiState");
    // Stored values of an earlier run would keep the new Gui below from starting with the
    // defaults.
    QSettings().remove(group);
    {
        Gui gui;
        EXPECT_EQ(gui.guiState(), GuiState());
        GuiState config;
        config.dockEditVis = false;
        gui.setGuiState(config);
        gui.writeSettings();
    }
    EXPECT_EQ(QSettings().value(group + QStringLiteral("/dockEditVis")).toBool(), false);
    // Only a value that differs from its default is stored: dockVoicesVis was left at true and
    // gets no key.
    EXPECT_FALSE(QSettings().contains(group + QStringLiteral("/dockVoicesVis")));
    {
        Gui gui;
        EXPECT_FALSE(gui.guiState().dockEditVis);
        EXPECT_TRUE(gui.guiState().dockVoicesVis);
    }
    QSettings().remove(group);
}
