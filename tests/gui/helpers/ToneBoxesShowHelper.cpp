// The program as it starts (application object, kernel, GUI) on the display
// of the environment, with a project opened in the main program and its
// tone boxes shown on the carpet:
//   tone_boxes_show_helper <project file>
// Once the window shows and the view can be edited, the view switches to
// the corrected tones with the tone boxes fully opaque and brings the first
// tone of voice 0 into sight. Prints "boxes <n>" with the number of tone
// boxes wholly inside the carpet's visible part once the view has scrolled,
// then runs until it is ended.
#include "ShowHelperMain.h"

#include "scrollzoom/ScrollZoomWidget.h"
#include "views/ToneWidget.h"
#include "views/overlays/ObjTones.h"

int main(int argc, char** argv)
{
    bool shown = false;
    return showhelper::run(argc, argv, "tone_boxes_show_helper", [&](Gui& gui, MainWindow*, RecogDoc* doc) {
        RecogView* view = showhelper::editableView(gui, doc);
        if (!view || doc->result().tones.value(0).isEmpty())
            return false;
        if (!shown) {
            view->setDisplayMode(RecogView::DisplayPost);
            RecogViewSettings s = view->viewSettings();
            s.showTones = true;
            view->setViewSettings(s);
            view->setIntensity(RecogView::IntensTones, 1.0, false);
            RecogSel sel;
            sel.setTones({ RecogSelTone(0, 0) });
            view->setSelection(sel, true, RecogView::SelShowTones | RecogView::SelShowPitches
                                              | RecogView::SelScrollAlways);
            shown = true;
            return false;
        }
        for (int kind : { int(RecogView::ZoomTime), int(RecogView::ZoomPitch) }) {
            if (view->scrollZoomWidget(kind)->isAnimating())
                return false;
        }
        ToneWidget* carpet = view->toneWidget();
        carpet->update();
        const int boxes = ObjTones::tonesInRect(view, QRectF(carpet->clientRect())).size();
        std::printf("boxes %d\n", boxes);
        std::fflush(stdout);
        return true;
    });
}
