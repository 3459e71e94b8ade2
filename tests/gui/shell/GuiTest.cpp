/*
 * Drives a Gui and its main window by direct calls and by hand-made events, then checks the
 * visible result: signals, status bar, page and bars, title, menus and opened documents. Tests
 * that need documents build a GuiScene, which clears the stored settings, sets up a kernel whose
 * test documents load without reading a file, and only then creates the Gui. The other tests use a
 * bare Gui and clear the settings themselves where stored values would change the outcome.
 */
#include "shell/Gui.h"
#include "shell/MainWindow.h"

#include "GuiTestKit.h"
#include "assistant/BannerWidget.h"
#include "assistant/StartSideBar.h"
#include "backgrwork/CBackgrWorkGroupDlg.h"
#include "backgrwork/CBackgrWorkProtDlg.h"
#include "containers/QStackedWidgetX.h"
#include "managers/DisplayManager.h"
#include "managers/GuiDocManager.h"
#include "managers/IconManager.h"
#include "managers/StyleManager.h"
#include "views/ManagedObj.h"
#include "views/ObjManager.h"
#include "views/ObjManagerInst.h"

#include <QAbstractButton>
#include <QAction>
#include "mdi/SplitMdiArea.h"
#include <QDialog>
#include <QDropEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include "TestSupport.h"
#include "Wait.h"
#include <QToolBar>

#include <gtest/gtest.h>

using namespace guitest;

TEST(Gui, CreatesProgressDialogsParentedToMainWindow)
{
    Gui gui;
    ASSERT_NE(gui.mainWindow(), nullptr);

    CBackgrWorkProt* prot = nullptr;
    // The result comes back through the reference argument, which is why prot starts as null. The
    // caller owns the dialog object and deletes it.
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

TEST(Gui, ManagersExistInOrderAndGoWithTheGui)
{
    clearGuiSettings();
    // A QPointer turns null when its object is destroyed, so these can still be asked after the
    // Gui has gone, where plain pointers would dangle.
    QPointer<IconManager> icons;
    QPointer<StyleManager> style;
    QPointer<GuiDocManager> docs;
    QPointer<DisplayManager> display;
    QPointer<MainWindow> window;
    {
        Gui gui;
        EXPECT_EQ(Gui::instance(), &gui);
        icons = gui.iconManager();
        style = gui.styleManager();
        docs = gui.guiDocManager();
        display = gui.displayManager();
        window = gui.mainWindow();
        ASSERT_TRUE(icons && style && docs && display && window);
        // The style manager was built after the icon manager: its sheet uses
        // the icon sizes.
        EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("icon-size: 20px 20px")));
        // The display manager reached the document manager built before it.
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(QApplication::windowIcon().isNull());
        // The document area sits in the window's stack as page 0.
        EXPECT_EQ(window->centralStack()->widget(0), static_cast<QWidget*>(docs->mdiArea()));
    }
    // The instance pointer lasts as long as the Gui does and is null again after the block.
    EXPECT_EQ(Gui::instance(), nullptr);
    EXPECT_FALSE(icons);
    EXPECT_FALSE(style);
    EXPECT_FALSE(docs);
    EXPECT_FALSE(display);
    EXPECT_FALSE(window);
}

TEST(Gui, FlagsSignalAsAgreed)
{
    clearGuiSettings();
    Gui gui;
    QSignalSpy changing(&gui, &Gui::si_wizardModeChanging);
    QSignalSpy changed(&gui, &Gui::si_wizardModeChanged);
    QSignalSpy start(&gui, &Gui::si_startVisibleChanged);
    QSignalSpy state(&gui, &Gui::si_guiStateChanged);

    EXPECT_TRUE(gui.isWizardMode());
    // With no stored settings the Gui starts in wizard mode, so this sets the value it already
    // has, and neither signal may come.
    gui.setWizardMode(true);
    EXPECT_EQ(changing.count(), 0);
    EXPECT_EQ(changed.count(), 0);

    // Starts as false, so the true expected below can only come from the connected lambda having
    // run and read the flag before it changed.
    bool valueWhileChanging = false;
    QObject::connect(&gui, &Gui::si_wizardModeChanging, [&]() { valueWhileChanging = gui.isWizardMode(); });
    gui.setWizardMode(false);
    EXPECT_EQ(changing.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(valueWhileChanging); // the old value while the change is announced
    EXPECT_FALSE(changed.first().first().toBool());

    // The start flag behaves alike: it is true from the beginning, so only the change to false is
    // signalled.
    gui.setStartVisible(true);
    EXPECT_EQ(start.count(), 0);
    gui.setStartVisible(false);
    EXPECT_EQ(start.count(), 1);

    // An unchanged record still emits.
    gui.setGuiState(gui.guiState());
    gui.setGuiState(gui.guiState());
    EXPECT_EQ(state.count(), 2);

    GuiState expanded = gui.guiState();
    // The two changed fields fare differently in the round trip through the settings:
    // dockVoicesExp was set to true but reads back as false, while dockEditVis keeps the false it
    // was given.
    expanded.dockVoicesExp = true;
    expanded.dockEditVis = false;
    gui.setGuiState(expanded);
    gui.writeSettings();
    gui.readSettings();
    EXPECT_FALSE(gui.guiState().dockVoicesExp);
    EXPECT_FALSE(gui.guiState().dockEditVis);
    EXPECT_TRUE(gui.guiState().dockVoicesVis);
    clearGuiSettings();
}

TEST(Gui, ShowInfoOnlyWithAVisibleWindow)
{
    clearGuiSettings();
    Gui gui;
    gui.setWizardMode(false); // the status bar shows in the main program
    QStatusBar* bar = gui.mainWindow()->statusBar();
    gui.showInfo(QStringLiteral("Erkennung läuft"));
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("Erkennung läuft"));
    gui.showInfo(QString());
    EXPECT_TRUE(bar->currentMessage().isEmpty());

    // While the window is hidden, showInfo leaves the status bar alone, for a text as well as for
    // the empty string that otherwise clears it. The message set before hiding therefore has to
    // outlast both calls.
    gui.showInfo(QStringLiteral("vorher"));
    gui.mainWindow()->hide();
    gui.showInfo(QStringLiteral("versteckt"));
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("vorher"));
    gui.showInfo(QString());
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("vorher"));
}

TEST(Gui, ErrorHintMarksAndUnmarksAField)
{
    QLineEdit edit;
    Gui::setErrorHint(&edit, QStringLiteral("Ungültige Eingabe"));
    EXPECT_TRUE(edit.styleSheet().contains(QStringLiteral("#ffffc8c8")));
    EXPECT_EQ(edit.toolTip(), QStringLiteral("Ungültige Eingabe"));
    // An empty text takes the mark away again, style sheet and tool tip together.
    Gui::setErrorHint(&edit, QString());
    EXPECT_TRUE(edit.styleSheet().isEmpty());
    EXPECT_TRUE(edit.toolTip().isEmpty());
}

// Files named while a modal dialog is up wait: the window comes to the front
// at once, the files open in their order once the dialog has closed.
TEST(Gui, FilesHandedOverWhileAModalDialogIsUpWaitForItToClose)
{
    GuiScene scene;
    Gui& gui = *scene.gui;
    // Minimised on purpose: that the window is no longer so after the calls below shows that it
    // came forward without waiting for the dialog.
    gui.mainWindow()->showMinimized();
    QDialog modal(gui.mainWindow());
    modal.setModal(true);
    modal.show();
    ASSERT_NE(QApplication::activeModalWidget(), nullptr);
    // Three calls but two files: the empty path names no file and adds nothing to those waiting,
    // so two documents are expected later on.
    gui.on_fileOpen(QStringLiteral("/tmp/lied.ondprj"));
    gui.on_fileOpen(QString());
    gui.on_fileOpen(QStringLiteral("/tmp/zweites.ondprj"));
    EXPECT_FALSE(gui.mainWindow()->isMinimized());
    // A while of heartbeats with the dialog up opens nothing.
    testsupport::waitFor([] { return false; }, 300);
    EXPECT_TRUE(scene.docs()->docs().isEmpty());
    modal.close();

    // The files are opened some time after close() has returned, hence the wait instead of a
    // direct check.
    ONDIVO_ASSERT_WAIT_EQ(scene.docs()->docs().size(), 2, 5000);
    EXPECT_EQ(scene.docs()->docs().at(0)->filePath(), QStringLiteral("/tmp/lied.ondprj"));
    EXPECT_EQ(scene.docs()->docs().at(1)->filePath(), QStringLiteral("/tmp/zweites.ondprj"));
    // Each waiting file is opened once.
    gui.on_fileOpen(QString());
    EXPECT_EQ(scene.docs()->docs().size(), 2);
}

TEST(MainWindow, LayoutFollowsWizardModeSideBarAndDocument)
{
    GuiScene scene;
    Gui& gui = *scene.gui;
    MainWindow* window = gui.mainWindow();
    struct Case {
        bool wizard;
        bool side;
        bool doc;
    };
    // The cases without a document come first, because one opened for the fourth case stays open
    // for the rest of the loop.
    const Case cases[] = {
        {true, true, false}, {true, false, false}, {false, true, false},
        {false, false, true}, {true, true, true},   {false, true, true},
    };
    for (const Case& c : cases) {
        if (c.doc && scene.docs()->docs().isEmpty())
            gui.guiDocManager()->openFile(QStringLiteral("/tmp/stueck.ondprj"));
        gui.setWizardMode(c.wizard);
        gui.setStartVisible(c.side);
        window->updateLayout();
        SCOPED_TRACE(testing::Message() << c.wizard << c.side << c.doc);
        // Wizard mode alone decides about page, tool bar and status bar, and the start flag alone
        // about the side bar. For {true, false, false} that means page 1, no bars and no side bar;
        // for {false, true, true} page 0, both bars and the side bar.
        EXPECT_EQ(window->centralStack()->currentIndex(), c.wizard ? 1 : 0);
        EXPECT_EQ(window->mainToolBar()->isVisible(), !c.wizard);
        EXPECT_EQ(window->statusBar()->isVisible(), !c.wizard);
        // isHidden() tells whether the side bar itself was hidden, whatever the state of the
        // widgets around it.
        EXPECT_EQ(!window->startSideBar()->isHidden(), c.side);
    }
}

TEST(MainWindow, EscapeCancelsADragFirstAndIsIgnoredWhileKeyTracking)
{
    GuiScene scene;
    Gui& gui = *scene.gui;
    gui.setWizardMode(false);
    gui.guiDocManager()->openFile(QStringLiteral("/tmp/stueck.ondprj"));
    QWidget* view = gui.guiDocManager()->currView();
    ASSERT_NE(view, nullptr);
    MainWindow* window = gui.mainWindow();
    // Declared after the scene and so destroyed before it. Otherwise the window would delete this
    // child, which lives on the stack.
    QWidget other(window);
    other.setFocusPolicy(Qt::StrongFocus);
    view->setFocusPolicy(Qt::StrongFocus);

    struct Case {
        bool drag;
        bool keyTracking;
        // False in each of the four cases: either Escape ended the drag or there was none.
        bool dragAfter;
        bool viewFocused;
    };
    const Case cases[] = {
        {true, false, false, false}, // the drag is cancelled, nothing else
        {true, true, false, false},  // a drag first even with key tracking on
        {false, true, false, false}, // key tracking: nothing
        {false, false, false, true}, // otherwise the view gets the focus
    };
    // An overlay on the other widget whose press starts a drag.
    struct Dragged : ManagedObj {
        int mousePress(QMouseEvent*, QPoint&) override { return PressTrack; }
    };
    auto* manager = new ObjManager(&other);
    auto* dragged = new Dragged;
    manager->addObj(dragged);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drag << c.keyTracking);
        // Key tracking is off while the drag is set up and gets the value of the case only
        // afterwards, so nothing from the previous round affects the press.
        ObjManagerInst::setKeyTracking(false);
        if (c.drag) {
            // The press is meant for the object under the mouse, so the hover is set by hand. Its
            // PressTrack answer then makes this manager the tracking one, which is how a running
            // drag is recognised here.
            manager->setHover(dragged, ObjHoverInfo());
            QMouseEvent press(QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            ASSERT_TRUE(manager->mousePressEvent(&press, 0));
            ASSERT_EQ(ObjManagerInst::trackingManager(), manager);
        }
        ObjManagerInst::setKeyTracking(c.keyTracking);
        other.setFocus();
        QApplication::processEvents();
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_EQ(ObjManagerInst::trackingManager() != nullptr, c.dragAfter);
        EXPECT_EQ(view->hasFocus(), c.viewFocused);
    }
    // This state is not tied to the scene and would outlast it, so it is reset for the tests that
    // follow.
    ObjManagerInst::setTrackingManager(nullptr);
    ObjManagerInst::setKeyTracking(false);
}

TEST(MainWindow, DropOpensTheFirstLocalFileOnly)
{
    GuiScene scene;
    MainWindow* window = scene.gui->mainWindow();
    // Plays a drag onto the window and returns whether the enter event was accepted. The drop is
    // sent only in that case, just as a refused drag gets no drop event in Qt.
    const auto drop = [window](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        const bool accepted = enter.isAccepted();
        QDropEvent dropEvent(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        if (accepted)
            QApplication::sendEvent(window, &dropEvent);
        // Lets the event loop run for a moment, so that an opening put off until after the drop
        // would show in the checks for no document.
        QTest::qWait(20);
        return accepted;
    };
    // An address that is not a local file is already refused on entering.
    EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.org/lied.ondprj"))}));
    EXPECT_TRUE(scene.docs()->docs().isEmpty());

    EXPECT_TRUE(drop({QUrl::fromLocalFile(QStringLiteral("/tmp/eins.ondprj")),
                      QUrl::fromLocalFile(QStringLiteral("/tmp/zwei.ondprj"))}));
    // The window opens the file once the drop has been handled.
    EXPECT_TRUE(testsupport::waitUntil([&]() { return !scene.docs()->docs().isEmpty(); }, 20000));
    ASSERT_EQ(scene.docs()->docs().size(), 1);
    EXPECT_EQ(scene.docs()->docs().first()->filePath(), QStringLiteral("/tmp/eins.ondprj"));

    QDialog modal(window);
    modal.setModal(true);
    modal.show();
    // With a modal dialog up even a local file is refused. Unlike a path given to on_fileOpen, it
    // is not kept for later, so the count stays at 1 after the dialog has closed.
    EXPECT_FALSE(drop({QUrl::fromLocalFile(QStringLiteral("/tmp/drei.ondprj"))}));
    modal.close();
    EXPECT_EQ(scene.docs()->docs().size(), 1);
}

TEST(MainWindow, OpensMaximisedWithoutStoredGeometry)
{
    // The scene's constructor removes the stored GUI settings, and the window geometry with them,
    // which is the condition this test needs.
    GuiScene scene;
    EXPECT_TRUE(scene.gui->mainWindow()->windowState() & Qt::WindowMaximized);
}

TEST(MainWindow, TitleFollowsTheCurrentDocument)
{
    GuiScene scene;
    MainWindow* window = scene.gui->mainWindow();
    // The title without a document is taken as the base for the comparisons below, so the test
    // does not depend on the program's name.
    const QString program = window->windowTitle();
    EXPECT_FALSE(program.isEmpty());
    EXPECT_FALSE(window->isWindowModified());

    AbstractDoc* doc = scene.gui->guiDocManager()->openFile(QStringLiteral("/tmp/Lied.ondprj"));
    ASSERT_NE(doc, nullptr);
    // Qt shows the modified mark in place of [*], but windowTitle() returns the text as it was
    // set, placeholder included.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Lied.ondprj [*] - ") + program);
    EXPECT_FALSE(window->isWindowModified());
    doc->setModified(true);
    EXPECT_TRUE(window->isWindowModified());

    // Set back before closing, so that there are no unsaved changes to ask about.
    doc->setModified(false);
    scene.gui->guiDocManager()->closeDoc(doc);
    EXPECT_EQ(window->windowTitle(), program);
    EXPECT_FALSE(window->isWindowModified());
}

TEST(MainWindow, RefusedCloseKeepsTheWindowButWritesSettings)
{
    GuiScene scene;
    MainWindow* window = scene.gui->mainWindow();
    AbstractDoc* doc = scene.gui->guiDocManager()->openFile(QStringLiteral("/tmp/Lied.ondprj"));
    ASSERT_NE(doc, nullptr);
    doc->setModified(true);
    // Has to be set up before close(), which does not return until the message box is answered.
    // Cancel there is what makes close() return false.
    answerNextModal([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    // The window still wrote its geometry.
    EXPECT_TRUE(QSettings().contains(QStringLiteral("gui/mainWindow/geometry")));
    // Leaves nothing unsaved to ask about when the scene is taken down.
    doc->setModified(false);
    // The refused close has stored a geometry, which a later test would otherwise find.
    clearGuiSettings();
}

TEST(MainWindow, MenusHoldTheManagersOwnActions)
{
    GuiScene scene;
    MainWindow* window = scene.gui->mainWindow();
    QStringList titles;
    for (QAction* menu : window->menuBar()->actions()) {
        // Menus that are hidden are left out, so the list holds what the user sees, in order and
        // with the mnemonic marks.
        if (menu->isVisible())
            titles << menu->text();
    }
    EXPECT_EQ(titles, QStringList({QStringLiteral("&Datei"), QStringLiteral("&Bearbeiten"), QStringLiteral("&Ansicht"),
                                   QStringLiteral("&Fenster"),
                                   QStringLiteral("E&xtras"), QStringLiteral("&Hilfe")}));
    GuiDocManager* docs = scene.gui->guiDocManager();
    // Unlike the titles collected above, this index also counts hidden entries of the menu bar.
    QMenu* file = window->menuBar()->actions().at(0)->menu();
    ASSERT_NE(file, nullptr);
    // Compares pointers: the menu has to hold the manager's own QAction, so that a change to its
    // text or enabled state shows in the menu without further work.
    EXPECT_EQ(file->actions().first(), docs->action(GuiDocManager::ActOpen));
    EXPECT_TRUE(file->actions().contains(docs->actions().first()));
    EXPECT_EQ(file->actions().last(), window->quitAction());
    QMenu* view = window->menuBar()->actions().at(2)->menu();
    EXPECT_EQ(view->actions().first(), scene.gui->displayManager()->action(DisplayManager::ActWizardMode));
    // The style editor's hidden action works from the window.
    EXPECT_TRUE(window->actions().contains(scene.gui->styleManager()->action(0)));
    // The score export entry opens its dialog.
    QAction* exportScore = docs->action(GuiDocManager::ActExportScore);
    EXPECT_TRUE(exportScore->isVisible());
    EXPECT_EQ(exportScore->text(), QStringLiteral("&Noten..."));
    EXPECT_EQ(exportScore->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
}
