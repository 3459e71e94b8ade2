// The program as it starts (application object, kernel, GUI) on the display
// of the environment, with a project opened in the main program and a tone
// marked, so that the edit dock shows its selection page:
//   edit_dock_show_helper <project file>
// Once the window shows and the view can be edited, the first tone of voice
// 0 is marked. Prints "dock <title>" with the selection title once the dock
// is visible and has slid to the selection page, then runs until it is
// ended.
#include "app/App.h"
#include "app/Kernel.h"
#include "containers/SlidingStackedWidget.h"
#include "document/RecogDoc.h"
#include "managers/EditManager.h"
#include "managers/GuiDocManager.h"
#include "panels/DockWidgetEdit.h"
#include "panels/SelTitleWidget.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "views/RecogView.h"

#include <QLabel>
#include <QTimer>
#include <QWindow>

#include <cstdio>

int main(int argc, char** argv)
{
    App app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: edit_dock_show_helper <project file>\n");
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
    DockWidgetEdit* dock = window->dockWidgetEdit();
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
            RecogSel sel;
            sel.setTones({ RecogSelTone(0, 0) });
            view->setSelection(sel, false);
            stage = 1;
            return;
        }
        if (!dock->isVisible() || dock->pageStack()->isSliding()
            || dock->pageStack()->currentIndex() != DockWidgetEdit::PageSel)
            return;
        stage = 2;
        std::printf("dock %s\n", qPrintable(edit->selTitleWidget()->label()->text()));
        std::fflush(stdout);
    });
    poll.start(100);
    return QApplication::exec();
}
