// The program as it starts (application object, kernel, GUI) on the display
// of the environment, with a project opened in the main program and the
// harmony lane and the colour legend of the carpet shown:
//   harmony_lane_show_helper <project file>
// Once the window shows and the view can be edited, the view switches to
// the corrected tones with the harmony lane, the background in the
// instrument colours and its legend. Prints "lane <0|1> legend <0|1>
// harmonies <n>" with whether both are visible and the number of
// harmonies, then runs until it is ended.
#include "ShowHelperMain.h"

#include "views/ColorLegend.h"
#include "views/ToneWidget.h"

int main(int argc, char** argv)
{
    bool shown = false;
    return showhelper::run(argc, argv, "harmony_lane_show_helper", [&](Gui& gui, MainWindow*, RecogDoc* doc) {
        RecogView* view = showhelper::editableView(gui, doc);
        if (!view)
            return false;
        if (!shown) {
            view->setDisplayMode(RecogView::DisplayPost);
            RecogViewSettings s = view->viewSettings();
            s.showHarmonies = true;
            s.showBackgr = true;
            s.backgrColors = true;
            s.colorLegend = true;
            view->setViewSettings(s);
            shown = true;
            return false;
        }
        QWidget* lane = view->child("harmonyWidget");
        ColorLegend* legend = view->toneWidget()->colorLegend();
        std::printf("lane %d legend %d harmonies %d\n", lane && lane->isVisible() ? 1 : 0,
                    legend && legend->isVisible() ? 1 : 0, doc->harmonies().harmonies.size());
        std::fflush(stdout);
        return true;
    });
}
