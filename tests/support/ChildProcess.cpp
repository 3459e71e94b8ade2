/*
 * Starts a helper process in an environment of its own, gathers the lines it prints and ends it
 * with the test. After start, waitForLine and finish both drain the output through readLines into
 * m_lines, which only grows; m_taken remembers by index which of those lines a wait has already
 * returned. The waits drive QProcess themselves, so no event loop has to run.
 */
#include "ChildProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace testsupport {

QProcessEnvironment privateHomeEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    env.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QDir().mkpath(home + QStringLiteral("/tmp"));
    QDir().mkpath(home + QStringLiteral("/run"));
    QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return env;
}

ChildProcess::~ChildProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        // Reaps the process after a kill; returns at once when it has already ended.
        m_process.waitForFinished(5000);
    }
}

void ChildProcess::start(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                         QProcess::ProcessChannelMode mode)
{
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(mode);
    m_process.start(program, args);
}

void ChildProcess::readLines()
{
    // Only whole lines are taken: one received in part stays buffered until its newline comes.
    // Trimming also drops leading blanks, so a prefix to wait for must not begin with one.
    while (m_process.canReadLine())
        m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
}

QString ChildProcess::waitForLine(const QString& prefix, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        readLines();
        for (int i = 0; i < m_lines.size(); ++i) {
            // Indexes, not texts, are marked, so "ready" printed twice satisfies two waits.
            if (!m_taken.contains(i) && m_lines.at(i).startsWith(prefix)) {
                m_taken.insert(i);
                return m_lines.at(i);
            }
        }
        if (timer.elapsed() > timeoutMs)
            return QString();
        if (m_process.state() == QProcess::NotRunning && !m_process.canReadLine())
            return QString();
        m_process.waitForReadyRead(100);
    }
}

int ChildProcess::finish(int timeoutMs)
{
    m_process.waitForFinished(timeoutMs);
    readLines();
    // exitStatus reads NormalExit while the process still runs, so the state check is what turns a
    // time-out into -1.
    return m_process.exitStatus() == QProcess::NormalExit && m_process.state() == QProcess::NotRunning
        ? m_process.exitCode()
        : -1;
}

} // namespace testsupport
