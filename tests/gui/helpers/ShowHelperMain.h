#pragma once

// The frame the show helpers share: the program as it starts (application
// object, kernel, GUI) on the display of the environment, with the project
// given as the only argument opened in the main program outside the
// assistant. Once the main window shows, step runs every 100 ms until it
// answers true; it prints what the test waits for.
#include "app/App.h"
#include "app/Kernel.h"
#include "document/RecogDoc.h"
#include "managers/EditManager.h"
#include "managers/GuiDocManager.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "views/RecogView.h"

#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>

namespace showhelper {

// The main program's view of doc once it can be edited, else null.
inline RecogView* editableView(Gui& gui, const RecogDoc* doc)
{
    RecogView* view = gui.editManager()->currRecogView();
    if (!view || view->recogDoc() != doc || !view->canEdit())
        return nullptr;
    return view;
}

inline int run(int argc, char** argv, const char* name,
               const std::function<bool(Gui& gui, MainWindow* window, RecogDoc* doc)>& step)
{
    App app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <project file>\n", name);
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
    QTimer poll;
    bool done = false;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (done || !window->windowHandle() || !window->windowHandle()->isExposed())
            return;
        done = step(gui, window, doc);
    });
    poll.start(100);
    return QApplication::exec();
}

} // namespace showhelper
