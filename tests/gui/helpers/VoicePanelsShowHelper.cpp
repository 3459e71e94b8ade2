// The program as it starts (application object, kernel, GUI) on the display
// of the environment, with a project opened in the main program in the
// recognition mode, so that the edit dock shows the panels of the voices:
//   voice_panels_show_helper <project file>
// The first panel is expanded. Prints "voice panels <n>" with the number of
// voice panels shown once the dock is visible on its page without
// selection, then runs until it is ended.
#include "ShowHelperMain.h"

#include "containers/SlidingStackedWidget.h"
#include "docks/DockWidgetEdit.h"
#include "panels/VoiceParamsWidget.h"

int main(int argc, char** argv)
{
    bool moded = false;
    return showhelper::run(argc, argv, "voice_panels_show_helper", [&](Gui& gui, MainWindow* window, RecogDoc* doc) {
        RecogView* view = showhelper::editableView(gui, doc);
        if (!view)
            return false;
        const QList<VoiceParamsWidget*> panels = gui.editManager()->voiceParamsWidgets();
        if (!moded) {
            window->resize(1024, 768);
            view->setDisplayMode(RecogView::DisplayRecog);
            if (!panels.isEmpty())
                panels.first()->setExpanded(true);
            moded = true;
            return false;
        }
        DockWidgetEdit* dock = window->dockWidgetEdit();
        if (!dock->isVisible() || dock->pageStack()->isSliding()
            || dock->pageStack()->currentIndex() != DockWidgetEdit::PageSelNone)
            return false;
        int count = 0;
        for (VoiceParamsWidget* panel : panels)
            count += panel->isHidden() ? 0 : 1;
        if (count == 0)
            return false;
        std::printf("voice panels %d\n", count);
        std::fflush(stdout);
        return true;
    });
}
