#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStringList>

namespace testsupport {

// The environment of a program that runs in a home of its own: settings, data,
// runtime and temporary folders inside home (the last two made, the runtime
// folder private as the session's is), and the offscreen platform. The
// program's single-instance block and socket are named in the temporary
// folder, so tests that run side by side stay apart.
QProcessEnvironment privateHomeEnvironment(const QString& home);

// A helper program that a test runs as a separate process and follows
// through the lines it prints on standard output. Ending the test ends the
// process: its standard input is closed (helpers take that as the signal to
// quit normally) and it is killed when it does not end within 3 s.
class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void start(const QString& program, const QStringList& args, const QProcessEnvironment& env,
               QProcess::ProcessChannelMode mode = QProcess::SeparateChannels);

    // Waits until a line that starts with prefix appears (lines already read
    // count, each is returned once); returns it, or empty on time-out or when
    // the process ended without printing it.
    QString waitForLine(const QString& prefix, int timeoutMs = 30000);
    // Waits for the end; the exit code, or -1 after a crash or time-out.
    int finish(int timeoutMs = 30000);

    QStringList lines() const { return m_lines; }
    QProcess& process() { return m_process; }

private:
    void readLines();

    QProcess m_process;
    QStringList m_lines;
    QSet<int> m_taken;
};

} // namespace testsupport
