#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A log file that never grows without bound: when a line would take the file
// past maxBytes, the file becomes "<name>.1", the older ones move up by one
// ("<name>.1" to "<name>.2" ...) and the one beyond keepOld is removed. The
// log and its old files together so stay within (keepOld + 1) × maxBytes; a
// single line longer than maxBytes is cut to it.
class RotatingLogFile
{
public:
    RotatingLogFile(const QString& path, qint64 maxBytes, int keepOld);

    // Appends line and a line end; false when the file cannot be written.
    bool writeLine(const QByteArray& line);
    QString path() const { return m_path; }
    // The old files' names, newest first ("<name>.1" ... "<name>.<keepOld>").
    QStringList oldPaths() const;

private:
    bool ensureOpen();
    void rotate();

    QString m_path;
    qint64 m_maxBytes;
    int m_keepOld;
    QFile m_file;
};

// The program's diagnostics. Every message of Qt's message handler (debug,
// info, warning, critical) goes to the log file "log/ondivopro.log" in the
// personal data folder (rotated at 1 MiB, three old files kept) and reaches
// standard error only when asked for: the start option "--verbose" or the
// environment variable ONDIVO_VERBOSE set to anything but "" or "0".
// Critical and fatal messages always reach standard error as well.
namespace ProgramLog {

constexpr qint64 defaultMaxBytes = 1024 * 1024;
constexpr int defaultKeepOld = 3;
extern const char* const verboseOption;
extern const char* const verboseVariable;

// Whether the arguments or the environment ask for the diagnostics on
// standard error.
bool verboseRequested(const QStringList& arguments, const QProcessEnvironment& environment);

// Takes over Qt's message handler; until open() the lines are kept (at most
// a few thousand).
void install();
// Sends the kept lines and every later one to the log file in folder (made
// when missing) and, when toStderr, to standard error. False when the file
// cannot be written (the lines then reach standard error only when asked for).
bool open(const QString& folder, bool toStderr, qint64 maxBytes = defaultMaxBytes, int keepOld = defaultKeepOld);
// The log file in use; empty before open().
QString filePath();
// The folder the program logs into: "log" in the personal data folder.
QString defaultFolder();

// The lines of "ondivopro --help".
QString helpText();
// Prints helpText() on standard output when the arguments hold "--help" or
// "-h"; the caller then ends with exit code 0.
bool printHelpIfAsked(int argc, char** argv);

} // namespace ProgramLog
