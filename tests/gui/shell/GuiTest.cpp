#include "shell/Gui.h"
#include "shell/MainWindow.h"

#include "backgrwork/CBackgrWorkGroupDlg.h"
#include "backgrwork/CBackgrWorkProtDlg.h"

#include <QProgressDialog>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(Gui, CreatesProgressDialogsParentedToMainWindow)
{
    Gui gui;
    ASSERT_NE(gui.mainWindow(), nullptr);

    CBackgrWorkProt* prot = nullptr;
    gui.on_createBackgrWorkProt(QStringLiteral("Berechne..."), prot);
    auto* dlg = qobject_cast<CBackgrWorkProtDlg*>(prot);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->dialog()->parentWidget(), gui.mainWindow());
    EXPECT_EQ(dlg->dialog()->labelText(), QStringLiteral("Berechne..."));
    delete prot;

    CBackgrWorkGroup* group = nullptr;
    gui.on_createBackgrWorkGroup(QStringLiteral("Kopf"), group);
    ASSERT_NE(qobject_cast<CBackgrWorkGroupDlg*>(group), nullptr);
    delete group;
}

