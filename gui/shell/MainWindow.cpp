/*
 * Builds the top-level window and keeps its parts in step with the GUI flags and the current
 * document. The constructor creates menus, bars, docks and a two-page stack, then connects to
 * DocManager, Gui and App. Signals about documents and flags end in updateWindowTitle() or
 * updateLayout(), which read the state afresh from DocManager and Gui instead of using signal
 * arguments. Those objects are looked up where they are needed and may be null; the menus, actions
 * or steps that depend on them are then left out. The geometry is read at the end of construction
 * and written on closing.
 */
#include "shell/MainWindow.h"

#include "app/App.h"
#include "app/Kernel.h"
#include "assistant/BannerWidget.h"
#include "assistant/MainWidgetLight.h"
#include "assistant/StartSideBar.h"
#include "bars/SoundBar.h"
#include "bars/DisplayModeBar.h"
#include "containers/QStackedWidgetX.h"
#include "docks/DockWidgetVoices.h"
#include "document/AbstractDoc.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "frame/ConfigManager.h"
#include "frame/HelpManager.h"
#include "frame/PrgManager.h"
#include "sound/SoundManager.h"
#include "managers/DisplayManager.h"
#include "managers/GuiDocManager.h"
#include "managers/StyleManager.h"
#include "mdi/SplitMdiArea.h"
#include "docks/DockWidgetEdit.h"
#include "shell/Gui.h"
#include "managers/EditManager.h"
#include "shell/MainWindowEdit.h"
#include "buttons/ActionToolButton.h"
#include "tools/GuiTools.h"
#include "tools/SmallWidgets.h"
#include "views/ObjManagerInst.h"
#include "views/ObjManager.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Shared by readSettings() and writeSettings(); changing it makes an existing geometry unfindable,
// so the next start counts as the first.
const QString kMainWindowSettingsGroup = QStringLiteral("gui/mainWindow");
bool s_firstLayoutFitting = false;

DocManager* mainWindowDocManager()
{
    Kernel* kernel = Kernel::instance();
    return kernel ? kernel->docManager() : nullptr;
}

void mainWindowStopPlayback()
{
    Kernel* kernel = Kernel::instance();
    if (SoundManager* sound = kernel ? kernel->soundManager() : nullptr)
        sound->setSoundState(SoundManager::SoundStop);
}

// Without an App object the title falls back to Qt's application name.
QString mainWindowProgramTitle()
{
    App* app = App::instance();
    return app ? app->productTitle() : QCoreApplication::applicationName();
}
} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    // Suppresses QMainWindow's built-in popup, which would let the user switch off docks and tool
    // bars behind the back of updateLayout().
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Closing hides the window but leaves the object alive, so pointers to it stay valid until its
    // owner deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_quitAction = new QAction(tr("&Beenden"), this);
    m_quitAction->setStatusTip(tr("Programm beenden"));
    m_quitAction->setShortcuts(QKeySequence::keyBindings(QKeySequence::Quit));
    addShortcutsToToolTip(m_quitAction);
    // Quitting takes the same way as the window's close button, so closeEvent() can still refuse
    // it.
    connect(m_quitAction, &QAction::triggered, this, &MainWindow::close);

    // createToolBar() has to come before the choice of keysBar below, which may fall back to
    // m_modeBar.
    createMenus();
    createToolBar();
    createSoundBar();
    addEditStatusWidgets(statusBar());
    statusBar()->addPermanentWidget(new SpacerWidget(1, 1, this));

    // The edit dock at the right, neither closable, movable nor floatable.
    m_dockEdit = new DockWidgetEdit;
    addDockWidget(Qt::RightDockWidgetArea, m_dockEdit);
    m_dockEdit->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // Escape pressed inside a dock gets the same treatment as in the window itself, including the
    // return of the focus to the document view.
    connect(m_dockEdit, &DockWidgetEdit::si_escPressed, this, &MainWindow::handleEscape);
    // The voices dock at the left, likewise fixed.
    m_dockVoices = new DockWidgetVoices;
    addDockWidget(Qt::LeftDockWidgetArea, m_dockVoices);
    m_dockVoices->setFeatures(QDockWidget::NoDockWidgetFeatures);
    connect(m_dockVoices, &DockWidgetVoices::si_escPressed, this, &MainWindow::handleEscape);

    Gui* gui = Gui::instance();
    GuiDocManager* docs = gui ? gui->guiDocManager() : nullptr;

    m_stack = new VezEdaviv::QStackedWidgetX(this);
    m_stack->setSizeFromCurrent(true);
    // The order of the pages matters: updateLayout() selects index 0 for documents and 1 for the
    // assistant. The empty widget keeps the assistant at index 1 when there is no document
    // manager.
    if (docs)
        m_stack->addWidget(docs->mdiArea());
    else
        m_stack->addWidget(new QWidget(m_stack));
    auto* wizard = new QWidget(m_stack);
    wizard->setObjectName(QStringLiteral("wizardContainer"));
    auto* wizardLayout = new QHBoxLayout(wizard);
    wizardLayout->setContentsMargins(0, 0, 0, 0);
    wizardLayout->setSpacing(0);
    auto* inner = new QWidget(wizard);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(20, 10, 20, 20);
    innerLayout->setSpacing(10);
    m_banner = new BannerWidget(inner);
    m_assistant = new MainWidgetLight(inner);
    innerLayout->addWidget(m_banner);
    innerLayout->addWidget(m_assistant, 1);
    m_startSideBar = new StartSideBar(wizard);
    // Stretch 3 to 1: of 1200 pixels the assistant gets about 900 and the side bar 300, as far as
    // their minimum sizes allow. While the side bar is hidden the assistant has the full width.
    wizardLayout->addWidget(inner, 3);
    wizardLayout->addWidget(m_startSideBar, 1);
    m_stack->addWidget(wizard);
    setCentralWidget(m_stack);

    // Actions added to the window itself keep their shortcuts working while the bars or menus that
    // show them are hidden.
    if (gui) {
        if (StyleManager* style = gui->styleManager())
            addAction(style->action(0));
        if (DisplayManager* display = gui->displayManager())
            addAction(display->action(DisplayManager::ActDockVoicesExp));
    }
    addEditWindowActions(this);
    // The display modes by their keys: those of the edit dock's bar, or,
    // without one, of the tool bar's hidden bar (never both: equal shortcuts
    // would be ambiguous).
    DisplayModeBar* keysBar = m_dockEdit->displayModeBar() ? m_dockEdit->displayModeBar() : m_modeBar;
    if (keysBar)
        for (int i = DisplayModeBar::ActBarlines; i <= DisplayModeBar::ActAudioEdit; ++i)
            addAction(keysBar->action(i));

    // Name and modified signals are hooked up in on_docCreated(), so a document made before this
    // connection would not update the title through them.
    if (DocManager* dm = mainWindowDocManager()) {
        connect(dm, &DocManager::si_docCreated, this, &MainWindow::on_docCreated);
        connect(dm, &DocManager::si_currDocChanged, this, &MainWindow::on_currDocChanged);
    }
    if (gui) {
        connect(gui, &Gui::si_wizardModeChanged, this, &MainWindow::on_wizardModeChanged);
        connect(gui, &Gui::si_startVisibleChanged, this, &MainWindow::on_startVisibleChanged);
        connect(gui, &Gui::si_guiStateChanged, this, &MainWindow::on_guiStateChanged);
    }

    setAcceptDrops(true);
    updateWindowTitle();
    updateLayout();

    // The size hint is measured with the side bar hidden and the sound bar shown, whatever the
    // flags say. The second updateLayout() then puts both back to what the flags ask for.
    m_startSideBar->hide();
    m_soundBar->show();
    m_sizeHint = QMainWindow::sizeHint();
    updateLayout();

    // Comes last because the first-start branch needs the voices dock to exist.
    readSettings();
    if (App* app = App::instance())
        connect(app, &App::si_writeSettings, this, &MainWindow::writeSettings);
}

MainWindow::~MainWindow()
{
    // The document area belongs to the GUI document manager, which outlives
    // the window: hand it back before the stack goes.
    Gui* gui = Gui::instance();
    if (gui && gui->guiDocManager() && m_stack) {
        QWidget* area = gui->guiDocManager()->mdiArea();
        // An area that has meanwhile moved to another parent is left where it is.
        if (area && area->parentWidget() == m_stack) {
            // Removing a page from a stacked widget does not change its parent. Without the
            // setParent() call the stack would still delete the area along with itself.
            m_stack->removeWidget(area);
            area->setParent(hostedWidget(gui->guiDocManager()));
        }
    }
}

// The actions belong to the managers and are shared with the tool bar, so their enabled and
// checked states agree everywhere. The loops run over enum ranges: a value inserted between the
// two ends shows up in the menu by itself.
void MainWindow::createMenus()
{
    Gui* gui = Gui::instance();
    GuiDocManager* docs = gui ? gui->guiDocManager() : nullptr;
    DisplayManager* display = gui ? gui->displayManager() : nullptr;

    QMenu* file = menuBar()->addMenu(tr("&Datei"));
    file->setObjectName(QStringLiteral("menuFile"));
    if (docs) {
        for (int i = GuiDocManager::ActOpen; i <= GuiDocManager::ActOpenForschung; ++i)
            file->addAction(docs->action(i));
        file->addSeparator();
        QMenu* exportMenu = file->addMenu(tr("&Export"));
        exportMenu->addAction(docs->action(GuiDocManager::ActExportScore));
        exportMenu->addAction(docs->action(GuiDocManager::ActExportMidi));
        // Hides the submenu when neither export is visible. This is decided once, here; a later
        // change of the actions' visibility does not bring the submenu back.
        exportMenu->menuAction()->setVisible(docs->action(GuiDocManager::ActExportScore)->isVisible()
                                             || docs->action(GuiDocManager::ActExportMidi)->isVisible());
        file->addSeparator();
        file->addActions(docs->actions());
        file->addSeparator();
    }
    file->addAction(m_quitAction);
    addEditMenu(menuBar());

    if (display) {
        QMenu* view = menuBar()->addMenu(tr("&Ansicht"));
        view->setObjectName(QStringLiteral("menuView"));
        view->addAction(display->action(DisplayManager::ActWizardMode));
        view->addSeparator();
        view->addAction(display->action(DisplayManager::ActDockVoicesVis));
        view->addAction(display->action(DisplayManager::ActDockEditVis));
    }

    if (docs) {
        QMenu* window = menuBar()->addMenu(tr("&Fenster"));
        window->setObjectName(QStringLiteral("menuWindow"));
        for (int i = GuiDocManager::ActWindowNew; i <= GuiDocManager::ActUnsplit; ++i)
            window->addAction(docs->action(i));
        window->addSeparator();
        window->addActions(docs->windowActions());
        window->addAction(docs->action(GuiDocManager::ActWindowDlg));
    }
    createExtrasAndHelpMenus();
}

void MainWindow::createExtrasAndHelpMenus()
{
    Gui* gui = Gui::instance();
    if (ConfigManager* config = gui ? gui->configManager() : nullptr) {
        QMenu* extras = menuBar()->addMenu(tr("E&xtras"));
        extras->setObjectName(QStringLiteral("menuExtras"));
        extras->addAction(config->action(ConfigManager::ActConfig));
        // Reachable by their keys also while the menu bar is hidden.
        addAction(config->action(ConfigManager::ActConfig));
        // Gets no menu entry here, just its shortcut.
        addAction(config->action(ConfigManager::ActSound));
    }
    HelpManager* help = gui ? gui->helpManager() : nullptr;
    PrgManager* prg = gui ? gui->prgManager() : nullptr;
    // Avoids an empty help menu.
    if (!help && !prg)
        return;
    QMenu* menu = menuBar()->addMenu(tr("&Hilfe"));
    menu->setObjectName(QStringLiteral("menuHelp"));
    if (help) {
        for (int i = HelpManager::ActContents; i <= HelpManager::ActPdf; ++i)
            menu->addAction(help->action(i));
        menu->addSeparator();
    }
    if (prg) {
        menu->addAction(prg->action(PrgManager::ActUpdate));
        menu->addSeparator();
        menu->addAction(prg->action(PrgManager::ActInfo));
        menu->addAction(prg->action(PrgManager::ActInfoQt));
    }
}

void MainWindow::createToolBar()
{
    Gui* gui = Gui::instance();
    GuiDocManager* docs = gui ? gui->guiDocManager() : nullptr;
    DisplayManager* display = gui ? gui->displayManager() : nullptr;

    m_toolBar = new QToolBar(tr("Symbolleiste"), this);
    m_toolBar->setObjectName(QStringLiteral("toolBarMain"));
    m_toolBar->setFloatable(false);
    m_toolBar->setMovable(false);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    // The mode bar is made first: the width twin takes its width.
    if (display)
        m_modeBar = display->createDisplayModeBar(false, m_toolBar);
    if (display) {
        auto* wizardButton = new VezEdaviv::ActionToolButton(m_toolBar);
        wizardButton->setObjectName(QStringLiteral("buWizard"));
        wizardButton->setIgnoreFlags(3);
        wizardButton->setAction(display->action(DisplayManager::ActWizardMode));
        wizardButton->setText(tr("Zum Assistenten"));
        wizardButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_toolBar->addWidget(wizardButton);
    }
    if (docs) {
        m_toolBar->addAction(docs->action(GuiDocManager::ActOpen));
        m_toolBar->addAction(docs->action(GuiDocManager::ActSave));
    }
    addEditToolBarActions(m_toolBar);
    // An empty placeholder as wide as the mode bar's size hint at this moment; it does not follow
    // later changes of that width.
    if (m_modeBar)
        m_widthTwinAction = m_toolBar->addWidget(new SizeHintWidget(m_modeBar->sizeHint().width(), 0, m_toolBar));
    // Called twice, the two expanding spacers share the free width and so set the dock buttons
    // between the left and right groups: 400 spare pixels become 200 on either side.
    const auto spacer = [this]() {
        auto* w = new QWidget(m_toolBar);
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_toolBar->addWidget(w);
    };
    spacer();
    if (display) {
        m_toolBar->addAction(display->action(DisplayManager::ActDockVoicesVis));
        m_toolBar->addAction(display->action(DisplayManager::ActDockEditVis));
    }
    spacer();
    if (display) {
        addToolBarAction(m_toolBar, display->action(DisplayManager::ActZoomOut), -1, 1);
        addToolBarAction(m_toolBar, display->action(DisplayManager::ActZoomIn), -1, 1);
        m_toolBar->addAction(display->action(DisplayManager::ActZoomBox));
        m_toolBar->addAction(display->action(DisplayManager::ActIntensity));
        App* app = App::instance();
        if (app && app->isForschung())
            m_toolBar->addAction(display->action(DisplayManager::ActForschung));
    }
    if (m_modeBar)
        m_modeBarAction = m_toolBar->addWidget(m_modeBar);
}

// Must run before the first updateLayout(), which uses the sound bar without a null check.
void MainWindow::createSoundBar()
{
    m_soundBar = new SoundBar;
    m_soundBar->setWindowTitle(tr("Vorspiel"));
    m_soundBar->setObjectName(QStringLiteral("toolBarSound"));
    m_soundBar->setFloatable(false);
    m_soundBar->setMovable(false);
    addToolBar(Qt::BottomToolBarArea, m_soundBar);
}

// A fixed text, not derived from the real menu: renaming the menu or its entry means changing this
// and its translations too.
QString MainWindow::configMenuPath() const
{
    return tr("Extras -- Einstellungen");
}

// Invalid until the constructor has measured it; from then on the hint stays constant, however
// bars and docks change.
QSize MainWindow::sizeHint() const
{
    return m_sizeHint.isValid() ? m_sizeHint : QMainWindow::sizeHint();
}

void MainWindow::bringToFront()
{
    // Clears just the minimized bit, so a window that was maximized or full screen before being
    // minimized comes back that way.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    activateWindow();
    raise();
}

// Derives the visibility of pages and bars from the flags alone, without regard to what was shown
// before, so it can be called repeatedly and from any of the signals.
void MainWindow::updateLayout()
{
    Gui* gui = Gui::instance();
    // Without a Gui the values match the defaults of its flags: assistant page with start side
    // bar.
    const bool w = gui ? gui->isWizardMode() : true;
    const bool s = gui ? gui->isStartVisible() : true;
    DocManager* dm = mainWindowDocManager();
    // The cast yields null for no document as well as for one of another type; the banner treats
    // both as not open.
    auto* recog = qobject_cast<RecogDoc*>(dm ? dm->currDoc() : nullptr);
    m_stack->setCurrentIndex(w ? 1 : 0);
    m_toolBar->setVisible(!w);
    statusBar()->setVisible(!w);
    // A widget in a QToolBar is shown and hidden through the action that addWidget() returned, not
    // through the widget itself. Either action is null when there was no display manager.
    for (QAction* hidden : { m_modeBarAction, m_widthTwinAction })
        if (hidden)
            hidden->setVisible(false);
    // The side bar is part of the assistant page, so with w false and s true it stays unseen while
    // the sound bar is shown.
    m_startSideBar->setVisible(s);
    // On the assistant page with the start side bar nothing plays.
    if (w && s) {
        m_soundBar->hide();
        mainWindowStopPlayback();
    } else {
        m_soundBar->show();
    }
    m_banner->setDocOpen(recog != nullptr);
}

void MainWindow::updateWindowTitle()
{
    DocManager* dm = mainWindowDocManager();
    AbstractDoc* doc = dm ? dm->currDoc() : nullptr;
    if (doc) {
        // Qt replaces [*] with an asterisk while the window is marked modified and removes it
        // otherwise, so the title need not be composed in two forms.
        setWindowTitle(doc->displayName() + QStringLiteral(" [*] - ") + mainWindowProgramTitle());
        setWindowModified(doc->isModified());
    } else {
        setWindowTitle(mainWindowProgramTitle());
        setWindowModified(false);
    }
}

// Qt drops these connections when the document is destroyed; nothing has to be disconnected.
void MainWindow::on_docCreated(AbstractDoc* pDoc)
{
    connect(pDoc, &AbstractDoc::si_nameChanged, this, &MainWindow::on_docNameChanged);
    connect(pDoc, &AbstractDoc::si_modifiedChanged, this, &MainWindow::on_docModifiedChanged);
}

// The argument is ignored, so DocManager must already return the new document from currDoc() when
// it emits the signal.
void MainWindow::on_currDocChanged(AbstractDoc*)
{
    updateWindowTitle();
    updateLayout();
}

// May come from a document that is not the current one; the title is then merely rebuilt with the
// same text.
void MainWindow::on_docNameChanged()
{
    updateWindowTitle();
}

void MainWindow::on_docModifiedChanged(bool)
{
    updateWindowTitle();
}

// Relies on Gui having stored the new flag before emitting, since updateLayout() asks Gui for it.
void MainWindow::on_wizardModeChanged(bool)
{
    updateLayout();
}

void MainWindow::on_startVisibleChanged(bool)
{
    updateLayout();
}

void MainWindow::on_guiStateChanged()
{
    updateLayout();
}

void MainWindow::on_windMinimize()
{
    showMinimized();
}

void MainWindow::on_windMaximize()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void MainWindow::on_windFullScreen()
{
    // Flips the full-screen bit alone: a maximized window goes to maximized plus full screen and
    // back to maximized.
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}

// Works down a list of priorities. A running tracking is cancelled and nothing else happens; key
// tracking makes the key do nothing here; otherwise the view gets the focus, and playback is
// stopped or, if none is running, the selection is cleared. With sound playing and something
// selected, the first Escape stops the sound and the next one clears the selection.
void MainWindow::handleEscape()
{
    if (ObjManager* tracking = ObjManagerInst::trackingManager()) {
        tracking->cancelTracking();
        return;
    }
    if (ObjManagerInst::isKeyTracking())
        return;
    Gui* gui = Gui::instance();
    QWidget* view = gui && gui->guiDocManager() ? gui->guiDocManager()->currView() : nullptr;
    // Takes the focus back from a dock or bar; a hidden view, as on the assistant page, is not
    // given it.
    if (view && view->isVisible())
        view->setFocus(Qt::OtherFocusReason);
    Kernel* kernel = Kernel::instance();
    SoundManager* sound = kernel ? kernel->soundManager() : nullptr;
    if (sound && sound->soundState() != SoundManager::SoundStop)
        sound->setSoundState(SoundManager::SoundStop);
    else if (EditManager* edit = gui ? gui->editManager() : nullptr)
        edit->clearSelection();
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        handleEscape();
    // Every key that arrives here is taken, handled or not, and does not travel on to a parent.
    event->accept();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Playback and the style dialog end before the question about open documents, so they stay
    // ended even if the user then decides not to close.
    mainWindowStopPlayback();
    Gui* gui = Gui::instance();
    if (gui && gui->styleManager())
        gui->styleManager()->closeEditDialog();
    // A false from queryCloseAll() keeps the window open; without a document manager there is
    // nothing to ask.
    const bool mayClose = !gui || !gui->guiDocManager() || gui->guiDocManager()->queryCloseAll();
    if (mayClose)
        event->accept();
    else
        event->ignore();
    // Every component writes its settings when the main window closes.
    if (App* app = App::instance())
        emit app->si_writeSettings();
    else
        writeSettings();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // An event that is not accepted here means no drop follows, so no file can be opened
    // underneath a modal dialog.
    if (QApplication::activeModalWidget())
        return;
    const QMimeData* data = event->mimeData();
    if (data && data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return;
    // Of several dropped files the first one counts; the rest are ignored, as in dragEnterEvent().
    const QUrl url = data->urls().first();
    if (!url.isLocalFile())
        return;
    const QString path = url.toLocalFile();
    event->acceptProposedAction();
    // Opening waits for the next turn of the event loop, so the drag is finished before loading
    // starts or a dialog appears. The path is copied because the event's data is gone by then, and
    // the window as context cancels the call if it is destroyed first.
    QTimer::singleShot(0, this, [path]() {
        Gui* gui = Gui::instance();
        if (gui && gui->guiDocManager())
            gui->guiDocManager()->openFile(path);
    });
}

void MainWindow::readSettings()
{
    QSettings settings;
    settings.beginGroup(kMainWindowSettingsGroup);
    // A stored geometry rules out everything below, including the fitting of the docks.
    if (settings.contains(QStringLiteral("geometry"))) {
        restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
        return;
    }
    // The first start: the whole screen, also where no window manager
    // maximises the window; the docks are fitted once they appear.
    if (s_firstLayoutFitting) {
        if (QScreen* s = screen())
            setGeometry(s->availableGeometry());
        m_firstLayoutPending = true;
        // The dock's width is not known yet; eventFilter() waits for it to be shown.
        m_dockVoices->installEventFilter(this);
    }
    setWindowState(Qt::WindowMaximized);
}

// Takes effect for windows constructed afterwards, because readSettings() reads the flag in the
// constructor.
void MainWindow::setFirstLayoutFitting(bool on)
{
    s_firstLayoutFitting = on;
}

bool MainWindow::isFirstLayoutFitting()
{
    return s_firstLayoutFitting;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // During the Show event the layout is not settled, so the measuring is put off by one turn.
    // Several queued calls do no harm: the first that finishes clears the pending flag. The event
    // itself is passed on.
    if (watched == m_dockVoices && event->type() == QEvent::Show && m_firstLayoutPending)
        QTimer::singleShot(0, this, &MainWindow::fitFirstLayout);
    return QMainWindow::eventFilter(watched, event);
}

// Decides once whether both docks leave the document enough room, and hides the voices dock if
// not. The early returns leave the pending flag set, so a later Show of the dock tries again.
void MainWindow::fitFirstLayout()
{
    if (!m_firstLayoutPending || !m_dockVoices->isVisible() || !isVisible())
        return;
    // Carries out any outstanding layout now, so that the widths read below are current.
    if (QLayout* l = layout())
        l->activate();
    Gui* gui = Gui::instance();
    if (!gui)
        return;
    // The edit dock may come in a turn later: counted as it will be.
    const int edit = m_dockEdit->isVisible() ? m_dockEdit->width()
        : gui->guiState().dockEditVis       ? m_dockEdit->sizeHint().width()
                                            : 0;
    const int view = width() - m_dockVoices->width() - edit;
    m_firstLayoutPending = false;
    m_dockVoices->removeEventFilter(this);
    // The view must keep at least half the window. At width 1000 with voices 250 and edit 300, 450
    // remain and 900 is less than 1000: the voices dock goes. With edit 200, 550 remain and it
    // stays.
    if (2 * view >= width())
        return;
    // Changes a copy and hands it back whole, so the other fields of the state keep their values.
    GuiState state = gui->guiState();
    state.dockVoicesVis = false;
    gui->setGuiState(state);
}

// saveGeometry() also records the maximized and full-screen states. Once this has run,
// readSettings() no longer takes its first-start branch.
void MainWindow::writeSettings()
{
    QSettings settings;
    settings.beginGroup(kMainWindowSettingsGroup);
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
}
