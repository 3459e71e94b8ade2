// The program as it starts (application object, kernel, GUI) on the display
// of the environment, with a project opened in the main program and its
// tone boxes shown on the carpet:
//   tone_boxes_show_helper <project file>
// Once the window shows and the view can be edited, the view switches to
// the corrected tones with the tone boxes fully opaque and brings the first
// tone of voice 0 into sight. Prints "boxes <n>" with the number of tone
// boxes wholly inside the carpet's visible part once the view has scrolled,
// then runs until it is ended.
#include "app/App.h"
#include "app/Kernel.h"
#include "document/RecogDoc.h"
#include "managers/EditManager.h"
#include "managers/GuiDocManager.h"
#include "scrollzoom/ScrollZoomWidget.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "views/RecogView.h"
#include "views/ToneWidget.h"
#include "views/overlays/ObjTones.h"

#include <QTimer>
#include <QWindow>

#include <cstdio>

int main(int argc, char** argv)
{
    App app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tone_boxes_show_helper <project file>\n");
        return 2;
    }
    const QString project = QString::fromLocal8Bit(argv[1]);
    Kernel kernel;
    Gui gui;
    auto* doc = qobject_cast<RecogDoc*>(gui.guiDocManager()->openFile(project));
    if (!doc) {
        std::fprintf(stderr, "project not opened\n");
        return 3;
    }
    gui.setWizardMode(false);
    MainWindow* window = gui.mainWindow();
    EditManager* edit = gui.editManager();
    QTimer poll;
    int stage = 0;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (stage == 2 || !window->windowHandle() || !window->windowHandle()->isExposed())
            return;
        RecogView* view = edit->currRecogView();
        if (!view || view->recogDoc() != doc || !view->canEdit() || doc->result().tones.value(0).isEmpty())
            return;
        if (stage == 0) {
            view->setDisplayMode(RecogView::DisplayPost);
            RecogViewSettings s = view->viewSettings();
            s.showTones = true;
            view->setViewSettings(s);
            view->setIntensity(RecogView::IntensTones, 1.0, false);
            RecogSel sel;
            sel.setTones({ RecogSelTone(0, 0) });
            view->setSelection(sel, true, RecogView::SelShowTones | RecogView::SelShowPitches
                                              | RecogView::SelScrollAlways);
            stage = 1;
            return;
        }
        for (int kind : { int(RecogView::ZoomTime), int(RecogView::ZoomPitch) }) {
            if (view->scrollZoomWidget(kind)->isAnimating())
                return;
        }
        ToneWidget* carpet = view->toneWidget();
        carpet->update();
        const int boxes = ObjTones::tonesInRect(view, QRectF(carpet->clientRect())).size();
        stage = 2;
        std::printf("boxes %d\n", boxes);
        std::fflush(stdout);
    });
    poll.start(100);
    return QApplication::exec();
}
