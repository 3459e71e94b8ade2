#include "app/App.h"
#include "app/Kernel.h"
#include "shell/Gui.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);

    App app(argc, argv);
    QCoreApplication::processEvents();

    // A later start hands its file to the running instance and ends.
    if (app.handOverToFirstInstance())
        return 0;

    Kernel kernel;
    Gui gui;
    return QApplication::exec();
}
