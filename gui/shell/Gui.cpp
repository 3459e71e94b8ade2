#include "shell/Gui.h"

#include "app/App.h"
#include "app/Kernel.h"
#include "backgrwork/CBackgrWorkGroupDlg.h"
#include "backgrwork/CBackgrWorkProtDlg.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QSettings>
#include <QTimer>

Gui* Gui::s_instance = nullptr;

namespace {
constexpr int kGuiAfterInit1Ms = 500;
constexpr int kGuiAfterInit2Ms = 200;
constexpr int kGuiAfterInit3Ms = 2000;
} // namespace

Gui::Gui()
{
    s_instance = this;
    if (App* app = App::instance())
        connect(app, &App::si_writeSettings, this, &Gui::writeSettings);
    readSettings();

    m_mainWindow = new MainWindow;
    m_mainWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    m_mainWindow->show();

    // Progress displays that document code asks the kernel for are created here.
    if (Kernel* kernel = Kernel::instance()) {
        connect(kernel, &Kernel::si_createBackgrWorkProt, this, &Gui::on_createBackgrWorkProt);
        connect(kernel, &Kernel::si_createBackgrWorkGroup, this, &Gui::on_createBackgrWorkGroup);
    }

    QTimer::singleShot(kGuiAfterInit1Ms, this, &Gui::on_afterInit1);
}

Gui::~Gui()
{
    delete m_mainWindow.data();
    s_instance = nullptr;
}

void Gui::readSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("gui"));
    m_guiConfig.serialize(settings, QStringLiteral("guiState"), false);
    settings.endGroup();
}

void Gui::writeSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("gui"));
    m_guiConfig.serialize(settings, QStringLiteral("guiState"), true);
    settings.endGroup();
}

void Gui::on_afterInit1()
{
    QTimer::singleShot(kGuiAfterInit2Ms, this, &Gui::on_afterInit2);
}

void Gui::on_afterInit2()
{
    App* app = App::instance();
    if (app && !app->fileToOpen().isEmpty()) {
        if (m_mainWindow)
            m_mainWindow->bringToFront();
        if (!QApplication::activeModalWidget())
            openFile(app->fileToOpen());
    }
    if (app)
        connect(app, &App::si_fileOpen, this, &Gui::on_fileOpen, Qt::UniqueConnection);
    QTimer::singleShot(kGuiAfterInit3Ms, this, &Gui::on_afterInit3);
}

void Gui::on_afterInit3()
{
}

void Gui::on_fileOpen(const QString& file)
{
    if (m_mainWindow)
        m_mainWindow->bringToFront();
    if (!file.isEmpty() && !QApplication::activeModalWidget())
        openFile(file);
}

void Gui::openFile(const QString& file)
{
    if (m_mainWindow)
        m_mainWindow->showFile(file);
    emit si_openFile(file);
}

void Gui::on_createBackgrWorkProt(const QString& text, CBackgrWorkProt*& out)
{
    out = new CBackgrWorkProtDlg(m_mainWindow.data(), text);
}

void Gui::on_createBackgrWorkGroup(const QString& text, CBackgrWorkGroup*& out)
{
    out = new CBackgrWorkGroupDlg(m_mainWindow.data(), text);
}

MainWindow* Gui::mainWindow() const
{
    return m_mainWindow.data();
}
