/*
 * Collects the program's Qt messages in a log file of bounded size. install() makes handler() the
 * receiver; until open() has run, lines wait in memory, and open() then passes them on and
 * switches the handler to direct writing. Both work on one shared state behind one mutex, since
 * messages may come from different threads. The rotating file looks at its size on disk before a
 * line is written and shifts the old files when the line would not fit.
 */
#include "app/ProgramLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRecursiveMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>
#include <memory>

// ------------------------------------------------------------ RotatingLogFile

RotatingLogFile::RotatingLogFile(const QString& path, qint64 maxBytes, int keepOld)
    : m_path(path)
    , m_maxBytes(std::max<qint64>(1, maxBytes))
    , m_keepOld(std::max(0, keepOld))
{
}

QStringList RotatingLogFile::oldPaths() const
{
    QStringList paths;
    for (int k = 1; k <= m_keepOld; ++k)
        paths.append(m_path + QLatin1Char('.') + QString::number(k));
    return paths;
}

bool RotatingLogFile::ensureOpen()
{
    if (m_file.isOpen())
        return true;
    m_file.setFileName(m_path);
    // Append keeps what an earlier run wrote; after rotate() the name is normally free, so a new
    // file is created.
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void RotatingLogFile::rotate()
{
    // Some platforms refuse to rename an open file, so it is closed first; writeLine() opens the
    // new one afterwards.
    m_file.close();
    const QStringList old = oldPaths();
    if (old.isEmpty()) {
        QFile::remove(m_path);
        return;
    }
    // QFile::rename() does not overwrite, so each target name must be free before its turn, and
    // the shift runs from the oldest down. With m_keepOld = 3, ".3" is removed, ".2" becomes ".3",
    // ".1" becomes ".2", and then the current log becomes ".1".
    QFile::remove(old.last());
    for (int k = old.size() - 1; k >= 1; --k) {
        if (QFile::exists(old.at(k - 1)))
            QFile::rename(old.at(k - 1), old.at(k));
    }
    QFile::rename(m_path, old.first());
    // A file that could not be renamed is not kept beyond its bound.
    QFile::remove(m_path);
}

bool RotatingLogFile::writeLine(const QByteArray& line)
{
    // One byte of m_maxBytes is reserved for the line end, so even a cut line fits into an empty
    // file.
    QByteArray bytes = line.left(int(std::min<qint64>(line.size(), m_maxBytes - 1))) + '\n';
    if (!ensureOpen())
        return false;
    // Another process may have written meanwhile: the size on disk counts.
    const qint64 size = QFileInfo(m_path).size();
    // An empty file is not rotated, as that would gain no room. With m_maxBytes = 100 and 95 bytes
    // on disk, a line of 4 characters plus its line end makes exactly 100 and stays; one of 5
    // makes 101 and rotates.
    if (size > 0 && size + bytes.size() > m_maxBytes) {
        rotate();
        if (!ensureOpen())
            return false;
    }
    const bool written = m_file.write(bytes) == bytes.size();
    // Brings the bytes to the file now, so that the size read for the next line includes them and
    // a crash does not lose them in the buffer.
    m_file.flush();
    return written;
}

// ------------------------------------------------------------ ProgramLog

namespace ProgramLog {

const char* const verboseOption = "--verbose";
const char* const verboseVariable = "ONDIVO_VERBOSE";

namespace {

constexpr int kMaxPendingLines = 5000;
const char* const kLogFileName = "ondivopro.log";

struct LogState
{
    // Recursive because open() holds it during file work: a Qt message raised there comes back to
    // handler() on the same thread, which would block on a plain mutex.
    QRecursiveMutex mutex;
    bool opened = false;
    bool toStderr = false;
    std::unique_ptr<RotatingLogFile> file;
    QList<QByteArray> pending;
    int droppedPending = 0;
};

// Never destroyed: a message may still come while the process ends.
LogState& g_log = *new LogState;

void toStderr(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fputc('\n', stderr);
    // Flushed at once, so that the text of a fatal message is out before handler() calls abort().
    std::fflush(stderr);
}

char typeLetter(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return 'D';
    case QtInfoMsg:
        return 'I';
    case QtWarningMsg:
        return 'W';
    case QtCriticalMsg:
        return 'C';
    case QtFatalMsg:
        return 'F';
    }
    return '?';
}

void handler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    const QByteArray text = message.toLocal8Bit();
    const bool alwaysShown = type == QtCriticalMsg || type == QtFatalMsg;
    {
        QMutexLocker lock(&g_log.mutex);
        const QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toLatin1() + ' '
            + typeLetter(type) + ' ' + text;
        if (!g_log.opened) {
            // When the store is full, the earliest lines are kept and later ones only counted;
            // open() notes the count in the log.
            if (g_log.pending.size() < kMaxPendingLines)
                g_log.pending.append(line);
            else
                ++g_log.droppedPending;
        } else if (g_log.file) {
            g_log.file->writeLine(line);
        }
        // A fatal message before the log opened ends the process before the
        // kept lines could reach the log: they go to standard error first,
        // they tell what led to it.
        if (type == QtFatalMsg && !g_log.opened) {
            for (const QByteArray& kept : qAsConst(g_log.pending)) {
                // A kept line is time, type letter and text, separated by single spaces, and the
                // ISO time itself holds no space. With a time of 23 characters the spaces are at
                // 23 and 25, so the text starts at 26, whatever spaces it contains.
                const int textStart = kept.indexOf(' ', kept.indexOf(' ') + 1) + 1;
                toStderr(kept.mid(textStart));
            }
        }
        if (alwaysShown || (g_log.opened && g_log.toStderr))
            toStderr(text);
    }
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

bool verboseRequested(const QStringList& arguments, const QProcessEnvironment& environment)
{
    if (arguments.contains(QString::fromLatin1(verboseOption)))
        return true;
    // Blanks around the value are ignored, so " 0 " counts as off, while any other text, even
    // "false", counts as on.
    const QString value = environment.value(QString::fromLatin1(verboseVariable)).trimmed();
    return !value.isEmpty() && value != QLatin1String("0");
}

void install()
{
    qInstallMessageHandler(&handler);
}

bool open(const QString& folder, bool toStderrToo, qint64 maxBytes, int keepOld)
{
    QMutexLocker lock(&g_log.mutex);
    g_log.toStderr = toStderrToo;
    // Closes the file of an earlier call; if the new one cannot be used, filePath() returns an
    // empty string.
    g_log.file.reset();
    bool ok = false;
    if (!folder.isEmpty() && QDir().mkpath(folder)) {
        g_log.file = std::make_unique<RotatingLogFile>(folder + QLatin1Char('/') + QString::fromLatin1(kLogFileName),
                                                       maxBytes, keepOld);
        // The start line doubles as the test whether the file can be written; on failure the file
        // object is dropped, and the code below and handler() skip it.
        ok = g_log.file->writeLine(QByteArray("---- start, process ") + QByteArray::number(qint64(QCoreApplication::applicationPid())));
        if (!ok)
            g_log.file.reset();
    }
    // The lines kept so far: to the file, and where asked for to standard
    // error (without their time and type, as they were said).
    for (const QByteArray& line : qAsConst(g_log.pending)) {
        if (g_log.file)
            g_log.file->writeLine(line);
        if (toStderrToo) {
            const int textStart = line.indexOf(' ', line.indexOf(' ') + 1) + 1;
            toStderr(line.mid(textStart));
        }
    }
    if (g_log.droppedPending > 0 && g_log.file)
        g_log.file->writeLine(QByteArray::number(g_log.droppedPending) + " lines before the start left out");
    g_log.pending.clear();
    g_log.droppedPending = 0;
    // Set even when there is no log file: handler() then stops keeping lines that would otherwise
    // pile up in memory.
    g_log.opened = true;
    return ok;
}

QString filePath()
{
    QMutexLocker lock(&g_log.mutex);
    return g_log.file ? g_log.file->path() : QString();
}

QString defaultFolder()
{
    // Qt derives this location from the organization and application names, so both must be set
    // before the call.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/log");
}

QString helpText()
{
    return QStringLiteral(
        "Usage: ondivopro [options] [file]\n"
        "\n"
        "Opens the file (a recording, a project or a score) when one is given.\n"
        "\n"
        "Options:\n"
        "  -h, --help               shows this text and ends\n"
        "  --verbose                writes the program's diagnostics to standard error too\n"
        "  -forschungsDok=NAME      opens the research item NAME at the start (research mode)\n"
        "\n"
        "The diagnostics always go to the log file log/ondivopro.log in the personal data\n"
        "folder (at most 1 MiB, the three previous logs kept as ondivopro.log.1 to .3).\n"
        "Errors reach standard error in any case.\n"
        "\n"
        "Environment:\n"
        "  ONDIVO_VERBOSE=1         the same as --verbose\n"
        "  ONDIVO_AUDIO_CAPTURE=DIR all sound goes into WAV files in DIR instead of a sound card\n");
}

bool printHelpIfAsked(int argc, char** argv)
{
    // Works on the raw arguments without an application object, so it can run before one is built.
    // Index 0 is the program's own name.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            const QByteArray text = helpText().toLocal8Bit();
            std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
            std::fflush(stdout);
            return true;
        }
    }
    return false;
}

} // namespace ProgramLog
