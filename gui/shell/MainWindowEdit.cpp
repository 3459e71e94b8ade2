/*
 * Hands the edit manager's actions and status widgets to the main window's menu bar, tool bar,
 * status bar and the window itself. The four functions don't depend on each other and keep no
 * state. Each looks the manager up anew through Gui and adds nothing when it gets null. The
 * actions stay the manager's own objects, so redo in the menu and redo in the tool bar are one
 * action with one enabled state.
 */
#include "shell/MainWindowEdit.h"

#include "managers/EditManager.h"
#include "panels/HintScoreDiffWidget.h"
#include "shell/Gui.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>

namespace {
// Null when there is no Gui as well as when Gui has no edit manager, so callers need only one
// check.
EditManager* mainWindowEditManager()
{
    Gui* gui = Gui::instance();
    return gui ? gui->editManager() : nullptr;
}
} // namespace

void addEditMenu(QMenuBar* menuBar)
{
    EditManager* edit = mainWindowEditManager();
    if (!edit)
        return;
    QMenu* menu = menuBar->addMenu(QCoreApplication::translate("MainWindow", "&Bearbeiten"));
    menu->setObjectName(QStringLiteral("menuEdit"));
    menu->addAction(edit->action(EditManager::ActUndo));
    menu->addAction(edit->action(EditManager::ActRedo));
    menu->addAction(edit->action(EditManager::ActOpProtocol));
    menu->addSeparator();
    for (int i : { int(EditManager::ActDelete), int(EditManager::ActCut), int(EditManager::ActCopy),
                   int(EditManager::ActPaste) })
        menu->addAction(edit->action(i));
    menu->addSeparator();
    menu->addAction(edit->action(EditManager::ActSelectAll));
}

void addEditToolBarActions(QToolBar* toolBar)
{
    if (EditManager* edit = mainWindowEditManager()) {
        toolBar->addAction(edit->action(EditManager::ActUndoMenu));
        toolBar->addAction(edit->action(EditManager::ActRedo));
    }
}

void addEditStatusWidgets(QStatusBar* statusBar)
{
    EditManager* edit = mainWindowEditManager();
    if (!edit)
        return;
    const QList<QWidget*> widgets = { edit->recogProgressBar(), edit->hintInvalidBeatsLabel(),
                                      edit->hintScoreDiffWidget(), edit->hintUnquantLabel() };
    for (QWidget* w : widgets) {
        if (!w)
            continue;
        // Shown and hidden by the edit manager alone.
        const bool visible = !w->isHidden();
        // Taking the widget into the bar reparents it, which can change its hidden flag; hence the
        // flag is read before and put back after. It is read with isHidden() because isVisible()
        // would also be false while the window itself isn't shown yet.
        statusBar->addPermanentWidget(w);
        w->setVisible(visible);
    }
}

void addEditWindowActions(QWidget* window)
{
    EditManager* edit = mainWindowEditManager();
    if (!edit)
        return;
    // An action's shortcut works only once the action belongs to a widget, so the window takes
    // these directly.
    window->addAction(edit->action(EditManager::ActBeatMarkerBar));
    window->addAction(edit->action(EditManager::ActBeatMarkerBeat));
    window->addActions(edit->voiceActions());
    for (int i : { int(EditManager::ActToneAlterM1), int(EditManager::ActToneAlter1), int(EditManager::ActToneTriplet),
                   int(EditManager::ActToneMakeHalf), int(EditManager::ActToneMakeDouble),
                   int(EditManager::ActToneJoin), int(EditManager::ActToneQuant), int(EditManager::ActHarmonyRecog),
                   int(EditManager::ActHarmonyPlay), int(EditManager::ActBackspace) })
        window->addAction(edit->action(i));
    // Walks the enum by value, as does the next loop: an enumerator put between the two bounds is
    // added as well, and reordering them changes what the window receives.
    for (int i = EditManager::ActInputDur1; i <= EditManager::ActInputAlter1; ++i)
        window->addAction(edit->action(i));
    for (int i = EditManager::ActInputOctM2; i <= EditManager::ActInputOctP2; ++i)
        window->addAction(edit->action(i));
}
