#include "ipc/OndIPCZovadavClient.h"

#include <QGuiApplication>
#include <QScopedPointer>
#include <QWindow>

namespace VezEdaviv {

namespace {

// Brings another program's window to the front through Qt's platform layer.
// The handle comes from another process: it is only handed to Qt, which
// treats it as a foreign window id (no memory behind it is touched), and
// platforms without foreign windows do nothing.
void ondIPCZovadavRaiseForeignWindow(quint64 handle)
{
    if (handle == 0 || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const QString sPlatform = QGuiApplication::platformName();
    if (sPlatform == QLatin1String("offscreen") || sPlatform == QLatin1String("minimal"))
        return;
    QScopedPointer<QWindow> window(QWindow::fromWinId(WId(handle)));
    if (!window)
        return;
    if (window->windowState() & Qt::WindowMinimized)
        window->showNormal();
    window->raise();
    window->requestActivate();
}

} // namespace

OndIPCZovadavClient::OndIPCZovadavClient(const QString& sProgram, const QString& sVersion, QObject* parent)
    : OndIPCClient(sProgram, sVersion, parent)
{
}

int OndIPCZovadavClient::raiseWindow()
{
    OndIPCCommand cmd;
    cmd.command = CmdMainWindow;
    if (!sendCommand(cmd))
        return -1;
    if (cmd.result != 0)
        return cmd.result;
    bool bOk = false;
    const quint64 handle = cmd.values.isEmpty() ? 0 : cmd.values.first().toULongLong(&bOk);
    if (!bOk) {
        setInvalidAnswerError();
        return -1;
    }
    ondIPCZovadavRaiseForeignWindow(handle);
    return 0;
}

int OndIPCZovadavClient::openScore(const QString& sPath, bool bFlag1, bool bFlag2, const QString& sTitle,
                                   QString* outText)
{
    OndIPCCommand versionCmd;
    versionCmd.command = CmdProtocolVersion;
    if (!sendCommand(versionCmd))
        return -1;
    bool bOk = false;
    const int nProtocol = versionCmd.values.isEmpty() ? -1 : versionCmd.values.first().toInt(&bOk);
    if (!bOk || nProtocol < 0) {
        setInvalidAnswerError();
        return -1;
    }

    OndIPCCommand cmd;
    if (nProtocol >= 18) {
        cmd.command = CmdOpenScore;
        cmd.args = {sPath, sTitle, bFlag1, bFlag2};
        if (!sendCommand(cmd))
            return -1;
        if (cmd.result == 0 && outText)
            *outText = cmd.values.isEmpty() ? QString() : cmd.values.first().toString();
        return cmd.result;
    }
    if (outText)
        *outText = sTitle;
    cmd.command = CmdOpenScoreOld;
    cmd.args = {sPath, sTitle};
    if (!sendCommand(cmd))
        return -1;
    return cmd.result;
}

} // namespace VezEdaviv
