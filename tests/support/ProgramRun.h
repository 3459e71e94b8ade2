#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

// A program's exit code and its standard output and error; the exit code is
// -1 when the program did not start, did not end in time or crashed.
struct ProgramRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs program with args and its standard input closed; waits up to
// timeoutMs for it to start and as long again for it to end (then it is
// killed).
ProgramRun runProgram(const QString& program, const QStringList& args, int timeoutMs = 60000);

} // namespace testsupport
