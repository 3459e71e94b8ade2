// ondivo_score: the command-line score tool. "ondivo_score COMMAND ..." runs
// one subcommand (ScoreCommands.cpp) on the score library, set up as the
// program sets it up; "ondivo_score --help" lists them.
#include "ScoreCommands.h"
#include "ScoreTranslations.h"

#include "api/Zoreduv.h"
#include "scoredoc/ScoreFileContainer.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace {

bool scoreToolVerbose = false;

// The library's diagnostics stay off the terminal unless --verbose asks for them.
void scoreToolMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (!scoreToolVerbose && type != QtFatalMsg)
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::fflush(stderr);
}

// The score file reader's messages (a damaged container) would come as
// message boxes; here they are reasons on standard error.
void scoreToolContainerMessage(const QString& text)
{
    std::fprintf(stderr, "ondivo_score: %s\n", qPrintable(text));
    std::fflush(stderr);
}

// Whether the command line runs "open", the one command that shows a window
// on the user's screen.
bool opensWindow(int argc, char** argv)
{
    int first = 1;
    if (first < argc && std::strcmp(argv[first], "--verbose") == 0)
        ++first;
    return first < argc && std::strcmp(argv[first], "open") == 0;
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(scoreToolMessageHandler);
    // The score library needs a GUI application object, not a screen; only
    // "open" shows its window on the screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !opensWindow(argc, argv))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installScoreToolTranslators(&app, QCoreApplication::applicationDirPath() + QStringLiteral("/translations"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList args = QCoreApplication::arguments().mid(1);
    if (!args.isEmpty() && args.front() == QLatin1String("--verbose")) {
        scoreToolVerbose = true;
        args.removeFirst();
    }
    if (args.isEmpty()) {
        err << scoreToolUsage();
        return 1;
    }
    if (args.front() == QLatin1String("--help") || args.front() == QLatin1String("-h")
        || args.front() == QLatin1String("help")) {
        out << scoreToolUsage();
        return 0;
    }
    const ScoreCommand* command = findScoreCommand(args.front());
    if (!command) {
        err << "ondivo_score: unknown command '" << args.front() << "'\n\n" << scoreToolUsage();
        return 1;
    }

    ScoreFileContainer::setMessageHandler(&scoreToolContainerMessage);
    Zoreduv library(QStringLiteral("de"), QCoreApplication::applicationDirPath() + QStringLiteral("/plugins"));
    ScoreCommandContext context{ library, args.mid(1), out, err };
    const int result = command->run(context);
    out.flush();
    err.flush();
    return result;
}
