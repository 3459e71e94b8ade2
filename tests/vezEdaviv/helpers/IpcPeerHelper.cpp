// A stand-in peer program of the family for the inter-program message tests:
// it runs our own command server and answers like a peer, recording what it
// was sent. Options come from the arguments or, when it is started without
// any (as a client starts a registered server), from the environment
// variable ONDIVO_IPC_PEER_ARGS (options separated by ';'):
//   --program=P --version=V   the server's identity (required)
//   --protocol=N              protocol version answered to command 0 (default 18)
//   --window-answer=W         command 14: "handle" (default), "empty" (result 0,
//                             no value) or a number (that result, no value)
//   --open-answer=A           commands 16 and 17: a number (that result;
//                             default 0) or "exit" (the process ends at
//                             once without an answer)
//   --copy-opened-to=DIR      commands 16 and 17: copies the file named by
//                             the first argument into DIR and writes the
//                             permission bits of its folder (QFile hex)
//                             into DIR/folder-permissions, both before
//                             answering
//   --frame-timeout-ms=N      time a connection may leave a frame unfinished
//   --register-only           register and end without serving
//   --quit-after-ms=N         end after N ms (default 20000)
//   --quit-on-stdin-close     end when standard input closes (a test's
//                             QProcess closing its write channel)
// Standard output: "LISTENING <server name>" once it serves, "FAILED <text>"
// when it cannot listen, "REGISTERED" with --register-only.
// Commands it answers:
//   0   result 0, the protocol version
//   14  recorded; see --window-answer; the handle is 0x5a17
//   16, 17  recorded, result see --open-answer; on result 0, 17 answers
//           the text "Partitur: " + title
//   50  echo: result 0, the arguments as values
//   51  result 0, the process id
//   90  result 0, one text per recorded command: the number and each argument
//       as "type:value", joined by '|'
//   97  writes half a reply frame and ends the process at once
//   98  ends the process at once without an answer
//   99  result 0, then the process ends
//   any other: result 1, no values
#include "ipc/OndIPCFrame.h"
#include "ipc/OndIPCServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

void ipcPeerSay(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString ipcPeerOption(const QStringList& args, const QString& name, const QString& fallback)
{
    const QString prefix = QStringLiteral("--") + name + QLatin1Char('=');
    for (const QString& a : args) {
        if (a.startsWith(prefix))
            return a.mid(prefix.size());
    }
    return fallback;
}

QString ipcPeerRecord(const VezEdaviv::OndIPCCommand& cmd)
{
    QStringList parts {QString::number(cmd.command)};
    for (const QVariant& v : cmd.args)
        parts.append(QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString());
    return parts.join(QLatin1Char('|'));
}

// Keeps what a peer would read of an opened file: a copy of it and the
// permissions of the folder it lies in.
void ipcPeerCopyOpened(const QString& targetDir, const QString& path)
{
    if (targetDir.isEmpty())
        return;
    const QFileInfo info(path);
    QFile::copy(path, QDir(targetDir).filePath(info.fileName()));
    QFile perms(QDir(targetDir).filePath(QStringLiteral("folder-permissions")));
    if (perms.open(QIODevice::WriteOnly | QIODevice::Truncate))
        perms.write(QByteArray::number(int(QFile::permissions(info.absolutePath())), 16));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        args = QString::fromLocal8Bit(qgetenv("ONDIVO_IPC_PEER_ARGS")).split(QLatin1Char(';'), Qt::SkipEmptyParts);

    const QString program = ipcPeerOption(args, QStringLiteral("program"), QString());
    const QString version = ipcPeerOption(args, QStringLiteral("version"), QString());
    if (program.isEmpty() || version.isEmpty()) {
        ipcPeerSay(QStringLiteral("FAILED no program or version"));
        return 2;
    }
    const int protocol = ipcPeerOption(args, QStringLiteral("protocol"), QStringLiteral("18")).toInt();
    const QString windowAnswer = ipcPeerOption(args, QStringLiteral("window-answer"), QStringLiteral("handle"));
    const QString openAnswer = ipcPeerOption(args, QStringLiteral("open-answer"), QStringLiteral("0"));
    const QString copyOpenedTo = ipcPeerOption(args, QStringLiteral("copy-opened-to"), QString());

    VezEdaviv::OndIPCServer server(program, version);
    if (args.contains(QStringLiteral("--register-only"))) {
        ipcPeerSay(QStringLiteral("REGISTERED"));
        return 0;
    }
    const QString frameTimeout = ipcPeerOption(args, QStringLiteral("frame-timeout-ms"), QString());
    if (!frameTimeout.isEmpty())
        server.setPartialFrameTimeoutMs(frameTimeout.toInt());

    QStringList received;
    QObject::connect(&server, &VezEdaviv::OndIPCServer::si_execCommand, [&](VezEdaviv::OndIPCCommand& cmd) {
        cmd.result = 1;
        switch (cmd.command) {
        case 0:
            cmd.result = 0;
            cmd.values.append(protocol);
            break;
        case 14:
            received.append(ipcPeerRecord(cmd));
            if (windowAnswer == QLatin1String("handle")) {
                cmd.result = 0;
                cmd.values.append(quint64(0x5a17));
            } else if (windowAnswer == QLatin1String("empty")) {
                cmd.result = 0;
            } else {
                cmd.result = windowAnswer.toInt();
            }
            break;
        case 16:
        case 17:
            received.append(ipcPeerRecord(cmd));
            ipcPeerCopyOpened(copyOpenedTo, cmd.args.value(0).toString());
            if (openAnswer == QLatin1String("exit"))
                ::_exit(0);
            cmd.result = openAnswer.toInt();
            if (cmd.command == 17 && cmd.result == 0)
                cmd.values.append(QStringLiteral("Partitur: ") + cmd.args.value(1).toString());
            break;
        case 50:
            cmd.result = 0;
            cmd.values = cmd.args;
            break;
        case 51:
            cmd.result = 0;
            cmd.values.append(qint64(QCoreApplication::applicationPid()));
            break;
        case 90:
            cmd.result = 0;
            for (const QString& r : received)
                cmd.values.append(r);
            break;
        case 97: {
            // Half of a reply frame on every connection, then the end.
            const QByteArray frame = VezEdaviv::OndIPCFrame::encode(0, {QStringLiteral("unfinished answer")});
            for (QLocalSocket* socket : server.findChildren<QLocalSocket*>()) {
                socket->write(frame.left(frame.size() / 2));
                socket->flush();
                socket->waitForBytesWritten(1000);
            }
            ::_exit(0);
        }
        case 98:
            ::_exit(0);
        case 99:
            cmd.result = 0;
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
            break;
        default:
            break;
        }
    });

    if (!server.listen()) {
        ipcPeerSay(QStringLiteral("FAILED ") + server.lastError());
        return 1;
    }
    ipcPeerSay(QStringLiteral("LISTENING ") + server.serverName());

    QSocketNotifier stdinNotifier(0, QSocketNotifier::Read);
    stdinNotifier.setEnabled(args.contains(QStringLiteral("--quit-on-stdin-close")));
    QObject::connect(&stdinNotifier, &QSocketNotifier::activated, [&app, &stdinNotifier] {
        char buffer[256];
        if (::read(0, buffer, sizeof(buffer)) <= 0) {
            stdinNotifier.setEnabled(false);
            app.quit();
        }
    });

    const int quitAfter = ipcPeerOption(args, QStringLiteral("quit-after-ms"), QStringLiteral("20000")).toInt();
    QTimer::singleShot(quitAfter, &app, &QCoreApplication::quit);
    return app.exec();
}
