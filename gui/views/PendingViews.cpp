/*
 * Makes an empty named frame, owned by parent, as a placeholder.
 */
#include "views/PendingViews.h"

#include <QFrame>

QWidget* createPendingPane(const char* objectName, QWidget* parent)
{
    auto* pane = new QFrame(parent);
    pane->setObjectName(QLatin1String(objectName));
    return pane;
}
