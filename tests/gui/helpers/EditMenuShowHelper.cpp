// The program as it starts (application object, kernel, GUI) on the display
// of the environment, with a project opened in the main program and the
// "&Bearbeiten" menu held open:
//   edit_menu_show_helper <project file>
// Prints "menu open" once the menu shows with its entries enabled as the
// document allows, then runs until it is ended.
#include "app/App.h"
#include "app/Kernel.h"
#include "managers/GuiDocManager.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"

#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>

#include <cstdio>

int main(int argc, char** argv)
{
    App app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: edit_menu_show_helper <project file>\n");
        return 2;
    }
    const QString project = QString::fromLocal8Bit(argv[1]);
    Kernel kernel;
    Gui gui;
    if (!gui.guiDocManager()->openFile(project)) {
        std::fprintf(stderr, "project not opened\n");
        return 3;
    }
    gui.setWizardMode(false);
    MainWindow* window = gui.mainWindow();
    QMenu* menu = window->menuBar()->findChild<QMenu*>(QStringLiteral("menuEdit"));
    if (!menu)
        return 4;
    QTimer poll;
    bool reported = false;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (!window->windowHandle() || !window->windowHandle()->isExposed())
            return;
        if (!menu->isVisible()) {
            window->activateWindow();
            window->menuBar()->setActiveAction(menu->menuAction());
            return;
        }
        if (!reported && menu->windowHandle() && menu->windowHandle()->isExposed()) {
            reported = true;
            std::printf("menu open\n");
            std::fflush(stdout);
        }
    });
    poll.start(100);
    return QApplication::exec();
}
