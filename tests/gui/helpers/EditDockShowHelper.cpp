// The program as it starts (application object, kernel, GUI) on the display
// of the environment, with a project opened in the main program and a tone
// marked, so that the edit dock shows its selection page:
//   edit_dock_show_helper <project file>
// Once the window shows and the view can be edited, the first tone of voice
// 0 is marked. Prints "dock <title>" with the selection title once the dock
// is visible and has slid to the selection page, then runs until it is
// ended.
#include "ShowHelperMain.h"

#include "containers/SlidingStackedWidget.h"
#include "docks/DockWidgetEdit.h"
#include "panels/SelTitleWidget.h"

#include <QLabel>

int main(int argc, char** argv)
{
    bool marked = false;
    return showhelper::run(argc, argv, "edit_dock_show_helper", [&](Gui& gui, MainWindow* window, RecogDoc* doc) {
        RecogView* view = showhelper::editableView(gui, doc);
        if (!view || doc->result().tones.value(0).isEmpty())
            return false;
        if (!marked) {
            view->setDisplayMode(RecogView::DisplayPost);
            RecogSel sel;
            sel.setTones({ RecogSelTone(0, 0) });
            view->setSelection(sel, false);
            marked = true;
            return false;
        }
        DockWidgetEdit* dock = window->dockWidgetEdit();
        if (!dock->isVisible() || dock->pageStack()->isSliding()
            || dock->pageStack()->currentIndex() != DockWidgetEdit::PageSel)
            return false;
        std::printf("dock %s\n", qPrintable(gui.editManager()->selTitleWidget()->label()->text()));
        std::fflush(stdout);
        return true;
    });
}
