// The manual's pictures, made from the program itself:
//   ondivo_manual_shots OUTDIR [--only NAME ...] [--list FILE]
// Starts the program (application object, kernel, GUI) on the display of the
// environment (a virtual one: xvfb-run -a -s "-screen 0 1600x1000x24"), in
// home, configuration and data folders of its own (no settings of the user
// are read or written) and with its sound going into a capture folder there
// (nothing is heard). For every name of the list of pictures (the manual's
// shots.txt; --only: just the names given) it brings up what the picture
// shows with clicks and keys on the program's own widgets and writes
// OUTDIR/NAME.png (a palette picture). One line per picture on standard
// output: "shot NAME WIDTHxHEIGHT of CLASS:OBJECTNAME", the widget that was
// grabbed (a window, a dialog, a popup menu or a dock). A name that is not listed, or a listed
// one that cannot be made, ends the run with a message and exit code 1.
#include "ShotImage.h"

#include "app/App.h"
#include "app/Kernel.h"
#include "assistant/MainWidgetLight.h"
#include "docks/DockWidgetVoices.h"
#include "docks/ExpandBar.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "edit/RecogSel.h"
#include "filelist/FileListWidget.h"
#include "bars/SoundBar.h"
#include "bars/ZoomBox.h"
#include "containers/SlidingStackedWidget.h"
#include "frame/ConfigManager.h"
#include "frame/PrgManager.h"
#include "managers/DisplayManager.h"
#include "managers/EditManager.h"
#include "managers/GuiDocManager.h"
#include "docks/DockWidgetEdit.h"
#include "score/ScoreWidget.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "views/RecogView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QWindow>

#include <cstdio>
#include <unistd.h>
#include <functional>
#include <map>

namespace {

// The main window's size in every picture of it (its smallest width is a
// little above 1280 pixels).
const QSize kWindowSize(1300, 800);
// The main window with both docks (the virtual screen is 1600x1000).
const QSize kFullWindowSize(1600, 900);
// The stem gives two files of the examples folder: openExample opens "marsch-de.ondprj", the
// new-project picture uses "marsch.mp3". Another stem needs both files there, or those pictures
// fail with a message naming the path.
const char* const kExampleStem = "marsch";

// Flushed after the line, so that a caller reading through a pipe gets it when the picture is done
// and not when the buffer fills.
void say(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Reports and nothing more: the caller sets the exit code. It writes to standard error, so the
// messages stay apart from the "shot" lines of say.
void complain(const QString& line)
{
    std::fprintf(stderr, "ondivo_manual_shots: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Asks done about every 20 ms, with the event loop running in between, until it holds or timeoutMs
// has passed. It is asked once more at the end, so a condition that comes true during the last
// wait still counts. It therefore runs at least twice, even when it holds at once, and must bear
// repeating. Timers and slots can run during the wait.
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < timeoutMs)
        QTest::qWait(20);
    return done();
}

// Lets deferred layouts, slides and repaints finish.
void settle(int ms = 400)
{
    // Unlike waitFor this takes the whole time on every call; it is for changes that offer no
    // condition to ask for.
    QTest::qWait(ms);
}

// isVisible alone turns true as soon as the widget is told to show. The native window of its
// top-level widget must also exist and be exposed, otherwise a click or a grab would come before
// the window is on the screen. Null counts as not shown, so callers may pass the result of a
// failed search.
bool isShown(QWidget* w)
{
    return w && w->isVisible() && w->window()->windowHandle() && w->window()->windowHandle()->isExposed();
}

// The names and descriptions of the list of pictures, in its order.
struct Listed
{
    // Serves as the key into makers() and as the file name: "about" becomes about.png in the
    // output folder.
    QString name;
    QString description;
};

// An empty result has two meanings, told apart by *error: filled in when the file could not be
// read or has a malformed line, untouched when the file names no picture. One malformed line also
// drops the entries read before it, so a damaged list gives no pictures instead of some of them.
QList<Listed> readList(const QString& path, QString* error)
{
    QList<Listed> list;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read the list of pictures %1").arg(path);
        return list;
    }
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The first colon divides, so a description may hold further ones: "about: Info: version"
        // gives the name "about" and the description "Info: version".
        const int colon = line.indexOf(QLatin1Char(':'));
        // -1 means no colon, 0 a colon with no name before it. The line is trimmed already, so a
        // colon further on leaves a name of at least one character.
        if (colon <= 0) {
            *error = QStringLiteral("malformed line in %1: %2").arg(path, line);
            return {};
        }
        list.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return list;
}

// Brings the program into the state a picture needs and grabs it. Most steps return bool and are
// chained with &&, so the first failure stops a picture, usually with its reason in m_error.
// Kernel and Gui are held by reference and must outlive the object. The makers share the opened
// example (m_doc) and the one main window, so each sets the mode, docks or page it depends on
// instead of trusting what the picture before left.
class Shooter
{
public:
    Shooter(Kernel& kernel, Gui& gui, const QString& outDir)
        : m_kernel(kernel)
        , m_gui(gui)
        , m_window(gui.mainWindow())
        , m_outDir(outDir)
    {
    }

    using Maker = std::function<bool(QImage*)>;
    // The functions in the map capture this, so the object must stay in place as long as the map
    // is used. They fill the image and return true; main takes false and a null image alike as
    // failure.
    std::map<QString, Maker> makers();

    QString error() const { return m_error; }
    // What the last picture shows: "CLASS:OBJECTNAME" of the grabbed widget.
    QString shown() const { return m_shown; }
    // Called before each picture, so that one which notes no widget is not reported with the
    // widget of the picture before.
    void clearShown() { m_shown.clear(); }
    // Returns false so that a step can end with "return fail(...)". A later call replaces the text
    // of an earlier one.
    bool fail(const QString& text)
    {
        m_error = text;
        return false;
    }

    bool prepareWindow();

private:
    // The example project, opened (once) and ready for editing.
    bool openExample();
    RecogView* view() const;
    // The project's view whether or not it can be edited in its mode.
    RecogView* anyView() const;
    bool setWizard(bool wizard);
    bool showAssistantPage(int page);
    bool setDocks(bool voices, bool edit, bool voicesExpanded);
    bool setMode(RecogView::DisplayMode mode);
    bool clearSelection();

    // Clicks the action where the user finds it: its visible tool button,
    // else its entry in the menu bar (menus opened one by one).
    bool clickAction(QAction* action);
    bool clickMenuPath(QMenu* top, const QList<QMenu*>& path, QAction* action);

    // Runs trigger (which may block in the dialog's own event loop); once a
    // modal window shows and ready answers true for it, takes its picture
    // and closes it.
    bool pictureOfModal(const std::function<void()>& trigger, const std::function<bool(QWidget*)>& ready,
                        QImage* out, const QString& what);

    bool windowPicture(QImage* out);
    // The picture of widget, noted as what the picture shows.
    QImage grabOf(QWidget* widget);
    // Clicks button and grabs the screen around area and the popup that
    // opens (both in global coordinates), then closes the popup.
    bool popupPicture(QWidget* button, const std::function<QRect()>& area, QImage* out, const QString& what);
    // The research mode is switched on in the program folder's settings:
    // the picture is made by a second run of this tool from a program
    // folder of its own whose settings switch it on.
    bool researchInOwnFolder(QImage* out);
    bool settingsPage(const QString& pageText, QImage* out);

    Kernel& m_kernel;
    Gui& m_gui;
    MainWindow* m_window;
    QString m_outDir;
    QString m_error;
    QString m_shown;
    // Borrowed from the document manager and set by openExample. As long as it is null, view() and
    // anyView() return null and setMode fails.
    RecogDoc* m_doc = nullptr;

public:
    // Set by main as an absolute path and handed to the second run that researchInOwnFolder
    // starts.
    QString m_listFile;
    // The temporary home of this run; the program folder of the research picture is made inside it
    // and goes with it at the latest.
    QString m_homeDir;
};

// Runs before every picture, so a maker may leave the window at another size, as "research" does.
// The long wait matters for the first picture, when the window is still coming up.
bool Shooter::prepareWindow()
{
    if (!waitFor([&]() { return isShown(m_window); }, 60000))
        return fail(QStringLiteral("the main window did not show"));
    m_window->showNormal();
    m_window->move(0, 0);
    m_window->resize(kWindowSize);
    m_window->activateWindow();
    // The result is not tested: where the window does not get exactly this size, the picture is
    // made at the size it has.
    waitFor([&]() { return m_window->size() == kWindowSize; }, 5000);
    settle();
    return true;
}

// Null unless the current view belongs to the example and can be edited. openExample waits for it
// to become non-null, which is its sign that the project is ready.
RecogView* Shooter::view() const
{
    RecogView* v = m_gui.editManager()->currRecogView();
    return v && m_doc && v->recogDoc() == m_doc && v->canEdit() ? v : nullptr;
}

RecogView* Shooter::anyView() const
{
    RecogView* v = m_gui.editManager()->currRecogView();
    return v && m_doc && v->recogDoc() == m_doc ? v : nullptr;
}

// Once the example is the current document this returns at once and changes nothing else. The
// first call ends in the full mode, a later one leaves the mode as it is, so callers choose the
// mode or assistant page after this call, not before it.
bool Shooter::openExample()
{
    if (m_doc && m_kernel.docManager()->currDoc() == m_doc)
        return true;
    const QString path = App::instance()->examplesDir() + QStringLiteral("/%1-de.ondprj").arg(QLatin1String(kExampleStem));
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("the example project %1 is missing").arg(path));
    // Opened as a new user opens it: from the list of the assistant's
    // start page.
    if (!showAssistantPage(MainWidgetLight::PageStart))
        return false;
    auto* list = m_window->mainWidgetLight()->findChild<VezEdaviv::FileListWidget*>(QStringLiteral("liRecentFiles"));
    if (!list || !waitFor([&]() { return isShown(list) && list->files().contains(path); }, 10000))
        return fail(QStringLiteral("the start page does not list %1").arg(path));
    // The position in files() is used as the row, so both must keep the same order. The wait above
    // has made sure that the path is in the list.
    QListWidgetItem* item = list->item(list->files().indexOf(path));
    // Has to come before the click: the item's rectangle is relative to the visible part of the
    // list, and for an item scrolled out of view its centre would lie outside.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
    // The condition itself sets m_doc at every poll, so afterwards it holds what the last poll
    // found, null if the current document is of another kind. The wait's result is dropped because
    // the test below checks the document and its path. A modal window still open counts as not
    // ready.
    waitFor(
        [&]() {
            m_doc = qobject_cast<RecogDoc*>(m_kernel.docManager()->currDoc());
            return m_doc && m_doc->filePath() == path && !QApplication::activeModalWidget();
        },
        60000);
    if (!m_doc || m_doc->filePath() != path)
        return fail(QStringLiteral("the example project %1 did not open: %2")
                        .arg(path, m_kernel.docManager()->lastError()));
    // In the main program the view becomes editable once the project is
    // read; in the assistant the view is only made when it is first shown.
    if (!setWizard(false))
        return false;
    if (!waitFor([&]() { return view() != nullptr && !QApplication::activeModalWidget(); }, 60000))
        return fail(QStringLiteral("the example project cannot be edited"));
    settle();
    return true;
}

// The action toggles between the two modes, so the present mode is compared first: a click while
// already in the wanted mode would lead out of it.
bool Shooter::setWizard(bool wizard)
{
    if (m_gui.isWizardMode() != wizard) {
        // The tool bar's button leads to the assistant, the assistant's
        // button back; both are the display manager's action.
        QAction* toggle = m_gui.displayManager()->action(DisplayManager::ActWizardMode);
        // Where the action can be reached neither by a visible button nor through the menu bar,
        // the mode is set directly, so that the picture does not fail for that.
        if (!clickAction(toggle))
            m_gui.setWizardMode(wizard);
    }
    if (!waitFor([&]() { return m_gui.isWizardMode() == wizard; }, 5000))
        return fail(QStringLiteral("the program did not change to %1").arg(wizard ? "the assistant" : "the full mode"));
    settle();
    return true;
}

// page is the index of the tab in "tabMain", given by the constants of MainWidgetLight. This
// switches to the assistant itself, so callers need no setWizard(true) before it.
bool Shooter::showAssistantPage(int page)
{
    if (!setWizard(true))
        return false;
    MainWidgetLight* light = m_window->mainWidgetLight();
    auto* tabs = light ? light->findChild<QTabWidget*>(QStringLiteral("tabMain")) : nullptr;
    if (!tabs)
        return fail(QStringLiteral("the assistant has no pages"));
    // A click on a disabled tab has no effect, so the tab must be enabled before it is clicked,
    // not merely visible.
    if (!waitFor([&]() { return isShown(tabs) && tabs->isTabEnabled(page); }, 30000))
        return fail(QStringLiteral("the assistant's page %1 cannot be chosen").arg(page));
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(page).center());
    if (!waitFor([&]() { return tabs->currentIndex() == page; }, 5000))
        return fail(QStringLiteral("the assistant's page %1 did not show").arg(page));
    settle(800);
    return true;
}

bool Shooter::setDocks(bool voices, bool edit, bool voicesExpanded)
{
    // Starts from the present state and changes three fields, so that the rest of the GUI's state
    // is written back as it was.
    GuiState state = m_gui.guiState();
    state.dockVoicesVis = voices;
    state.dockEditVis = edit;
    state.dockVoicesExp = voicesExpanded;
    m_gui.setGuiState(state);
    const bool shown = waitFor(
        [&]() {
            // Whether the voices dock is expanded is asked only when that dock is wanted:
            // setDocks(false, false, false) is done as soon as both docks are hidden.
            return m_window->dockWidgetVoices()->isVisible() == voices
                   && m_window->dockWidgetEdit()->isVisible() == edit
                   && (!voices || m_window->dockWidgetVoices()->expandBar()->isExpanded() == voicesExpanded);
        },
        5000);
    if (!shown)
        return fail(QStringLiteral("the docks did not show as asked"));
    settle();
    return true;
}

bool Shooter::setMode(RecogView::DisplayMode mode)
{
    // Uses anyView and not view, since the mode has to be changeable from one in which the view
    // cannot be edited, such as on the way back to DisplayPost.
    RecogView* v = anyView();
    if (!v)
        return fail(QStringLiteral("no view to switch"));
    v->setDisplayMode(mode);
    if (!waitFor([&]() { return anyView() && anyView()->displayMode() == mode; }, 10000))
        return fail(QStringLiteral("the view did not change its display mode"));
    settle();
    return true;
}

// Returns true even when there is no view, so that it fits into the && chains of the makers
// without ending them.
bool Shooter::clearSelection()
{
    if (RecogView* v = anyView())
        v->setSelection(RecogSel(), false);
    settle(200);
    return true;
}

// path holds the sub-menus between top and the action, outermost first, and is empty when the
// action stands in top itself. Failures return false without a text in m_error; the callers add
// one or try another way.
bool Shooter::clickMenuPath(QMenu* top, const QList<QMenu*>& path, QAction* action)
{
    QMenuBar* bar = m_window->menuBar();
    if (!bar->isVisible())
        return false;
    const QRect titleRect = bar->actionGeometry(top->menuAction());
    if (!titleRect.isValid())
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, titleRect.center());
    if (!waitFor([&]() { return top->isVisible(); }, 5000))
        return false;
    settle(150);
    QMenu* current = top;
    for (QMenu* sub : path) {
        // The Right key opens the sub-menu of the active entry, so the entry is made active first.
        // The sub-menu must be visible before the next round, which sends its key to it.
        current->setActiveAction(sub->menuAction());
        QTest::keyClick(current, Qt::Key_Right);
        if (!waitFor([&]() { return sub->isVisible(); }, 5000))
            return false;
        settle(150);
        current = sub;
    }
    const QRect rect = current->actionGeometry(action);
    if (!rect.isValid())
        return false;
    // When the action runs a dialog in an event loop of its own, this call returns only after that
    // dialog is closed. pictureOfModal is built for that.
    QTest::mouseClick(current, Qt::LeftButton, Qt::NoModifier, rect.center());
    return true;
}

// True means that the click was sent, not that the action had an effect; callers wait for the
// effect themselves. A disabled or null action gives false at once, without opening a menu.
bool Shooter::clickAction(QAction* action)
{
    if (!action || !action->isEnabled())
        return false;
    for (QWidget* w : action->associatedWidgets()) {
        auto* button = qobject_cast<QToolButton*>(w);
        if (button && isShown(button) && button->isEnabled()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    }
    // The menu bar: the path of menus down to the action.
    std::function<bool(QMenu*, QList<QMenu*>&)> find = [&](QMenu* menu, QList<QMenu*>& path) {
        // At this point path already names the menus that lead here, so nothing is added for the
        // action itself.
        if (menu->actions().contains(action))
            return true;
        for (QAction* entry : menu->actions()) {
            if (QMenu* sub = entry->menu()) {
                if (!entry->isVisible())
                    continue;
                path.append(sub);
                if (find(sub, path))
                    return true;
                // Takes back a sub-menu that did not hold the action. If A is searched in vain and
                // B holds it, path ends as {B} and not {A, B}, and clickMenuPath opens just the
                // menus on the way.
                path.removeLast();
            }
        }
        return false;
    };
    // The first menu in the bar's order that holds the action decides: if clicking there fails,
    // false is returned and no other menu is tried.
    for (QAction* entry : m_window->menuBar()->actions()) {
        QMenu* top = entry->menu();
        QList<QMenu*> path;
        if (top && entry->isVisible() && find(top, path))
            return clickMenuPath(top, path, action);
    }
    return false;
}

// trigger may return only once the dialog is closed, so code after it would come too late for the
// picture. The timer is therefore started before trigger and works inside the dialog's own event
// loop: it waits for ready, grabs, and closes the dialog, which lets trigger return. *out must be
// null on entry, since a null image at the end counts as failure.
bool Shooter::pictureOfModal(const std::function<void()>& trigger, const std::function<bool(QWidget*)>& ready,
                             QImage* out, const QString& what)
{
    bool done = false;
    bool timedOut = false;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (done)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        // A progress dialog can be modal as well and may stand before the wanted one; it is passed
        // over until the next modal window comes.
        const bool shown = modal && isShown(modal) && !qobject_cast<QProgressDialog*>(modal);
        // Counted from before trigger. On time-out a modal window still open is closed too,
        // without a picture, because trigger could otherwise stay in that window's loop.
        if (waited.elapsed() > 60000) {
            done = true;
            timedOut = true;
        } else if (!shown || !ready(modal)) {
            return;
        }
        // Set before settle, which runs the event loop: with done set, a further call of this
        // function returns at once instead of taking a second picture.
        done = true;
        poll.stop();
        if (!timedOut) {
            settle(500);
            *out = grabOf(modal);
        }
        if (modal) {
            // reject ends the dialog as cancelled, so that what it offers, such as an export, is
            // not accepted by the way.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    });
    poll.start(50);
    trigger();
    // Matters when trigger returned without blocking. The 70 seconds are longer than the 60 of the
    // timer function, so that one gives up first and gets to close the window.
    waitFor([&]() { return done; }, 70000);
    poll.stop();
    // The next picture clicks into the main window, which takes no input while a modal window is
    // open.
    waitFor([&]() { return !QApplication::activeModalWidget(); }, 10000);
    if (timedOut || out->isNull())
        return fail(QStringLiteral("%1 did not show").arg(what));
    settle(200);
    return true;
}

bool Shooter::windowPicture(QImage* out)
{
    settle(600);
    *out = grabOf(m_window);
    return !out->isNull();
}

QImage Shooter::grabOf(QWidget* widget)
{
    // The widget must not be null. One without an object name is noted as its class and a bare
    // colon.
    m_shown = QStringLiteral("%1:%2").arg(QLatin1String(widget->metaObject()->className()), widget->objectName());
    // grab draws the widget and its children anew and does not read the screen, so another window
    // lying over it, a popup for instance, is not in the image. popupPicture reads the screen for
    // that reason.
    return widget->grab().toImage();
}

// The click may return only when the menu is closed, so, as in pictureOfModal, a timer started
// before it does the work from inside the menu's event loop. area is a function because it is
// asked at the moment of the grab, after the popup is open.
bool Shooter::popupPicture(QWidget* button, const std::function<QRect()>& area, QImage* out, const QString& what)
{
    bool grabbed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        QWidget* p = QApplication::activePopupWidget();
        if (grabbed || !p || !isShown(p))
            return;
        // Set first, as settle lets events run and the popup must be grabbed once.
        grabbed = true;
        poll.stop();
        settle(400);
        const QRect popupRect(p->mapToGlobal(QPoint(0, 0)), p->size());
        // The margin is 12 pixels left, right and below and 8 above, cut at the screen's edge. If
        // button area and popup together cover 200x300 at (5, 40), the margin makes it 224x320 at
        // (-7, 32), and the cut leaves 217x320 at (0, 32).
        const QRect shown = area().united(popupRect).adjusted(-12, -8, 12, 12).intersected(
            QGuiApplication::primaryScreen()->geometry());
        *out = QGuiApplication::primaryScreen()->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height())
                   .toImage();
        m_shown = QStringLiteral("%1:%2").arg(QLatin1String(p->metaObject()->className()), p->objectName());
        // A menu that holds a panel of its own is named by the panel too.
        if (auto* menu = qobject_cast<QMenu*>(p)) {
            for (QAction* action : menu->actions()) {
                auto* panel = qobject_cast<QWidgetAction*>(action);
                if (panel && panel->defaultWidget()) {
                    m_shown += QStringLiteral("/%1").arg(QLatin1String(panel->defaultWidget()->metaObject()->className()));
                    break;
                }
            }
        }
        // Ends the menu's event loop, which lets the mouse click below return.
        p->close();
    });
    poll.start(50);
    QTest::mouseClick(button, Qt::LeftButton);
    waitFor([&]() { return grabbed; }, 10000);
    poll.stop();
    if (!grabbed || out->isNull())
        return fail(QStringLiteral("%1 did not open").arg(what));
    waitFor([&]() { return !QApplication::activePopupWidget(); }, 5000);
    settle(200);
    return true;
}

// Builds a folder that looks like the program's own, with the tool in it, runs that tool for the
// one picture and reads the result. The folder is program folder and output folder at once. It is
// deleted when this method returns, so the image has to be loaded before that.
bool Shooter::researchInOwnFolder(QImage* out)
{
    const QString tool = QCoreApplication::applicationFilePath();
    const QDir bin(QCoreApplication::applicationDirPath());
    QTemporaryDir folder(m_homeDir + QStringLiteral("/program-XXXXXX"));
    if (!folder.isValid())
        return fail(QStringLiteral("cannot make a program folder: %1").arg(folder.errorString()));
    const QDir target(folder.path());
    const QString copy = target.filePath(QFileInfo(tool).fileName());
    // A hard link (a symbolic one would lead the program back to bin/),
    // a copy where that fails.
    if (::link(QFile::encodeName(tool).constData(), QFile::encodeName(copy).constData()) != 0
        && !QFile::copy(tool, copy))
        return fail(QStringLiteral("cannot place the tool into %1").arg(folder.path()));
    // Everything else beside the program is reached through links; the
    // settings folder is the program's with the research switched on.
    for (const QFileInfo& entry : bin.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        // The tool is in place already. "config" is left out because it becomes a real folder
        // here: through a link to the whole folder, the settings written below would land in the
        // program's own.
        if (entry.fileName() == QFileInfo(tool).fileName() || entry.fileName() == QLatin1String("config"))
            continue;
        QFile::link(entry.absoluteFilePath(), target.filePath(entry.fileName()));
    }
    target.mkpath(QStringLiteral("config"));
    for (const QFileInfo& entry : QDir(bin.filePath(QStringLiteral("config"))).entryInfoList(QDir::Files)) {
        // Left out of the links as well, since opening a link for writing would overwrite the
        // program's file behind it.
        if (entry.fileName() != QLatin1String("forschung.ini"))
            QFile::link(entry.absoluteFilePath(), target.filePath(QStringLiteral("config/") + entry.fileName()));
    }
    QFile ini(target.filePath(QStringLiteral("config/forschung.ini")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[General]\nforschung=true\n") < 0)
        return fail(QStringLiteral("cannot write the research settings"));
    ini.close();

    QProcess run;
    // Error messages of the second run pass through to this one's standard error. Its standard
    // output is not forwarded, so its own "shot research" line does not appear in addition to the
    // line main writes.
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(copy, {folder.path(), QStringLiteral("--list"), m_listFile, QStringLiteral("--only"),
                     QStringLiteral("research")});
    // Up to five minutes, as the second run starts the whole program and opens the example again.
    if (!run.waitForFinished(300000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        run.kill();
        run.waitForFinished(5000);
        return fail(QStringLiteral("the run in research mode failed"));
    }
    *out = QImage(target.filePath(QStringLiteral("research.png")));
    if (out->isNull())
        return fail(QStringLiteral("the run in research mode made no picture"));
    // m_shown stays empty on this way, as the widget was grabbed in the other process; main then
    // writes "?" for it.
    return true;
}

// Takes two polls of pictureOfModal at least: one clicks the page's entry, a later one finds it
// current and lets the picture be taken. step carries this over between the calls of the ready
// function.
bool Shooter::settingsPage(const QString& pageText, QImage* out)
{
    if (!setWizard(false))
        return false;
    QAction* config = m_gui.configManager()->action(ConfigManager::ActConfig);
    bool clicked = false;
    int step = 0;
    const bool made = pictureOfModal(
        [&]() { clicked = clickAction(config); },
        [&](QWidget* modal) {
            auto* list = modal->findChild<QListWidget*>();
            if (!list)
                return false;
            QListWidgetItem* item = nullptr;
            // The text must match exactly apart from blanks around it; if two entries match, the
            // later one is taken.
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text().trimmed() == pageText)
                    item = list->item(i);
            if (!item)
                return true; // the picture is dropped below
            // Answers false after the click, so that the dialog can change its page before the
            // next poll, some 50 ms later, tests the current entry.
            if (step == 0) {
                list->scrollToItem(item);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  list->visualItemRect(item).center());
                step = 1;
                return false;
            }
            if (list->currentItem() != item)
                return false;
            modal->setProperty("shotPageFound", true);
            return true;
        },
        out, QStringLiteral("the settings dialog"));
    if (!made)
        return false;
    if (!clicked)
        return fail(QStringLiteral("the settings action could not be clicked"));
    // step is still 0 when no entry had the text. The dialog was then grabbed on whatever page it
    // opened with, and that picture must not be used.
    if (step == 0)
        return fail(QStringLiteral("the settings dialog has no page \"%1\"").arg(pageText));
    return true;
}

// The keys are the names of the list of pictures. A new picture needs an entry here and a line
// there: a listed name without an entry ends the run before the first picture, while an entry
// without a line is not made. Makers that show the project call openExample themselves, so they
// also work alone with --only.
std::map<QString, Shooter::Maker> Shooter::makers()
{
    std::map<QString, Maker> m;
    m[QStringLiteral("start-page")] = [this](QImage* out) {
        // For this reason "start-page" has to stand in the list before the pictures that open the
        // example: they are made in the list's order, and the example stays open.
        if (m_kernel.docManager()->currDoc())
            return fail(QStringLiteral("the start page is made before any project is opened"));
        return showAssistantPage(MainWidgetLight::PageStart) && windowPicture(out);
    };
    m[QStringLiteral("new-project")] = [this](QImage* out) {
        // The recording is handed to the open command as the file dialog
        // would hand it over.
        const QString recording =
            App::instance()->examplesDir() + QStringLiteral("/%1.mp3").arg(QLatin1String(kExampleStem));
        if (!QFileInfo(recording).isFile())
            return fail(QStringLiteral("the recording %1 is missing").arg(recording));
        // openFile is passed as the trigger because it may not return before the dialog is closed.
        // The dialog is recognised by its class name, so renaming the class must be followed here.
        return pictureOfModal(
            [&]() { m_gui.guiDocManager()->openFile(recording); },
            [](QWidget* modal) { return QLatin1String(modal->metaObject()->className()) == "CreateRecogDocDlg"; },
            out, QStringLiteral("the new-project dialog"));
    };
    m[QStringLiteral("main-window")] = [this](QImage* out) {
        if (!(openExample() && setWizard(false) && setDocks(true, true, false) && clearSelection()
              && setMode(RecogView::DisplayPost)))
            return false;
        // With both docks shown the window is as large as the picture
        // allows, the docks as narrow as their panels allow: the view shows
        // most.
        m_window->resize(kFullWindowSize);
        waitFor([&]() { return m_window->size() == kFullWindowSize; }, 5000);
        m_window->resizeDocks({m_window->dockWidgetVoices(), m_window->dockWidgetEdit()}, {300, 300},
                              Qt::Horizontal);
        // The result is kept instead of returned, so that the window gets its usual size back
        // whether or not the picture succeeded.
        const bool made = windowPicture(out);
        m_window->resize(kWindowSize);
        waitFor([&]() { return m_window->size() == kWindowSize; }, 5000);
        return made;
    };
    m[QStringLiteral("recog-view")] = [this](QImage* out) {
        if (!(openExample() && setWizard(false) && setDocks(false, false, false) && clearSelection()
              && setMode(RecogView::DisplayPost)))
            return false;
        settle(600);
        *out = grabOf(view());
        // The docks hidden for the picture come back. This is part of the result: if they do not
        // show again, the picture counts as failed.
        return setDocks(true, true, false);
    };
    const std::pair<const char*, int> pages[] = {
        {"assistant-start", MainWidgetLight::PageStart},     {"assistant-score1", MainWidgetLight::PageScore1},
        {"assistant-score2", MainWidgetLight::PageScore2},   {"assistant-barlines", MainWidgetLight::PageBarlines},
        {"assistant-layout", MainWidgetLight::PageLayout},   {"assistant-export", MainWidgetLight::PageExport},
    };
    for (const auto& page : pages) {
        // Copied, because the function stored below runs long after the loop and its table are
        // gone.
        const int index = page.second;
        m[QLatin1String(page.first)] = [this, index](QImage* out) {
            // The order counts: the first openExample leaves the program in the full mode, and
            // showAssistantPage leads back to the assistant.
            return openExample() && showAssistantPage(index) && windowPicture(out);
        };
    }
    m[QStringLiteral("voices-dock")] = [this](QImage* out) {
        if (!(openExample() && setWizard(false) && clearSelection() && setMode(RecogView::DisplayPost)
              && setDocks(true, true, true)))
            return false;
        settle(600);
        *out = grabOf(m_window->dockWidgetVoices());
        return setDocks(true, true, false);
    };
    // Shared by three makers, which capture it by value: it holds just this, so the copies stay
    // valid after makers() has returned.
    const auto editDock = [this](QImage* out, DockWidgetEdit::Page page) {
        DockWidgetEdit* dock = m_window->dockWidgetEdit();
        // The current index alone is not enough: while the stack still slides, the picture could
        // show parts of two pages.
        if (!waitFor([&]() { return dock->isVisible() && !dock->pageStack()->isSliding()
                                    && dock->pageStack()->currentIndex() == page; },
                     10000))
            return fail(QStringLiteral("the edit dock did not show its page"));
        settle(600);
        *out = grabOf(dock);
        return true;
    };
    m[QStringLiteral("edit-dock-tone")] = [this, editDock](QImage* out) {
        if (!(openExample() && setWizard(false) && setDocks(true, true, false) && setMode(RecogView::DisplayPost)))
            return false;
        // value(0) gives an empty default where there is no such voice, so a project without
        // voices ends here too and not in a selection of something that does not exist.
        if (m_doc->result().tones.value(0).isEmpty())
            return fail(QStringLiteral("the example has no tone in its first voice"));
        RecogSel sel;
        sel.setTones({RecogSelTone(0, 0)});
        view()->setSelection(sel, true);
        // The result is kept until the selection is cleared, so that the next picture does not
        // start with a tone selected.
        const bool made = editDock(out, DockWidgetEdit::PageSel);
        clearSelection();
        return made;
    };
    m[QStringLiteral("edit-dock-beats")] = [this, editDock](QImage* out) {
        // The selection is cleared before editDock waits, since the page for "nothing selected" is
        // awaited. The view is left in the beats mode; makers that need DisplayPost set it
        // themselves.
        return openExample() && setWizard(false) && setDocks(true, true, false) && clearSelection()
               && setMode(RecogView::DisplayBeats) && editDock(out, DockWidgetEdit::PageSelNone);
    };
    m[QStringLiteral("edit-dock-harmony")] = [this, editDock](QImage* out) {
        if (!(openExample() && setWizard(false) && setDocks(true, true, false) && setMode(RecogView::DisplayPost)))
            return false;
        // The settings are read, changed in one field and written back, so the view's other
        // settings stay as they are.
        RecogViewSettings s = view()->viewSettings();
        s.showHarmonies = true;
        view()->setViewSettings(s);
        settle();
        // Asked before index 0 is selected, which exists only if the list is not empty.
        if (m_doc->harmonies().harmonies.isEmpty())
            return fail(QStringLiteral("the example has no harmonies"));
        RecogSel sel;
        sel.setHarmonies({0});
        view()->setSelection(sel, true);
        const bool made = editDock(out, DockWidgetEdit::PageSel);
        clearSelection();
        return made;
    };
    m[QStringLiteral("sound-bar")] = [this](QImage* out) {
        if (!(openExample() && setWizard(false) && clearSelection() && setMode(RecogView::DisplayPost)))
            return false;
        settle(400);
        *out = grabOf(m_window->soundBar());
        return true;
    };
    m[QStringLiteral("zoom-menu")] = [this](QImage* out) {
        if (!(openExample() && setWizard(false) && setMode(RecogView::DisplayPost)))
            return false;
        ZoomBox* box = nullptr;
        // Boxes that are not on the screen are passed over, as a click on their arrow would open
        // nothing; of several shown ones the last is taken.
        for (ZoomBox* b : m_window->mainToolBar()->findChildren<ZoomBox*>())
            if (isShown(b))
                box = b;
        QToolButton* arrow = nullptr;
        // Without a box the arrow stays null, so the one test below covers both cases.
        if (box)
            for (QToolButton* b : box->findChildren<QToolButton*>())
                if (b->defaultAction() == box->arrowAction() && b->isVisible())
                    arrow = b;
        if (!arrow)
            return fail(QStringLiteral("the zoom box has no visible arrow"));
        // The area is the box alone, so the picture shows the box with its open menu and a small
        // margin, not the window.
        return popupPicture(
            arrow, [box]() { return QRect(box->mapToGlobal(QPoint(0, 0)), box->size()); }, out,
            QStringLiteral("the zoom menu"));
    };
    m[QStringLiteral("research")] = [this](QImage* out) {
        // The ordinary run leaves here. The second run, with the research switched on by its
        // settings, goes on and makes research.png, which the first run then reads.
        if (!App::instance()->isForschung())
            return researchInOwnFolder(out);
        if (!(openExample() && setWizard(false) && setDocks(true, true, false) && clearSelection()
              && setMode(RecogView::DisplayPost)))
            return false;
        // The window as wide as the screen: the research menu, which is
        // wider than the docks, then opens over the window.
        m_window->resize(QGuiApplication::primaryScreen()->geometry().width(), kWindowSize.height());
        waitFor([&]() { return m_window->width() == QGuiApplication::primaryScreen()->geometry().width(); }, 5000);
        m_window->resizeDocks({m_window->dockWidgetVoices(), m_window->dockWidgetEdit()}, {300, 300},
                              Qt::Horizontal);
        settle(600);
        QAction* research = m_gui.displayManager()->action(DisplayManager::ActForschung);
        QToolButton* button = nullptr;
        for (QWidget* w : research->associatedWidgets())
            if (auto* b = qobject_cast<QToolButton*>(w); b && isShown(b))
                button = b;
        if (!button || !research->isEnabled())
            return fail(QStringLiteral("the research button is not shown"));
        // The area is the whole window. With it at the corner of a 1600x1000 screen and 1600x800
        // in size, the margins left, right and above are cut off and 12 pixels below remain:
        // 1600x812, if the menu does not reach further down.
        return popupPicture(
            button, [this]() { return QRect(m_window->mapToGlobal(QPoint(0, 0)), m_window->size()); }, out,
            QStringLiteral("the research menu"));
    };
    m[QStringLiteral("record-beats")] = [this](QImage* out) {
        if (!(openExample() && setWizard(false) && clearSelection() && setMode(RecogView::DisplayBeats)))
            return false;
        // Found by its object name below the sound bar; when that name changes, the picture fails
        // with the message below.
        auto* record = m_window->soundBar()->findChild<QAction*>(QStringLiteral("actRecordBeats"));
        if (!record)
            return fail(QStringLiteral("the sound bar has no action to tap beats"));
        bool clicked = false;
        const bool made = pictureOfModal(
            [&]() { clicked = clickAction(record); },
            [](QWidget* modal) { return QLatin1String(modal->metaObject()->className()) == "RecordBeatsDlg"; }, out,
            QStringLiteral("the dialog for tapping beats"));
        if (made && !clicked)
            return fail(QStringLiteral("the action to tap beats could not be clicked"));
        // The dialog needed the beats mode; the view goes back to DisplayPost, and a failure to do
        // so fails the picture.
        return made && setMode(RecogView::DisplayPost);
    };
    m[QStringLiteral("score-view")] = [this](QImage* out) {
        // The score as the assistant's result shows it, beside the first
        // score page.
        if (!(openExample() && showAssistantPage(MainWidgetLight::PageScore1)))
            return false;
        QWidget* score = nullptr;
        // Several such views can be visible at once; the one with the largest area is taken. Of
        // 400x300 (120000) and 600x500 (300000) it is the second; with equal areas the first found
        // stays.
        for (QWidget* w : m_window->mainWidgetLight()->findChildren<QWidget*>())
            if (w->inherits("ZoreduvView") && isShown(w)
                && (!score || w->width() * w->height() > score->width() * score->height()))
                score = w;
        if (!score)
            return fail(QStringLiteral("the assistant shows no score"));
        settle(1200);
        *out = grabOf(score);
        return true;
    };
    // Also serves the dialog of the open windows, which belongs to the same manager. actionIndex
    // is an index of GuiDocManager's actions, className the exact class of the dialog awaited, so
    // another modal window that comes first is not grabbed.
    const auto exportDialog = [this](QImage* out, int actionIndex, const char* className, const QString& what) {
        if (!(openExample() && setWizard(false)))
            return false;
        QAction* action = m_gui.guiDocManager()->action(actionIndex);
        bool clicked = false;
        const QString kind = QLatin1String(className);
        const bool made = pictureOfModal(
            [&]() { clicked = clickAction(action); },
            [kind](QWidget* modal) { return QLatin1String(modal->metaObject()->className()) == kind; }, out, what);
        // A dialog of the right class that the click did not open is not accepted as the picture.
        if (made && !clicked)
            return fail(what + QStringLiteral(": its menu entry could not be clicked"));
        return made;
    };
    m[QStringLiteral("export-score")] = [exportDialog](QImage* out) {
        return exportDialog(out, GuiDocManager::ActExportScore, "RecogExportDlg",
                            QStringLiteral("the score export dialog"));
    };
    m[QStringLiteral("export-midi")] = [exportDialog](QImage* out) {
        return exportDialog(out, GuiDocManager::ActExportMidi, "MidiExportDlg",
                            QStringLiteral("the MIDI export dialog"));
    };
    // The second text is compared with the entries of the settings dialog, so it must be spelled
    // as the dialog shows it. After a page is renamed there, its picture fails with the text in
    // the message.
    const std::pair<const char*, const char*> settings[] = {
        {"settings-save", "Speichern"},
        {"settings-expert", "Experte"},
        {"settings-keyboard", "Tastatur"},
        {"settings-display", "Hinweisdialoge"},
        {"settings-playback", "Vorspiel"},
        {"settings-feedback", "Mithören"},
        {"settings-clavharm", "Mausklavier und Harmonien"},
    };
    for (const auto& page : settings) {
        // The table holds UTF-8: read as Latin-1, the "ö" of "Mithören" would become two
        // characters and the page would not be found.
        const QString text = QString::fromUtf8(page.second);
        m[QLatin1String(page.first)] = [this, text](QImage* out) { return settingsPage(text, out); };
    }
    m[QStringLiteral("window-dialog")] = [exportDialog](QImage* out) {
        return exportDialog(out, GuiDocManager::ActWindowDlg, "WindowDlg",
                            QStringLiteral("the dialog of the open windows"));
    };
    m[QStringLiteral("about")] = [this](QImage* out) {
        if (!setWizard(false))
            return false;
        QAction* info = m_gui.prgManager()->action(PrgManager::ActInfo);
        bool clicked = false;
        // Here the dialog is recognised by its object name, not by its class as in the other
        // makers.
        const bool made = pictureOfModal(
            [&]() { clicked = clickAction(info); },
            [](QWidget* modal) { return modal->objectName() == QLatin1String("PrgInfoBox"); }, out,
            QStringLiteral("the program's information"));
        if (made && !clicked)
            return fail(QStringLiteral("the information entry could not be clicked"));
        return made;
    };
    return m;
}

} // namespace

// Checks the command line and the list before the program is started, so that a wrong name shows
// at once. Exit code 2 stands for a wrong command line, 1 for a failure, 0 for a run in which
// every wanted picture was written.
int main(int argc, char** argv)
{
    // Everything the program would read or write of the user's goes into a
    // temporary home of the run; the sound goes into a capture folder there.
    QTemporaryDir home;
    // Declared before the application, kernel and GUI and so destroyed after them: the folder is
    // still there for whatever they write while closing.
    if (!home.isValid()) {
        complain(QStringLiteral("cannot make a temporary folder"));
        return 1;
    }
    // The environment has to be set before App is built, as the program may look up its folders
    // from then on.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/cache")));
    const QString capture = home.path() + QStringLiteral("/capture");
    QDir().mkpath(capture);
    qputenv("ONDIVO_AUDIO_CAPTURE", QFile::encodeName(capture));

    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QString outDir;
    QStringList only;
    // The default path is compiled in through the macro, which must be a string literal; --list
    // replaces it.
    QString listFile = QStringLiteral(ONDIVO_SHOTS_LIST);
    bool inOnly = false;
    // --only takes the plain arguments after it as names until --list ends it. So "out --only
    // about" works, while "--only about out" takes "out" for a name and ends with the usage text.
    // "--list" as the last argument has no file and is reported as an unknown option.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--only")) {
            inOnly = true;
        } else if (a == QLatin1String("--list") && i + 1 < args.size()) {
            listFile = args.at(++i);
            inOnly = false;
        } else if (a.startsWith(QLatin1String("--"))) {
            complain(QStringLiteral("unknown option %1").arg(a));
            return 2;
        } else if (inOnly) {
            only << a;
        } else if (outDir.isEmpty()) {
            outDir = a;
        } else {
            complain(QStringLiteral("more than one output folder"));
            return 2;
        }
    }
    if (outDir.isEmpty()) {
        std::fprintf(stderr, "usage: ondivo_manual_shots OUTDIR [--only NAME ...] [--list FILE]\n");
        return 2;
    }
    QString error;
    const QList<Listed> listed = readList(listFile, &error);
    if (listed.isEmpty()) {
        complain(error.isEmpty() ? QStringLiteral("the list %1 names no picture").arg(listFile) : error);
        return 1;
    }
    QStringList names;
    for (const Listed& l : listed)
        names << l.name;
    for (const QString& name : only) {
        if (!names.contains(name)) {
            complain(QStringLiteral("\"%1\" is not a picture of %2").arg(name, listFile));
            return 1;
        }
    }
    // Walks the list and not the arguments, so the pictures keep the list's order and a name given
    // twice on the command line adds nothing: "--only main-window start-page" still makes the
    // start page first if the list has it first.
    if (!only.isEmpty()) {
        QStringList chosen;
        for (const QString& name : names)
            if (only.contains(name))
                chosen << name;
        names = chosen;
    }
    if (!QDir().mkpath(outDir)) {
        complain(QStringLiteral("cannot make the folder %1").arg(outDir));
        return 1;
    }

    // The application object sees only the program's name: a further
    // argument would be taken as a project to open.
    int appArgc = 1;
    // Must exist before the timer, the kernel and the GUI below, and is destroyed after them. Qt
    // keeps a reference to the count, which is why it is a variable of main.
    App app(appArgc, argv);
    // A message box that shows by itself while the program starts (none is
    // expected) is reported and answered, so that the run goes on.
    QTimer strays;
    // Turned on when the pictures begin. From then on modal windows belong to the makers, and the
    // timer function must not close one that is about to be grabbed.
    bool started = false;
    // The timer can fire while Kernel and Gui are still being built, because a message box that
    // blocks them runs an event loop of its own.
    QObject::connect(&strays, &QTimer::timeout, [&]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (started || !box || !box->isVisible())
            return;
        complain(QStringLiteral("answered a message box: %1").arg(box->text().simplified()));
        box->reject();
    });
    strays.start(200);
    Kernel kernel;
    Gui gui;
    Shooter shooter(kernel, gui, outDir);
    shooter.m_listFile = QFileInfo(listFile).absoluteFilePath();
    shooter.m_homeDir = home.path();
    const std::map<QString, Shooter::Maker> makers = shooter.makers();
    // Checked for all names before the first picture, so that a missing entry does not show only
    // after minutes of work. It also means that at() below always finds its name.
    for (const QString& name : names) {
        if (makers.find(name) == makers.end()) {
            complain(QStringLiteral("no way to make the picture \"%1\"").arg(name));
            return 1;
        }
    }
    int code = 0;
    // Runs once exec() has started the event loop, so that exit() has a loop to end. The whole
    // series is made inside this one call; the waits of the steps keep events going meanwhile.
    QTimer::singleShot(0, [&]() {
        started = true;
        for (const QString& name : names) {
            // A new null image for each picture: the makers and the test below take a null image
            // as "nothing made", so one left from the picture before would hide a failure.
            QImage picture;
            // The window shown and at its size (a wide dock of the picture before may have widened it).
            shooter.clearShown();
            const bool made = shooter.prepareWindow() && makers.at(name)(&picture);
            if (!made || picture.isNull()) {
                complain(QStringLiteral("cannot make \"%1\": %2")
                             .arg(name, shooter.error().isEmpty() ? QStringLiteral("no picture") : shooter.error()));
                // The first failure ends the series; the pictures saved before it stay in the
                // output folder.
                code = 1;
                break;
            }
            QString saveError;
            if (!manualshots::savePicture(picture, QDir(outDir).filePath(name + QStringLiteral(".png")), &saveError)) {
                complain(saveError);
                code = 1;
                break;
            }
            // Written after the file is saved, so a line stands for a picture that exists. The
            // size is that of the image, for example 1600x900 for the main window with both docks
            // at a display scale of 1.
            say(QStringLiteral("shot %1 %2x%3 of %4")
                    .arg(name)
                    .arg(picture.width())
                    .arg(picture.height())
                    .arg(shooter.shown().isEmpty() ? QStringLiteral("?") : shooter.shown()));
        }
        QCoreApplication::exit(code);
    });
    // The return value is not needed: exit() is given the same code that main returns.
    QApplication::exec();
    return code;
}
