/*
 * Finds a registered server program in the settings store, starts it if needed, connects to its
 * local socket and exchanges one command for one answer at a time. m_bConnected follows the
 * socket's state signals and decides whether a connection is tried and whether a command may be
 * sent. waitForServer blocks until the server answers, while the readiness timer spreads the same
 * tries over ticks. The static functions read the registration that the server writes, and both
 * sides build store and socket names through them.
 */
#include "ipc/OndIPCClient.h"

#include "ipc/OndIPCFrame.h"
#include "singleapp/StoreNames.h"
#include "utility/TimeFunctions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace VezEdaviv {

namespace {

// Keeps the retry loop in waitForServer from spinning when a connection is refused at once.
constexpr int kOndIPCClientRetryPauseMs = 100;

} // namespace

// Part of both the socket name and the settings store's place, so client and server must be built
// with the same text.
const char* const OndIPCClient::organizationName = "zovadav-software";
const char* const OndIPCClient::serversKey = "IPCServers";
const char* const OndIPCClient::currentVersionKey = "CurrentVersion";
const char* const OndIPCClient::exePathKey = "ExePath";

OndIPCClient::OndIPCClient(const QString& sProgram, const QString& sVersion, QObject* parent)
    : QObject(parent)
    , m_sProgram(sProgram)
    , m_sVersion(sVersion)
    , m_pSocket(new QLocalSocket)
{
    // The socket has no parent and is deleted in the destructor. This connection is what keeps
    // m_bConnected up to date.
    connect(m_pSocket, &QLocalSocket::stateChanged, this, &OndIPCClient::on_socketStateChanged);
}

OndIPCClient::~OndIPCClient()
{
    // Disconnect first: abort() changes the state, and the slot would otherwise emit
    // si_connectedChanged from an object being destroyed.
    m_pSocket->disconnect(this);
    m_pSocket->abort();
    delete m_pSocket;
}

// --- connecting --------------------------------------------------------------

bool OndIPCClient::tryConnect()
{
    if (m_bConnected)
        return true;
    ++m_nConnectTries;
    // An earlier try may have left the socket connecting or closing, and connectToServer needs it
    // unconnected.
    if (m_pSocket->state() != QLocalSocket::UnconnectedState)
        m_pSocket->abort();
    m_pSocket->connectToServer(serverName(m_sProgram, m_sVersion), QIODevice::ReadWrite);
    if (m_pSocket->waitForConnected(connectTimeoutMs))
        return true;
    // Read the error before abort() can change it.
    const QString sError = m_pSocket->errorString();
    m_pSocket->abort();
    m_sLastError = tr("Fehler beim Verbinden mit IPC-Server '%1 %2': %3").arg(m_sProgram, m_sVersion, sError);
    return false;
}

bool OndIPCClient::waitForServer(double seconds)
{
    // A server that already runs is used without launching another process.
    if (m_bConnected || tryConnect())
        return true;
    if (!startServer())
        return false;
    // Negative times count as 0, and 0.25 becomes 250 ms. The limit is tested after a try and its
    // pause, so 0 still gives one try after the start, and the wait can overrun by about one try
    // and one pause.
    const qint64 limitMs = qint64(qMax(seconds, 0.0) * 1000.0);
    QElapsedTimer timer;
    timer.start();
    do {
        if (tryConnect())
            return true;
        QThread::msleep(kOndIPCClientRetryPauseMs);
    } while (timer.elapsed() < limitMs);
    // Replaces the error text of the last single try.
    m_sLastError = tr("Fehler beim Warten auf IPC-Server '%1 %2': Time-Out.").arg(m_sProgram, m_sVersion);
    return false;
}

bool OndIPCClient::startServer()
{
    QString sExePath;
    // The current version is included, so an entry missing from the version list can still be
    // started. Paths that no longer exist are already filtered out.
    const QList<ServerEntry> servers = listServers(m_sProgram, true);
    for (const ServerEntry& entry : servers) {
        if (entry.first == m_sVersion) {
            sExePath = entry.second;
            break;
        }
    }
    if (sExePath.isEmpty()) {
        m_sLastError = tr("Fehler beim Starten des IPC-Servers '%1 %2: Kann exe-Pfad nicht ermitteln.")
                           .arg(m_sProgram, m_sVersion);
        return false;
    }
    // The path comes from the settings store: run it only when it is an
    // absolute path to an executable file, directly (no shell, no arguments).
    const QFileInfo exe(sExePath);
    const bool bRunnable = exe.isAbsolute() && exe.isFile() && exe.isExecutable();
    // Success means that the process was launched, not that it listens yet; waitForServer polls
    // for that.
    if (!bRunnable || !QProcess::startDetached(exe.absoluteFilePath(), QStringList())) {
        m_sLastError = tr("Fehler beim Starten von '%1 %2'.").arg(m_sProgram, m_sVersion);
        return false;
    }
    return true;
}

// --- commands ----------------------------------------------------------------

bool OndIPCClient::sendCommand(OndIPCCommand& cmd)
{
    // No connection is made here; the caller must have connected through tryConnect or
    // waitForServer.
    if (!m_bConnected) {
        m_sLastError = tr("Fehler beim Senden eines Kommandos an IPC-Server '%1 %2': Keine Verbindung.")
                           .arg(m_sProgram, m_sVersion);
        return false;
    }
    const QByteArray frame = OndIPCFrame::encode(qint32(cmd.command), cmd.args);
    // Tested before anything is written, so a refused command leaves the connection usable. The
    // header does not count: a payload of exactly 16777216 bytes still passes.
    if (frame.size() - OndIPCFrame::headerSize > OndIPCFrame::maxPayloadSize) {
        m_sLastError = tr("Fehler beim Senden eines Kommandos an IPC-Server '%1 %2': Kommando zu groß.")
                           .arg(m_sProgram, m_sVersion);
        return false;
    }
    m_pSocket->write(frame);
    m_pSocket->flush();

    QByteArray payload;
    // On failure readReply has set the error and closed the connection.
    if (!readReply(payload))
        return false;
    qint32 result = 0;
    QVariantList values;
    // A damaged value leaves the answer without values; a damaged head is no answer.
    if (OndIPCFrame::decode(payload, result, values) == OndIPCFrame::Decoded::BadHead) {
        setInvalidAnswerError();
        return false;
    }
    cmd.result = result;
    cmd.values = values;
    return true;
}

void OndIPCClient::setInvalidAnswerError()
{
    m_sLastError = tr("Fehler beim Senden eines Kommandos an IPC-Server '%1 %2': Ungültige Antwort.")
                       .arg(m_sProgram, m_sVersion);
}

bool OndIPCClient::readReply(QByteArray& payload)
{
    // Waits, in all at most replyTimeoutMs on the program's clock, until the
    // whole frame is there; a closed connection ends the wait at once.
    const double deadline = elapsedSecs() + replyTimeoutMs / 1000.0;
    // Buffered bytes are tested before the connection state, so an answer that came just before
    // the server closed still counts. Both waits below share one deadline.
    auto waitForBytes = [this, deadline](qint64 needed) {
        while (m_pSocket->bytesAvailable() < needed) {
            const double remaining = deadline - elapsedSecs();
            if (remaining <= 0.0 || m_pSocket->state() != QLocalSocket::ConnectedState)
                return false;
            // Whole milliseconds rounded up, at least one.
            m_pSocket->waitForReadyRead(std::max(1, int(std::ceil(remaining * 1000.0))));
        }
        return true;
    };

    QString sReason;
    qint32 length = -1;
    // The header is only peeked at, so the second wait counts it again: for a payload of 20 bytes
    // it waits until 24 are there.
    if (!waitForBytes(OndIPCFrame::headerSize) || !OndIPCFrame::peekLength(m_pSocket, length)) {
        // The state must be read here, because the abort() below would make each failure look like
        // a lost connection.
        sReason = m_pSocket->state() == QLocalSocket::ConnectedState ? tr("Time-Out.") : tr("Verbindung getrennt.");
    } else if (!OndIPCFrame::isValidLength(length)) {
        sReason = tr("Ungültige Antwort.");
    } else if (!waitForBytes(OndIPCFrame::headerSize + qint64(length))) {
        sReason = m_pSocket->state() == QLocalSocket::ConnectedState ? tr("Time-Out.") : tr("Verbindung getrennt.");
    } else {
        m_pSocket->skip(OndIPCFrame::headerSize);
        payload = m_pSocket->read(length);
        return true;
    }
    // The connection no longer pairs requests with answers: drop it.
    m_pSocket->abort();
    m_sLastError = tr("Fehler beim Senden eines Kommandos an IPC-Server '%1 %2': %3").arg(m_sProgram, m_sVersion, sReason);
    return false;
}

// --- slots -------------------------------------------------------------------

void OndIPCClient::on_socketStateChanged(QLocalSocket::LocalSocketState newState)
{
    // Connecting and closing are passing states that leave the flag as it is, so listeners hear of
    // real changes only.
    bool bConnected = m_bConnected;
    if (newState == QLocalSocket::ConnectedState)
        bConnected = true;
    else if (newState == QLocalSocket::UnconnectedState)
        bConnected = false;
    if (bConnected == m_bConnected)
        return;
    // Set before the signal, so slots that call isConnected() see the new value.
    m_bConnected = bConnected;
    emit si_connectedChanged(m_bConnected);
}

void OndIPCClient::setReadinessTimer(QTimer* timer, int nTryLimit)
{
    // Neither connects nor starts the timer. The pointer is kept as it is, so the timer must
    // outlive the polling. Resetting the count allows a new round.
    m_pReadyTimer = timer;
    m_nReadyTryLimit = nTryLimit;
    m_nReadyTryCount = 0;
}

void OndIPCClient::on_timerTestReady()
{
    // Ignores a tick that is delivered after the timer has been stopped.
    if (!m_pReadyTimer || !m_pReadyTimer->isActive())
        return;
    if (tryConnect()) {
        m_pReadyTimer->stop();
        emit si_ready(true);
        return;
    }
    ++m_nReadyTryCount;
    // With a limit of 3 the third failed tick reports false. A limit of 0 still allows one try,
    // since the count is then already 1.
    if (m_nReadyTryCount >= m_nReadyTryLimit) {
        m_pReadyTimer->stop();
        emit si_ready(false);
    }
}

QString OndIPCClient::readCurrentVersion(const QString& sServerPrg)
{
    return currentVersion(sServerPrg);
}

// --- registration ------------------------------------------------------------

QString OndIPCClient::serverName(const QString& sProgram, const QString& sVersion)
{
    return QString::fromLatin1(organizationName) + QLatin1Char('.') + sProgram + QLatin1Char('.') + sVersion;
}

QSettings* OndIPCClient::registrySettings(const QString& sProgram, const QString& sVersion)
{
    // The version's store is named as the program's own application object
    // names it ("program\\version", the backslash a folder separator where
    // file names are made from it), so both open the same store.
    const QString sApplication =
        sVersion.isEmpty() ? sProgram : storeApplicationName(sProgram + QLatin1Char('\\') + sVersion);
    // The native format is the registry on Windows and a settings file or preferences elsewhere.
    // User scope keeps each user's registrations apart.
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(organizationName),
                         sApplication);
}

QString OndIPCClient::currentVersion(const QString& sProgram)
{
    QScopedPointer<QSettings> settings(registrySettings(sProgram, QString()));
    return settings->value(QString::fromLatin1(currentVersionKey), QString()).toString();
}

QList<OndIPCClient::ServerEntry> OndIPCClient::listServers(const QString& sProgram, bool bIncludeCurrent)
{
    QStringList versions;
    {
        QScopedPointer<QSettings> settings(registrySettings(sProgram, QString()));
        versions = settings->value(QString::fromLatin1(serversKey)).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    if (bIncludeCurrent) {
        const QString sCurrent = currentVersion(sProgram);
        // Appended at the end, so the registration order stays: "1.0,1.1" with current "1.2" gives
        // 1.0, 1.1, 1.2.
        if (!sCurrent.isEmpty() && !versions.contains(sCurrent))
            versions.append(sCurrent);
    }
    QList<ServerEntry> servers;
    for (const QString& sVersion : versions) {
        QScopedPointer<QSettings> settings(registrySettings(sProgram, sVersion));
        QString sPath = settings->value(QString::fromLatin1(exePathKey)).toString();
        // The server stores the path with native separators; Qt's file classes expect forward
        // slashes.
        sPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!sPath.isEmpty() && QFileInfo::exists(sPath))
            servers.append(ServerEntry(sVersion, sPath));
    }
    return servers;
}

bool OndIPCClient::findServer(const QString& sProgram, ServerEntry& out, bool bIncludeCurrent)
{
    const QString sCurrent = currentVersion(sProgram);
    // Without a current version the search fails even if versions are listed, and out stays
    // untouched.
    if (sCurrent.isEmpty())
        return false;
    const QList<ServerEntry> servers = listServers(sProgram, bIncludeCurrent);
    if (servers.isEmpty())
        return false;
    // Fallback for a current version whose executable is gone: with 1.0 and 1.1 present and 1.2
    // current, the result is 1.0.
    out = servers.first();
    for (const ServerEntry& entry : servers) {
        if (entry.first == sCurrent) {
            out = entry;
            break;
        }
    }
    return true;
}

} // namespace VezEdaviv
