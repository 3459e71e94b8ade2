// The view's state set through the view controls travels with the project:
// a project made from a short recording, zoomed through the tool bar's box
// and switched to post-processing by the window's key, saved, closed and
// opened again, comes back so.

#include "ViewControlsScene.h"

#include "../../kernel/document/PipelineTestScene.h"

#include "bars/DisplayModeBar.h"
#include "bars/ZoomBox.h"
#include "dialogs/CreateRecogDocDlg.h"
#include "managers/DisplayManager.h"

#include "TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace viewstateprojecttest {

// Answers the new-project dialog (piano, method 3), the file dialog (with
// path) and any message box, for as long as it lives.
struct Answerer
{
    // Polls every 10 ms rather than waiting for one dialog. The timer also fires inside a modal
    // dialog's own event loop, so a call that blocks on its dialog still gets an answer. The path
    // is captured by value and stays valid whatever happens to the argument.
    explicit Answerer(const QString& path)
    {
        QObject::connect(&timer, &QTimer::timeout, [path] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (!top->isVisible())
                    continue;
                // One dialog at most is answered per tick. Closing it can change the set of
                // top-level widgets, so the loop returns instead of going on through its old list.
                if (auto* dlg = qobject_cast<CreateRecogDocDlg*>(top)) {
                    dlg->rbInstrOnlyPiano->click();
                    // The entry is found by its data, not by its row, so the order in the combo
                    // box does not matter.
                    dlg->cbDocVers->setCurrentIndex(dlg->cbDocVers->findData(3));
                    dlg->buBox->button(QDialogButtonBox::Ok)->click();
                    return;
                }
                if (auto* fd = qobject_cast<QFileDialog*>(top)) {
                    testsupport::chooseFile(*fd, path);
                    // QFileDialog::accept is protected, so it is invoked by name as a slot.
                    QMetaObject::invokeMethod(fd, "accept");
                    return;
                }
                if (auto* box = qobject_cast<QMessageBox*>(top)) {
                    box->accept();
                    return;
                }
            }
        });
        timer.start(10);
    }
    QTimer timer;
};

} // namespace viewstateprojecttest

TEST(ViewStateProject, ZoomAndModeReopenAsSaved)
{
    // Declared before the scene and so destroyed after it: the directory outlives the documents
    // opened from it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wav = dir.filePath(QStringLiteral("ansicht.wav"));
    ASSERT_TRUE(pipetest::writeRecording(wav, pipetest::melodyOverBass(), 12.0, 22050));
    const QString project = dir.filePath(QStringLiteral("ansicht.ondprj"));

    // Starts without a document, so the one made from the recording is the only one and closing it
    // leaves no view.
    viewcontrolstest::ShellScene scene(false);
    GuiDocManager* docs = scene.gui->guiDocManager();
    // Has to live before the first openFile and through saving and reopening. The recording is
    // passed to openFile directly, so a file dialog is given the project's path.
    viewstateprojecttest::Answerer answers(project);
    auto* doc = qobject_cast<RecogDoc*>(docs->openFile(wav));
    ASSERT_NE(doc, nullptr);
    // The zoom box shows no view in wizard mode, so the mode is switched off before the box is
    // used, and again after reopening.
    scene.gui->setWizardMode(false);
    auto* view = qobject_cast<RecogView*>(docs->docView(doc));
    ASSERT_NE(view, nullptr);
    MainWindow* window = scene.window();
    // The Ctrl+N shortcut below needs an active window.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    DisplayManager* display = scene.gui->displayManager();
    auto* box = qobject_cast<ZoomBox*>(
        window->mainToolBar()->widgetForAction(display->action(DisplayManager::ActZoomBox)));
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    // A plain number sets the axes to that zoom, while one led by Ø would scale their mean; Return
    // applies it, so 150 gives a factor of 1.5.
    QTest::keyClicks(box, QStringLiteral("150"));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
    // Checked before saving, so that a later mismatch points to saving or loading and not to the
    // controls.
    ASSERT_EQ(view->displayMode(), RecogView::DisplayPost);
    ASSERT_NEAR(view->zoomFactorOf(RecogView::ZoomTime), 1.5, 1e-9);

    ASSERT_TRUE(docs->saveDoc(doc, false));
    ASSERT_TRUE(QFileInfo::exists(project));
    ASSERT_TRUE(docs->closeDoc(doc));
    // The box is empty in between, so the 150% expected at the end must come from the reopened
    // project and is no leftover.
    EXPECT_TRUE(box->text().isEmpty());

    auto* reopened = qobject_cast<RecogDoc*>(docs->openFile(project));
    ASSERT_NE(reopened, nullptr);
    scene.gui->setWizardMode(false);
    auto* again = qobject_cast<RecogView*>(docs->docView(reopened));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->displayMode(), RecogView::DisplayPost);
    // Goes over every axis, including one that the current display mode hides.
    for (int k = 0; k < RecogView::ZoomKindCount; ++k)
        EXPECT_NEAR(again->zoomFactorOf(k), 1.5, 1e-9) << k;
    EXPECT_EQ(box->text(), QStringLiteral("150%"));
    EXPECT_TRUE(window->displayModeBar()->action(DisplayModeBar::ActPostprocessing)->isChecked());
}
