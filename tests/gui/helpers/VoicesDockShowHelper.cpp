// The program as it starts (application object, kernel, GUI) on the display
// of the environment, with a project opened in the main program and the
// voices dock expanded (the voices setup editor in its wide form):
//   voices_dock_show_helper <project file>
// Prints "voices dock <width> <expanded>" once the dock is shown with its
// expand bar in the expanded state, then runs until it is ended.
#include "ShowHelperMain.h"

#include "docks/DockWidgetVoices.h"
#include "docks/ExpandBar.h"

int main(int argc, char** argv)
{
    bool expanded = false;
    return showhelper::run(argc, argv, "voices_dock_show_helper", [&](Gui& gui, MainWindow* window, RecogDoc* doc) {
        if (!showhelper::editableView(gui, doc))
            return false;
        DockWidgetVoices* dock = window->dockWidgetVoices();
        if (!expanded) {
            window->resize(1024, 768);
            GuiState state = gui.guiState();
            state.dockVoicesVis = true;
            state.dockVoicesExp = true;
            gui.setGuiState(state);
            expanded = true;
            return false;
        }
        if (!dock->isVisible() || !dock->expandBar()->isExpanded())
            return false;
        std::printf("voices dock %d %d\n", dock->width(), dock->expandBar()->isExpanded() ? 1 : 0);
        std::fflush(stdout);
        return true;
    });
}
