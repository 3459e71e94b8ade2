/*
 * Drives GuiDocManager and WindowDlg through a real GuiScene and checks the documents, views, MDI
 * windows, menu actions and stored settings that result. Each test builds its own scene, opens
 * made-up project paths through openFile(), then compares the manager's state with that of the
 * scene's document store. Message boxes block the call that raises them, so a test must queue the
 * answer with guiDocAnswerBox() before it starts the action. The title and text of the answered
 * box come back through a file-wide string, which tests clear before they rely on it.
 */
#include "managers/GuiDocManager.h"
#include "dialogs/WindowDlg.h"

#include "../shell/GuiTestKit.h"
#include "mdi/SplitMdiArea.h"
#include "views/AbstractView.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include "shell/MainWindow.h"
#include <QTest>
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace guitest;

namespace {
// Pads the number with zeros to two digits, so 1 gives projekt01 and 24 gives projekt24. The fixed
// width lets tests search titles for names such as projekt09 without a shorter number matching by
// accident.
QString guiDocTestPath(int i)
{
    return QStringLiteral("/tmp/projekt%1.ondprj").arg(i, 2, 10, QLatin1Char('0'));
}

// Holds "title|text" of the last message box answered by guiDocAnswerBox(). It outlives a single
// test, so clear it before an action whose box text is compared; otherwise an old value could
// satisfy the check.
QString guiDocBoxText;
// Only queues the answer and returns; the click happens later, while the box is open inside the
// call under test. The button is therefore captured by value. The box must offer that button,
// since QMessageBox::button() returns null for one it lacks.
void guiDocAnswerBox(QMessageBox::StandardButton button)
{
    answerNextModal([button](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // Some other modal widget is closed, so the blocked call can return. The recorded text
        // then stays as it was and the test's comparison fails.
        if (!box) {
            w->close();
            return;
        }
        // The text is read before the click, because the click ends the box.
        guiDocBoxText = box->windowTitle() + QLatin1Char('|') + box->text();
        box->button(button)->click();
    });
}
} // namespace

TEST(GuiDocManager, OpenCancelAndErrorFlows)
{
    GuiScene scene;
    GuiDocManager* docs = scene.gui->guiDocManager();
    QSignalSpy recentSpy(docs, &GuiDocManager::si_recentFilesChanged);
    // The recent list also contains the examples, so their number is needed for the size check at
    // the end.
    const int examples = scene.docs()->examples().size();

    AbstractDoc* doc = docs->openFile(guiDocTestPath(1));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(docs->recentFiles().first(), guiDocTestPath(1));
    EXPECT_EQ(docs->docViews(doc).size(), 1);
    EXPECT_EQ(docs->currView(), docs->docView(doc));
    // One successful open announces the changed list exactly once.
    EXPECT_EQ(recentSpy.count(), 1);

    // Opening it again makes it current and moves it to the top.
    docs->openFile(guiDocTestPath(2));
    EXPECT_EQ(docs->openFile(guiDocTestPath(1)), doc);
    EXPECT_EQ(scene.docs()->currDoc(), doc);
    EXPECT_EQ(docs->recentFiles().first(), guiDocTestPath(1));
    EXPECT_EQ(scene.docs()->docs().size(), 2);

    // Cancelled: nothing shown, the list unchanged.
    const QStringList before = docs->recentFiles();
    EXPECT_EQ(docs->openFile(QStringLiteral("/tmp/cancel.ondprj")), nullptr);
    EXPECT_EQ(docs->recentFiles(), before);

    // A failure shows "Datei öffnen" and drops the entry.
    const QString broken = QStringLiteral("/tmp/broken.ondprj");
    // The entry is put in by hand first; without it, the later check that the failed open removes
    // it would pass trivially.
    docs->addRecentFile(broken);
    guiDocBoxText.clear();
    guiDocAnswerBox(QMessageBox::Ok);
    EXPECT_EQ(docs->openFile(broken), nullptr);
    EXPECT_EQ(guiDocBoxText, QStringLiteral("Datei öffnen|Datei defekt"));
    EXPECT_FALSE(docs->recentFiles().contains(broken));
    // projekt01 and projekt02 remain beside the examples; the cancelled and the broken path leave
    // no trace.
    EXPECT_EQ(docs->recentFiles().size(), 2 + examples);
}

TEST(GuiDocManager, RecentListKeepsTheExamplesLastAndStoresWithoutThem)
{
    GuiScene scene;
    GuiDocManager* docs = scene.gui->guiDocManager();
    const auto examples = scene.docs()->examples();
    // Guards the index arithmetic below: at least one place must be left for a file that is no
    // example.
    ASSERT_LT(examples.size(), GuiDocManager::recentCount);
    for (int i = 0; i < 25; ++i)
        docs->addRecentFile(guiDocTestPath(i));
    const QStringList list = docs->recentFiles();
    ASSERT_EQ(list.size(), 20);
    // The examples take their places out of the 20, and the newest files fill the rest. With 3
    // examples, for instance, 17 files remain: projekt24 comes first and index 16 holds 24 - 17 +
    // 1 = projekt08, while projekt00 to projekt07 have dropped out.
    const int others = 20 - examples.size();
    EXPECT_EQ(list.first(), guiDocTestPath(24));
    EXPECT_EQ(list.at(others - 1), guiDocTestPath(24 - others + 1));
    for (int i = 0; i < examples.size(); ++i)
        EXPECT_EQ(list.at(others + i), examples.at(i).path);
    // The visible actions follow the list; the first nine are numbered.
    const QList<QAction*> actions = docs->actions();
    EXPECT_TRUE(actions.at(19)->isVisible());
    EXPECT_TRUE(actions.at(0)->text().startsWith(QStringLiteral("&1 ")));
    EXPECT_FALSE(actions.at(9)->text().startsWith(QStringLiteral("&")));
    EXPECT_EQ(actions.at(0)->data().toString(), guiDocTestPath(24));

    // Called by name through the meta-object, so writeSettings must stay a slot or invokable.
    // Manager and test share a thread, so the call runs at once and the settings can be read on
    // the next line.
    docs->metaObject()->invokeMethod(docs, "writeSettings");
    const QStringList stored = QSettings().value(QStringLiteral("gui/guiDocManager/recentFiles")).toStringList();
    EXPECT_EQ(stored.size(), others);
    for (const auto& example : examples)
        EXPECT_FALSE(stored.contains(example.path));
}

// With 25 documents for 20 slots, the first 19 slots keep the opening order and the last one shows
// the current document if it would not fit otherwise. Here index 22 lands in slot 19.
TEST(GuiDocManager, OpenProjectSlotsKeepTheCurrentDocument)
{
    GuiScene scene;
    GuiDocManager* docs = scene.gui->guiDocManager();
    QList<AbstractDoc*> opened;
    for (int i = 0; i < 25; ++i)
        opened.append(docs->openFile(guiDocTestPath(i)));
    // The choice must lie beyond slot 19. A document from the first 19 is checked in its own slot,
    // as the end of the test shows with index 3.
    scene.docs()->setCurrDoc(opened.at(22));
    const QList<QAction*> actions = docs->openedFileActions();
    for (int slot = 0; slot < 19; ++slot) {
        EXPECT_EQ(actions.at(slot)->data().value<QObject*>(), opened.at(slot)) << slot;
        EXPECT_FALSE(actions.at(slot)->isChecked()) << slot;
    }
    EXPECT_EQ(actions.at(19)->data().value<QObject*>(), opened.at(22));
    EXPECT_TRUE(actions.at(19)->isChecked());
    EXPECT_TRUE(actions.at(19)->text().startsWith(QStringLiteral("projekt22")));

    // Activating a slot's action makes its document current.
    actions.at(3)->trigger();
    EXPECT_EQ(scene.docs()->currDoc(), opened.at(3));
    EXPECT_TRUE(docs->openedFileActions().at(3)->isChecked());
}

// Ten windows compete for nine numbered slots, so the dialog's action reads "Weitere" (further)
// windows. Once a single window is left, the plain text returns.
TEST(GuiDocManager, WindowSlotsAndDialogText)
{
    GuiScene scene;
    scene.gui->setWizardMode(false);
    GuiDocManager* docs = scene.gui->guiDocManager();
    for (int i = 0; i < 10; ++i)
        docs->openFile(guiDocTestPath(i));
    EXPECT_EQ(docs->mdiArea()->subWindowList().size(), 10);
    EXPECT_EQ(docs->action(GuiDocManager::ActWindowDlg)->text(), QStringLiteral("Weitere &Fenster..."));
    const QList<QAction*> windows = docs->windowActions();
    // The current (tenth) window takes the last slot.
    EXPECT_TRUE(windows.at(8)->isChecked());
    EXPECT_TRUE(windows.at(8)->text().contains(QStringLiteral("projekt09")));
    EXPECT_TRUE(windows.at(0)->text().startsWith(QStringLiteral("&1 projekt00")));
    windows.at(2)->trigger();
    EXPECT_EQ(scene.docs()->currDoc()->filePath(), guiDocTestPath(2));
    EXPECT_TRUE(docs->windowActions().at(2)->isChecked());

    // Closing from the back keeps the lower indexes valid while the list shrinks. Index 0 stays
    // open, so the last-window case is not touched here.
    for (int i = 9; i >= 1; --i)
        docs->closeDoc(scene.docs()->docs().at(i));
    EXPECT_EQ(docs->action(GuiDocManager::ActWindowDlg)->text(), QStringLiteral("&Fenster..."));
}

TEST(GuiDocManager, SaveQuestionCancelKeepsTheWindowAndLastCloseGoesToTheAssistant)
{
    GuiScene scene;
    Gui& gui = *scene.gui;
    // Starting outside wizard mode makes the final isWizardMode() check meaningful: closing the
    // last window has to switch it on.
    gui.setWizardMode(false);
    GuiDocManager* docs = gui.guiDocManager();
    AbstractDoc* doc = docs->openFile(guiDocTestPath(1));
    doc->setModified(true);
    QMdiSubWindow* window = docs->mdiArea()->subWindowList().first();

    guiDocAnswerBox(QMessageBox::Cancel);
    window->close();
    // Lets pending events run, so a close that is merely delayed would show up before the counts
    // are checked.
    QTest::qWait(50);
    EXPECT_EQ(docs->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(scene.docs()->docs().size(), 1);
    EXPECT_FALSE(gui.isWizardMode());

    guiDocAnswerBox(QMessageBox::Discard);
    docs->mdiArea()->subWindowList().first()->close();
    // Document and window may disappear at different moments, so both are awaited together. The
    // separate checks afterwards tell which one was left if the wait runs out.
    EXPECT_TRUE(testsupport::waitUntil(
        [&]() { return scene.docs()->docs().isEmpty() && docs->mdiArea()->subWindowList().isEmpty(); }, 20000));
    EXPECT_TRUE(scene.docs()->docs().isEmpty());
    EXPECT_TRUE(docs->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(gui.isWizardMode());
    EXPECT_EQ(docs->currView(), nullptr);
}

TEST(GuiDocManager, SaveWritesProjectsAndAsksForNamesWhenNeeded)
{
    GuiScene scene;
    GuiDocManager* docs = scene.gui->guiDocManager();
    // The cast is unchecked and relies on the scene creating TestDoc objects; savedTo records the
    // path of the write.
    auto* doc = static_cast<TestDoc*>(docs->openFile(guiDocTestPath(1)));
    doc->setModified(true);
    // A project file is written without a dialog.
    EXPECT_TRUE(docs->on_fileSave());
    EXPECT_EQ(doc->savedTo, guiDocTestPath(1));

    // A save that fails shows its error and reports failure.
    guiDocAnswerBox(QMessageBox::Ok);
    // Changing the path on the open document makes the next save fail without opening a broken
    // file first.
    doc->setFilePath(QStringLiteral("/tmp/broken.ondprj"));
    guiDocBoxText.clear();
    EXPECT_FALSE(docs->saveDoc(doc, false));
    // lastError() is read after the failed save, so the expected text is the message of this very
    // attempt.
    EXPECT_EQ(guiDocBoxText, QStringLiteral("Speichern|") + scene.docs()->lastError());

    // A document kind without project files cannot be saved.
    scene.docs()->setDocFactory([](int) { return new TestDoc(1); });
    AbstractDoc* sound = docs->openFile(QStringLiteral("/tmp/klang.ondprj"));
    ASSERT_NE(sound, nullptr);
    guiDocBoxText.clear();
    guiDocAnswerBox(QMessageBox::Ok);
    EXPECT_FALSE(docs->saveDoc(sound, false));
    EXPECT_EQ(guiDocBoxText, QStringLiteral("Speichern|Nicht unterstützt."));
}

// A document with one view has a plain title, and with two views the titles end in :1 and :2. The
// "[*]" is Qt's placeholder for the modified mark, which windowTitle() returns unexpanded.
TEST(GuiDocManager, SplitNewWindowTitlesAndRememberedView)
{
    GuiScene scene;
    scene.gui->setWizardMode(false);
    GuiDocManager* docs = scene.gui->guiDocManager();
    AbstractDoc* first = docs->openFile(QStringLiteral("/tmp/Erstes.ondprj"));
    QWidget* firstView = docs->currView();
    EXPECT_EQ(docs->mdiArea()->subWindowList().first()->windowTitle(), QStringLiteral("Erstes.ondprj [*]"));

    ASSERT_TRUE(docs->action(GuiDocManager::ActSplitH)->isEnabled());
    docs->action(GuiDocManager::ActSplitH)->trigger();
    EXPECT_EQ(docs->mdiArea()->areaCount(), 2);
    EXPECT_TRUE(docs->action(GuiDocManager::ActUnsplit)->isEnabled());
    const QVector<QWidget*> views = docs->docViews(first);
    ASSERT_EQ(views.size(), 2);
    EXPECT_EQ(docs->currView(), firstView); // the new view is not activated
    // Expects a view to sit directly inside its QMdiSubWindow; the cast is not checked.
    const auto titleOf = [](QWidget* view) { return static_cast<QMdiSubWindow*>(view->parentWidget())->windowTitle(); };
    EXPECT_EQ(titleOf(views.at(0)), QStringLiteral("Erstes.ondprj:1 [*]"));
    EXPECT_EQ(titleOf(views.at(1)), QStringLiteral("Erstes.ondprj:2 [*]"));

    // The second view becomes the remembered one; another document goes
    // current and back.
    docs->activateView(views.at(1));
    EXPECT_EQ(docs->currView(), views.at(1));
    AbstractDoc* second = docs->openFile(QStringLiteral("/tmp/Zweites.ondprj"));
    EXPECT_EQ(scene.docs()->currDoc(), second);
    // Going back to the document must bring up its last active view, the second one, and not
    // simply its first.
    scene.docs()->setCurrDoc(first);
    EXPECT_EQ(docs->currView(), views.at(1));

    // Closing one of two views renumbers the other.
    EXPECT_TRUE(docs->closeView(views.at(1)));
    EXPECT_EQ(docs->currView(), views.at(0));
    EXPECT_EQ(titleOf(views.at(0)), QStringLiteral("Erstes.ondprj [*]"));

    docs->action(GuiDocManager::ActUnsplit)->trigger();
    EXPECT_EQ(docs->mdiArea()->areaCount(), 1);
    // Removing the split closes no window: one view of each document is left.
    EXPECT_EQ(docs->mdiArea()->subWindowList().size(), 2);
}

TEST(WindowDlg, ButtonsCloseAndRenumber)
{
    GuiScene scene;
    scene.gui->setWizardMode(false);
    GuiDocManager* docs = scene.gui->guiDocManager();
    AbstractDoc* doc = docs->openFile(QStringLiteral("/tmp/Fenster.ondprj"));
    docs->action(GuiDocManager::ActWindowNew)->trigger();
    AbstractDoc* other = docs->openFile(QStringLiteral("/tmp/Anderes.ondprj"));
    // Set before the dialog is built, so its list shows the asterisk from the start.
    other->setModified(true);
    ASSERT_EQ(docs->mdiArea()->subWindowList().size(), 3);

    WindowDlg dlg(docs, scene.gui->mainWindow());
    QListWidget* list = dlg.list();
    ASSERT_EQ(list->count(), 3);
    // An entry is the title, a space, then an asterisk if modified, hence the trailing space on
    // unmodified ones.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Fenster.ondprj:1 "));
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("Anderes.ondprj *"));
    EXPECT_EQ(list->currentItem(), list->item(2)); // the current view

    list->clearSelection();
    EXPECT_FALSE(dlg.actButton()->isEnabled());
    EXPECT_FALSE(dlg.saveButton()->isEnabled());
    EXPECT_FALSE(dlg.closeButton()->isEnabled());
    list->item(0)->setSelected(true);
    list->item(2)->setSelected(true);
    // Activating needs a single selected window, while saving and closing accept several.
    EXPECT_FALSE(dlg.actButton()->isEnabled());
    EXPECT_TRUE(dlg.saveButton()->isEnabled());
    EXPECT_TRUE(dlg.closeButton()->isEnabled());

    // The modified document's close is cancelled: its entry stays.
    guiDocAnswerBox(QMessageBox::Cancel);
    QTest::mouseClick(dlg.closeButton(), Qt::LeftButton);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Fenster.ondprj "));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Anderes.ondprj *"));
    EXPECT_EQ(docs->docViews(doc).size(), 1);
    EXPECT_EQ(scene.docs()->docs().size(), 2);
    // Leaves no modified document behind, for which no answer would be queued when the scene is
    // torn down.
    other->setModified(false);
}

TEST(GuiDocManager, OpenDialogOffersAllLoadableFilesFirst)
{
    GuiScene scene;
    GuiDocManager* docs = scene.gui->guiDocManager();
    QStringList filters;
    // The dialog blocks trigger(), so the captured list is filled and still alive when the next
    // lines read it. If another kind of widget opens, the list stays empty and the assertion stops
    // the test.
    answerNextModal([&filters](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (dialog)
            filters = dialog->nameFilters();
        // "reject" is invoked by name because the widget arrives as a plain QWidget, which has no
        // such method.
        QMetaObject::invokeMethod(w, "reject");
    });
    docs->action(GuiDocManager::ActOpen)->trigger();
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters.first().startsWith(QStringLiteral("Alle ladbaren Dateien (")));
    EXPECT_TRUE(filters.first().contains(QStringLiteral("*.ondprj")));
    EXPECT_TRUE(filters.first().contains(QStringLiteral("*.wav")));
    EXPECT_GT(filters.size(), 1);
    EXPECT_TRUE(scene.docs()->docs().isEmpty()); // cancelled: nothing opened
}
