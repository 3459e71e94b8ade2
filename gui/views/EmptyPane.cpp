/*
 * Builds the bare named frame that takes a pane's place.
 */
#include "views/EmptyPane.h"

#include <QFrame>

QWidget* createEmptyPane(const char* objectName, QWidget* parent)
{
    auto* pane = new QFrame(parent);
    pane->setObjectName(QLatin1String(objectName));
    return pane;
}
