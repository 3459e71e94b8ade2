/*
 * Runs a program to its end and collects what it printed, with QProcess buffering both output
 * channels during the wait.
 */
#include "ProgramRun.h"

#include <QProcess>

namespace testsupport {

ProgramRun runProgram(const QString& program, const QStringList& args, int timeoutMs)
{
    ProgramRun result;
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(timeoutMs))
        return result;
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(3000);
        // out and err stay empty after a time-out; after a crash they are filled and only exitCode
        // stays -1.
        return result;
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

} // namespace testsupport
