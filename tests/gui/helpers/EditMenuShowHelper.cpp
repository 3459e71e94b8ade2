// The program as it starts (application object, kernel, GUI) on the display
// of the environment, with a project opened in the main program and the
// "&Bearbeiten" menu held open:
//   edit_menu_show_helper <project file>
// Prints "menu open" once the menu shows with its entries enabled as the
// document allows, then runs until it is ended.
#include "ShowHelperMain.h"

#include <QMenu>
#include <QMenuBar>

int main(int argc, char** argv)
{
    return showhelper::run(argc, argv, "edit_menu_show_helper", [](Gui&, MainWindow* window, RecogDoc*) {
        QMenu* menu = window->menuBar()->findChild<QMenu*>(QStringLiteral("menuEdit"));
        if (!menu)
            return false;
        if (!menu->isVisible()) {
            window->activateWindow();
            window->menuBar()->setActiveAction(menu->menuAction());
            return false;
        }
        if (!menu->windowHandle() || !menu->windowHandle()->isExposed())
            return false;
        std::printf("menu open\n");
        std::fflush(stdout);
        return true;
    });
}
