// The program as it starts (application object, kernel, GUI) on the display
// of the environment, with a project opened in the main program in the
// bar-line display mode (bar lines, bar numbers and the beat strip):
//   beat_strips_show_helper <project file>
// Once the window shows and the view can be edited, the view switches to
// display mode 0 with the beat elements shown. Prints "beats <n>" with the
// number of beats of the document once the beat strip is on screen, then
// runs until it is ended.
#include "ShowHelperMain.h"

#include "managers/EditManager.h"
#include "recog/BeatTable.h"
#include "views/BeatWidget.h"

int main(int argc, char** argv)
{
    bool shown = false;
    return showhelper::run(argc, argv, "beat_strips_show_helper", [&](Gui& gui, MainWindow*, RecogDoc* doc) {
        // Editing (of tones) ends in the bar-line mode: once switched, the
        // main program's view is taken as it is.
        RecogView* view = shown ? gui.editManager()->currRecogView() : showhelper::editableView(gui, doc);
        if (!view)
            return false;
        if (!shown) {
            view->setDisplayMode(RecogView::DisplayBeats);
            RecogViewSettings s = view->viewSettings();
            s.showBeat = true;
            s.barNumbers = true;
            view->setViewSettings(s);
            shown = true;
            return false;
        }
        QWidget* strip = view->child("beatWidget");
        if (!strip || !strip->isVisible())
            return false;
        std::printf("beats %d\n", int(doc->beatTable().beats.size()));
        std::fflush(stdout);
        return true;
    });
}
