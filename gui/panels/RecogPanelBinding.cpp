/*
 * Decides whether a settings panel has something to show and binds, shows or hides it to match.
 */
#include "panels/RecogPanelBinding.h"

#include "document/RecogDoc.h"
#include "views/RecogView.h"

#include <QWidget>

bool bindRecogPanel(QWidget* panel, RecogView* view, QPointer<RecogView>& boundView, QPointer<RecogDoc>& boundDoc)
{
    if (!view) {
        boundDoc = nullptr;
        boundView = nullptr;
        panel->hide();
        return false;
    }
    // Stored before the mode is tested, so a panel hidden for its display mode stays bound to the
    // view.
    boundView = view;
    boundDoc = view->recogDoc();
    if (view->displayMode() != RecogView::DisplayRecog || !boundDoc) {
        panel->hide();
        return false;
    }
    panel->show();
    return true;
}
