/*
 * Runs the command server for other programs and answers two commands, number 0 with the protocol
 * version and number 2 with the main window's handle. The server registers under a program name
 * and version fixed at construction, so an override must be set earlier. Answers go back in the
 * command object that the signal passes by reference.
 */
#include "frame/RemoteManager.h"

#include "app/App.h"
#include "ipc/OndIPCServer.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "tools/GuiTools.h"

#include <QCoreApplication>

namespace {
QString& remoteManagerVersionOverride()
{
    static QString version;
    return version;
}

QString remoteManagerProductTitle()
{
    App* app = App::instance();
    return app ? app->productTitle() : QCoreApplication::applicationName();
}
} // namespace

RemoteManager::RemoteManager(QPointer<RemoteManager>* owner)
{
    if (owner)
        *owner = this;
    m_server = new VezEdaviv::OndIPCServer(programName(), serverVersion());
    // Connected before listen(), so no command can arrive while nobody answers.
    connect(m_server, &VezEdaviv::OndIPCServer::si_execCommand, this, &RemoteManager::on_execCommand);
    if (!m_server->listen()) {
        // The program goes on without a server; other programs cannot reach it.
        showWarning(nullptr, QString(), remoteManagerProductTitle(), m_server->lastError());
    }
}

RemoteManager::~RemoteManager()
{
    delete m_server;
}

QString RemoteManager::programName()
{
    return QString::fromLatin1(App::productFolderName);
}

QString RemoteManager::serverVersion()
{
    if (!remoteManagerVersionOverride().isEmpty())
        return remoteManagerVersionOverride();
    return QString::fromLatin1(App::editionKey) + QStringLiteral("-pro");
}

void RemoteManager::setServerVersionOverride(const QString& version)
{
    remoteManagerVersionOverride() = version;
}

void RemoteManager::on_execCommand(VezEdaviv::OndIPCCommand& cmd)
{
    // Presets failure, which stands for command numbers without a case, such as 1; the handled
    // cases set 0.
    cmd.result = 1;
    switch (cmd.command) {
    case 0:
        cmd.result = 0;
        cmd.values.append(int(protocolVersion));
        break;
    case 2: {
        cmd.result = 0;
        Gui* gui = Gui::instance();
        MainWindow* window = gui ? gui->mainWindow() : nullptr;
        // effectiveWinId gives the handle of the native window in use without forcing a new one to
        // be created. Without a main window the value is 0, though the result still reports
        // success.
        cmd.values.append(quint64(window ? window->effectiveWinId() : 0));
        break;
    }
    default:
        break;
    }
}
