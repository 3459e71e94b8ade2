#include "app/App.h"
#include "app/Kernel.h"
#include "app/ProgramLog.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    if (ProgramLog::printHelpIfAsked(argc, argv))
        return 0;
    // The diagnostics go to the log file; standard error only with --verbose
    // or ONDIVO_VERBOSE. Lines said before the log opens are kept till then.
    ProgramLog::install();

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);

    App app(argc, argv);
    ProgramLog::open(ProgramLog::defaultFolder(),
                     ProgramLog::verboseRequested(app.arguments(), QProcessEnvironment::systemEnvironment()));
    QCoreApplication::processEvents();

    // A later start hands its file to the running instance and ends.
    if (app.handOverToFirstInstance())
        return 0;

    Kernel kernel;
    // A first start fits the docks to the screen's width.
    MainWindow::setFirstLayoutFitting(true);
    Gui gui;
    return QApplication::exec();
}
