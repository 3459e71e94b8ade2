#include "TranscribeLog.h"

#include "fatal/FatalReport.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Where the debug log goes. Until the options are read the lines are kept;
// then they are written to the chosen places or dropped. The analysis logs
// from its worker threads too: one line at a time.
struct TranscribeLogState
{
    QRecursiveMutex mutex;
    bool decided = false;
    bool toStderr = false;
    std::unique_ptr<QFile> file;
    QStringList pending;
};

// Never destroyed: a line may still come while the process ends.
TranscribeLogState& g_transcribeLog = *new TranscribeLogState;

void transcribeLogToStderr(const QString& line)
{
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void transcribeLogToFile(const QString& line)
{
    if (!g_transcribeLog.file)
        return;
    g_transcribeLog.file->write(line.toLocal8Bit() + '\n');
    g_transcribeLog.file->flush();
}

void transcribeLogLine(const QString& line)
{
    if (g_transcribeLog.toStderr)
        transcribeLogToStderr(line);
    transcribeLogToFile(line);
}

void transcribeMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    QMutexLocker lock(&g_transcribeLog.mutex);
    const bool fatalReport = message.startsWith(QLatin1String("ERR:"));
    // Fatal reports and critical messages are shown whatever the options.
    if (type == QtCriticalMsg || type == QtFatalMsg || fatalReport) {
        transcribeLogToStderr(message);
        transcribeLogToFile(message);
        // A fatal report would go on to a message box that nobody sees on the
        // tool's offscreen platform and wait for ever (a worker's report for
        // the GUI thread first): end here as the box would have ended the
        // run, with exit code 1.
        if (fatalReport)
            std::_Exit(1);
        return;
    }
    if (!g_transcribeLog.decided)
        g_transcribeLog.pending.append(message);
    else
        transcribeLogLine(message);
}

// Ends the process when a fatal report's box is about to show: also a report
// that logs nothing. Its text goes to standard error and to the log file.
class TranscribeFatalBoxWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String(VezEdaviv::fatalBoxObjectName())) {
            QString text = watched->objectName();
            if (const auto* box = qobject_cast<const QMessageBox*>(watched))
                text = box->text().simplified();
            QMutexLocker lock(&g_transcribeLog.mutex);
            transcribeLogToStderr(text);
            transcribeLogToFile(text);
            std::_Exit(1);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void installTranscribeLog()
{
    qInstallMessageHandler(transcribeMessageHandler);
}

void watchTranscribeFatalBoxes(QApplication& app)
{
    app.installEventFilter(new TranscribeFatalBoxWatch(&app));
}

bool decideTranscribeLog(bool verbose, const QString& logFile, QString& error)
{
    QMutexLocker lock(&g_transcribeLog.mutex);
    g_transcribeLog.toStderr = verbose;
    if (!logFile.isEmpty()) {
        g_transcribeLog.file.reset(new QFile(logFile));
        if (!g_transcribeLog.file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            error = QStringLiteral("cannot write the log file '%1': %2")
                        .arg(logFile, g_transcribeLog.file->errorString());
            g_transcribeLog.file.reset();
            return false;
        }
    }
    g_transcribeLog.decided = true;
    const QStringList pending = g_transcribeLog.pending;
    g_transcribeLog.pending.clear();
    for (const QString& line : pending)
        transcribeLogLine(line);
    return true;
}

