#include "shell/Gui.h"

#include "app/App.h"
#include "app/Kernel.h"
#include "backgrwork/CBackgrWorkGroupDlg.h"
#include "backgrwork/CBackgrWorkProtDlg.h"
#include "bars/SoundBar.h"
#include "document/AbstractDoc.h"
#include "document/VoiceValuesUserData.h"
#include "settings/RecogViewGuiData.h"
#include "frame/ConfigManager.h"
#include "frame/HelpManager.h"
#include "frame/PrgManager.h"
#include "frame/RemoteManager.h"
#include "managers/DisplayManager.h"
#include "managers/EditManager.h"
#include "managers/GuiDocManager.h"
#include "managers/IconManager.h"
#include "managers/StyleManager.h"
#include "scrollzoom/ScrollZoomWidget.h"
#include "shell/HeldKeyFilter.h"
#include "shell/HelpTarget.h"
#include "shell/MainWindow.h"
#include "sound/SoundManager.h"
#include "tools/GuiTools.h"

#include <QApplication>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

Gui* Gui::s_instance = nullptr;

namespace {
constexpr int kGuiAfterInit1Ms = 500;
constexpr int kGuiAfterInit2Ms = 200;
constexpr int kGuiAfterInit3Ms = 2000;
constexpr int kTimerMs = 50;
} // namespace

Gui::Gui()
{
    s_instance = this;
    qRegisterMetaType<GuiState>("GuiState");
    qRegisterMetaTypeStreamOperators<VoiceValuesUserData>("VoiceValuesUserData");
    RecogViewGuiData::registerMetaType();

    // A dialog or menu that comes up while a key is held (Escape that closed
    // the dialog before it, above all) is not closed by that key's repeats.
    qApp->installEventFilter(new HeldKeyFilter(this));

    readSettings();
    if (App* app = App::instance())
        connect(app, &App::si_writeSettings, this, &Gui::writeSettings);

    new IconManager(&m_iconManager);
    new StyleManager(&m_styleManager, m_iconManager);
    new GuiDocManager(&m_guiDocManager);
    new DisplayManager(&m_displayManager);
    new EditManager(&m_editManager);
    new ConfigManager(&m_configManager);
    new PrgManager(&m_prgManager);
    new HelpManager(&m_helpManager);

    QApplication::setWindowIcon(m_iconManager->programIcon());
    initSoundIcons();

    m_mainWindow = new MainWindow;
    m_mainWindow->show();
    m_prgManager->configureUpdater();

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &Gui::si_timer);
    // A file that waited for a dialog is opened once the dialog has closed.
    connect(m_timer, &QTimer::timeout, this, &Gui::openWaitingFiles);
    m_timer->start(kTimerMs);

    if (Kernel* kernel = Kernel::instance()) {
        connect(kernel, &Kernel::si_createBackgrWorkProt, this, &Gui::on_createBackgrWorkProt);
        connect(kernel, &Kernel::si_createBackgrWorkGroup, this, &Gui::on_createBackgrWorkGroup);
    }

    QTimer::singleShot(kGuiAfterInit1Ms, this, &Gui::on_afterInit1);
}

Gui::~Gui()
{
    delete m_remoteManager.data();
    delete m_mainWindow.data();
    delete m_helpManager.data();
    delete m_prgManager.data();
    delete m_configManager.data();
    delete m_editManager.data();
    delete m_displayManager.data();
    delete m_guiDocManager.data();
    delete m_styleManager.data();
    delete m_iconManager.data();
    s_instance = nullptr;
}

IconManager* Gui::iconManager() const
{
    return m_iconManager.data();
}

StyleManager* Gui::styleManager() const
{
    return m_styleManager.data();
}

GuiDocManager* Gui::guiDocManager() const
{
    return m_guiDocManager.data();
}

DisplayManager* Gui::displayManager() const
{
    return m_displayManager.data();
}

EditManager* Gui::editManager() const
{
    return m_editManager.data();
}

MainWindow* Gui::mainWindow() const
{
    return m_mainWindow.data();
}

ConfigManager* Gui::configManager() const
{
    return m_configManager.data();
}

PrgManager* Gui::prgManager() const
{
    return m_prgManager.data();
}

HelpManager* Gui::helpManager() const
{
    return m_helpManager.data();
}

RemoteManager* Gui::remoteManager() const
{
    return m_remoteManager.data();
}

void Gui::setWizardMode(bool b)
{
    if (b == m_wizardMode)
        return;
    emit si_wizardModeChanging(b);
    m_wizardMode = b;
    emit si_wizardModeChanged(b);
}

void Gui::setStartVisible(bool b)
{
    if (b == m_startVisible)
        return;
    m_startVisible = b;
    emit si_startVisibleChanged(b);
}

void Gui::setGuiState(const GuiState& state)
{
    m_guiState = state;
    emit si_guiStateChanged(m_guiState);
}

void Gui::setErrorHint(QWidget* w, const QString& text)
{
    if (!w)
        return;
    if (text.isEmpty()) {
        w->setStyleSheet(QString());
        w->setToolTip(QString());
        return;
    }
    setBackgroundStyle(w, QColor(QStringLiteral("#ffc8c8")));
    w->setToolTip(text);
}

void Gui::initScrollZoomWidget(ScrollZoomWidget* w)
{
    if (!w)
        return;
    w->setMaxZoomF(9.99, 0);
    w->setWheelScrollFactor(0.05);
    w->setWheelZoomBase(1.05);
    w->setZoomable(true);   // a pinch zooms the bar's axis (and grabs the gesture)
    w->setBarMargin(0);
    w->setBarThickness(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void Gui::showInfo(const QString& s)
{
    if (!m_mainWindow || !m_mainWindow->isVisible() || AbstractDoc::isChanging())
        return;
    if (s.isEmpty())
        m_mainWindow->statusBar()->clearMessage();
    else
        m_mainWindow->statusBar()->showMessage(s, 0);
}

void Gui::initSoundIcons()
{
    const QList<QPair<int, const char*>> pairs = {{0, "warnField"},     {1, "helpField"}, {2, "transposeDown"},
                                                  {3, "transposeUp"},   {4, "transpose"}, {5, "soundTest"},
                                                  {7, "arrowRight"},    {9, "delete"}};
    QList<int> ids;
    QList<QIcon> icons;
    for (const auto& pair : pairs) {
        ids.append(pair.first);
        icons.append(m_iconManager->icon(QLatin1String(pair.second)));
    }
    if (Kernel* kernel = Kernel::instance()) {
        if (SoundManager* sound = kernel->soundManager())
            sound->setSoundLibraryIcons(ids, icons);
    }
}

void Gui::readSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("gui"));
    m_guiState.serialize(settings, QStringLiteral("guiState"), false);
    settings.endGroup();
}

void Gui::writeSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("gui"));
    m_guiState.serialize(settings, QStringLiteral("guiState"), true);
    settings.endGroup();
}

void Gui::raiseWindow()
{
    if (!m_mainWindow)
        return;
    m_mainWindow->bringToFront();
    // A modal dialog that is up stays above the window and keeps the
    // keyboard: where no window manager keeps a dialog over its parent, the
    // raised window would cover it and take the keys meant for it while the
    // dialog blocks every click on the window.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void Gui::openFile(const QString& path)
{
    if (m_guiDocManager)
        m_guiDocManager->openFile(path);
}

void Gui::on_afterInit1()
{
    if (!m_remoteManager)
        new RemoteManager(&m_remoteManager);
    QTimer::singleShot(kGuiAfterInit2Ms, this, &Gui::on_afterInit2);
}

void Gui::on_afterInit2()
{
    App* app = App::instance();
    m_opensFiles = true;
    if (app && app->hasFileToOpen()) {
        raiseWindow();
        openWaitingFiles();
    }
    if (app)
        connect(app, &App::si_fileOpen, this, &Gui::on_fileOpen, Qt::UniqueConnection);
    QTimer::singleShot(kGuiAfterInit3Ms, this, &Gui::on_afterInit3);
    // The research item of the start argument, once the window is up.
    const QString forschungDoc = app ? app->forschungDocToOpen() : QString();
    if (!forschungDoc.isEmpty()) {
        QTimer::singleShot(0, this, [this, forschungDoc]() {
            if (m_guiDocManager && !QApplication::activeModalWidget())
                m_guiDocManager->openForschungDocNamed(forschungDoc);
        });
    }
}

void Gui::on_afterInit3()
{
    if (m_mainWindow && m_mainWindow->soundBar())
        m_mainWindow->soundBar()->checkSoundfont();
    if (m_prgManager)
        m_prgManager->startUpdateCheck();
}

void Gui::on_fileOpen(const QString& sFileName)
{
    if (!App::instance() && !sFileName.isEmpty())
        m_filesWithoutApp.append(sFileName);
    raiseWindow();
    openWaitingFiles();
}

QString Gui::takeWaitingFile()
{
    if (App* app = App::instance())
        return app->takeFileToOpen();
    return m_filesWithoutApp.isEmpty() ? QString() : m_filesWithoutApp.takeFirst();
}

void Gui::openWaitingFiles()
{
    // Opening a recording shows a dialog with an event loop of its own: a
    // file handed over meanwhile stays in the queue for the next round.
    if (!m_opensFiles && App::instance())
        return;
    if (m_openingFiles || QApplication::activeModalWidget())
        return;
    const QString file = takeWaitingFile();
    if (file.isEmpty())
        return;
    m_openingFiles = true;
    openFile(file);
    m_openingFiles = false;
    // One file a round: the next one waits for the next heartbeat, so that
    // the input still on its way to the dialog that has just closed (the
    // rest of a key sent to its window) reaches the window, not the next
    // file's dialog, and every round starts from the main event loop.
}

void Gui::on_createBackgrWorkProt(const QString& sText, CBackgrWorkProt*& pWorkProt)
{
    pWorkProt = new CBackgrWorkProtDlg(m_mainWindow.data(), sText);
}

void Gui::on_createBackgrWorkGroup(const QString& sText, CBackgrWorkGroup*& pWorkGroup)
{
    pWorkGroup = new CBackgrWorkGroupDlg(m_mainWindow.data(), sText);
}
