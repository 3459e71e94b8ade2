#include "shell/PendingShell.h"

#include "shell/Gui.h"

#include <QDebug>

void openHelpTarget(const QString& target)
{
    // The help manager is not built yet.
    qDebug() << "help target" << target;
    if (Gui* gui = Gui::instance())
        gui->showInfo(QObject::tr("Hilfe: %1").arg(target));
}
