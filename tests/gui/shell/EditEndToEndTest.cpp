// Editing a transcription made by the pipeline, through the program's
// window and keys: a tone cut with Ctrl+X, the edit history listing the step,
// Ctrl+Z bringing the tone back.
#include "GuiTestKit.h"
#include "PipelineProject.h"

#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "managers/EditManager.h"
#include "managers/GuiDocManager.h"
#include "dialogs/OpProtocolDlg.h"
#include "shell/MainWindow.h"
#include "views/RecogView.h"

#include "Wait.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

TEST(EditEndToEnd, CutListedInTheHistoryAndUndoneByKey)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString project;
    QString projectError;
    ASSERT_TRUE(guitest::writePipelineProject(dir.path(), &project, &projectError)) << qPrintable(projectError);

    // Runs before Kernel and Gui exist, so that settings left by an earlier run cannot shape their
    // start.
    guitest::clearGuiSettings();
    Kernel kernel;
    Gui gui;
    MainWindow* window = gui.mainWindow();
    auto* doc = qobject_cast<RecogDoc*>(gui.guiDocManager()->openFile(project));
    ASSERT_TRUE(doc);
    gui.setWizardMode(false);
    EditManager* edit = gui.editManager();
    // Opening the file is not enough: the keys below act through the edit manager, so its current
    // view must be the one of this document.
    ONDIVO_ASSERT_WAIT_TRUE(edit->currRecogView() && edit->currRecogView()->recogDoc() == doc, 20000);
    RecogView* view = edit->currRecogView();
    ONDIVO_ASSERT_WAIT_TRUE(view->canEdit(), 30000);
    ASSERT_FALSE(doc->result().tones.isEmpty());
    ASSERT_FALSE(doc->result().tones[0].isEmpty());
    // Size and tone are copied by value, since the cut changes the list they come from. With 12
    // tones in voice 0, the cut must leave 11 and the undo 12 again.
    const int count = doc->result().tones[0].size();
    const RecogTone tone = doc->result().tones[0][0];

    RecogSel sel;
    sel.setTone(*doc, 0, 0);
    view->setSelection(sel, false);
    // Qt matches window shortcuts only in the active window, so the key waits for the activation.
    window->activateWindow();
    ONDIVO_ASSERT_WAIT_TRUE(QApplication::activeWindow() == window, 20000);
    QTest::keyClick(window, Qt::Key_X, Qt::ControlModifier);
    ASSERT_EQ(doc->result().tones[0].size(), count - 1);

    // The history through "&Bearbeiten" -- "&Bearbeitungsprotokoll...".
    auto* menu = window->menuBar()->findChild<QMenu*>(QStringLiteral("menuEdit"));
    ASSERT_TRUE(menu);
    QAction* history = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->text() == QStringLiteral("&Bearbeitungsprotokoll..."))
            history = a;
    }
    ASSERT_TRUE(history);
    QStringList rows;
    // Set up before the trigger, because a modal dialog holds the caller in its own event loop
    // until it closes.
    guitest::answerNextModal([&rows](QWidget* w) {
        if (auto* list = w->findChild<QListWidget*>(QStringLiteral("listOps"))) {
            for (int i = 0; i < list->count(); ++i)
                rows << list->item(i)->text();
        }
        // Stands outside the if, so a dialog without the list closes too; rows then stays empty
        // and the size check fails.
        w->close();
    });
    history->trigger();
    // One edit gives two rows, newest first: the cut and the state before it.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.value(0), QStringLiteral("Töne ausschneiden [Neuester Stand]"));
    EXPECT_EQ(rows.value(1), QStringLiteral("[Ältester Stand]"));

    ASSERT_TRUE(edit->action(EditManager::ActUndo)->isEnabled());
    // The history dialog was a window of its own, so the main window is activated again before the
    // next shortcut.
    window->activateWindow();
    ONDIVO_ASSERT_WAIT_TRUE(QApplication::activeWindow() == window, 20000);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(doc->result().tones[0].size(), count);
    EXPECT_EQ(doc->result().tones[0][0].pitch, tone.pitch);
    EXPECT_EQ(doc->result().tones[0][0].rhythmBegin, tone.rhythmBegin);
    // The only step is undone, so the editor stands at the start of its history.
    EXPECT_EQ(doc->editor()->index(), 0);
}
