// Starts the application object the way the program does and reports what
// happens on standard output, one line per event:
//   FIRST <instance key>        this process is the first instance
//   HANDED                      the start was handed over to the first instance
//   CONTINUES                   a further instance that goes on as a program
//   OPEN <file>                 a file taken from the queue of files to
//                               open: from the GUI's second after-start
//                               stage on, at that stage and at every
//                               si_fileOpen (the queue's order; how the GUI
//                               itself takes the files around its dialogs
//                               is tested with the program's own GUI by
//                               tests/gui/shell/StartQueueTest.cpp)
//   READY                       that stage has come (files open from now on)
//   MSG <id> <hex bytes>        a raw single-instance message arrived
//   STARTED                     a further instance announced itself
//   INFO <name>=<value>         facts of the application object (--info),
//                               and whether a new transcription keeps
//                               research records
// With --info the process prints the facts and ends. Otherwise the instance
// runs until its standard input closes (the test ends it so, and so does the
// end of the test process) or, when given, --quit-after-ms have passed. A
// first instance never ends on a timer of its own: on a busy machine the
// later start it waits for may take many seconds to come up, and it would
// find no first instance then.
#include "app/App.h"
#include "app/ProgramLog.h"
#include "document/RecogDoc.h"

#include <QSettings>
#include <QTextStream>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString option(const QStringList& args, const QString& name, const QString& fallback)
{
    const QString prefix = QStringLiteral("--") + name + QLatin1Char('=');
    for (const QString& a : args) {
        if (a.startsWith(prefix))
            return a.mid(prefix.size());
    }
    return fallback;
}

} // namespace

int main(int argc, char** argv)
{
    // --log-lines=N: the program's log as the program sets it up, then N
    // debug lines and one warning; --help as the program answers it.
    if (ProgramLog::printHelpIfAsked(argc, argv))
        return 0;
    ProgramLog::install();
    qDebug() << "said before the log opened";
    for (int i = 1; i < argc; ++i) {
        // A fatal message before the log opens (as when no display answers).
        if (qstrcmp(argv[i], "--fatal-before-log") == 0)
            qFatal("the helper cannot go on");
    }
    App app(argc, argv);
    // What the first instance hears is printed from the moment it is the
    // first: a later start may reach it in the first pass of events below.
    bool opensFiles = false;
    auto openWaitingFiles = [&app, &opensFiles] {
        if (!opensFiles)
            return;
        for (QString file = app.takeFileToOpen(); !file.isEmpty(); file = app.takeFileToOpen())
            say(QStringLiteral("OPEN ") + file);
    };
    QObject::connect(&app, &App::si_fileOpen, openWaitingFiles);
    QObject::connect(&app, &VezEdaviv::SingleApplication::receivedMessage, [](quint32 id, const QByteArray& bytes) {
        say(QStringLiteral("MSG %1 %2").arg(id).arg(QString::fromLatin1(bytes.toHex())));
    });
    QObject::connect(&app, &VezEdaviv::SingleApplication::instanceStarted, [] { say(QStringLiteral("STARTED")); });
    const QStringList args = app.arguments();
    ProgramLog::open(ProgramLog::defaultFolder(),
                     ProgramLog::verboseRequested(args, QProcessEnvironment::systemEnvironment()));
    QCoreApplication::processEvents();

    const QString logLines = option(args, QStringLiteral("log-lines"), QString());
    if (!logLines.isEmpty()) {
        for (int i = 0; i < logLines.toInt(); ++i)
            qDebug().noquote() << QStringLiteral("diagnostic line %1 of the helper").arg(i);
        qWarning("a warning of the helper");
        say(QStringLiteral("INFO logFile=") + ProgramLog::filePath());
        return 0;
    }

    if (args.contains(QStringLiteral("--info"))) {
        say(QStringLiteral("INFO language=") + app.language());
        say(QStringLiteral("INFO baseLanguage=") + app.baseLanguage());
        say(QStringLiteral("INFO helpLanguage=") + app.helpLanguage());
        say(QStringLiteral("INFO forschung=") + (app.isForschung() ? QStringLiteral("true") : QStringLiteral("false")));
        {
            // A transcription keeps research records only in research mode.
            const RecogDoc doc;
            say(QStringLiteral("INFO recogDocResearchList=")
                + (doc.researchData() ? QStringLiteral("true") : QStringLiteral("false")));
        }
        say(QStringLiteral("INFO fileToOpen=") + app.fileToOpen());
        say(QStringLiteral("INFO moduleDir=") + app.moduleDirectory());
        say(QStringLiteral("INFO developmentTree=") + (app.isDevelopmentTree() ? QStringLiteral("true") : QStringLiteral("false")));
        say(QStringLiteral("INFO documentsDir=") + app.documentsDir());
        say(QStringLiteral("INFO templatesDir=") + app.templatesDir());
        say(QStringLiteral("INFO tempDir=") + app.tempDir());
        say(QStringLiteral("INFO settingsFile=") + QSettings().fileName());
        say(QStringLiteral("INFO examplesDir=") + app.examplesDir());
        say(QStringLiteral("INFO lastStartedVersion=") + QString::number(app.lastStartedVersion()));
        say(QStringLiteral("INFO allowSeveralInstances=")
            + (app.config().allowSeveralInstances ? QStringLiteral("true") : QStringLiteral("false")));
        // A text of Qt's file dialog and a system error text, in the
        // language of Qt's catalogues that were loaded.
        say(QStringLiteral("INFO qtDialogText=") + QCoreApplication::translate("QFileDialog", "Look in:"));
        {
            // The message of a project that cannot be opened.
            RecogDoc doc;
            QString error;
            doc.load(app.tempDir() + QStringLiteral("/no/such/Song.ondprj"), error);
            say(QStringLiteral("INFO openError=") + error);
        }
        for (const QString& t : app.translatorFiles())
            say(QStringLiteral("INFO translator=") + t);
        if (args.contains(QStringLiteral("--write-settings")))
            emit app.si_writeSettings();
        return 0;
    }

    if (app.handOverToFirstInstance()) {
        say(QStringLiteral("HANDED"));
        return 0;
    }
    if (app.isFurtherInstance())
        say(QStringLiteral("CONTINUES ") + QString::number(app.instanceNumber()));
    else
        say(QStringLiteral("FIRST ") + app.instanceKey());

    // The GUI's second after-start stage comes 500 ms and 200 ms after it
    // is built (Gui::on_afterInit1, Gui::on_afterInit2); files that arrive
    // before wait in the queue.
    QTimer::singleShot(500 + 200, &app, [&opensFiles, &openWaitingFiles] {
        opensFiles = true;
        say(QStringLiteral("READY"));
        openWaitingFiles();
    });

    // The test ends the helper by closing its standard input, so that the
    // first instance releases its shared block and socket like a normal exit.
    QSocketNotifier stdinNotifier(0, QSocketNotifier::Read);
    QObject::connect(&stdinNotifier, &QSocketNotifier::activated, [&app, &stdinNotifier] {
        char buffer[256];
        if (::read(0, buffer, sizeof(buffer)) <= 0) {
            stdinNotifier.setEnabled(false);
            app.quit();
        }
    });

    const QString quitAfter = option(args, QStringLiteral("quit-after-ms"), QString());
    if (!quitAfter.isEmpty())
        QTimer::singleShot(quitAfter.toInt(), &app, &QCoreApplication::quit);
    return app.exec();
}
