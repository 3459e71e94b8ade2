#include "shell/PendingShell.h"

#include "shell/Gui.h"

#include <QDebug>

void handSoundLibraryIcons(const QList<int>& ids, const QList<QIcon>& icons)
{
    // The sound output takes no icons yet.
    Q_UNUSED(ids)
    Q_UNUSED(icons)
}

void openHelpTarget(const QString& target)
{
    // The help manager is not built yet.
    qDebug() << "help target" << target;
    if (Gui* gui = Gui::instance())
        gui->showInfo(QObject::tr("Hilfe: %1").arg(target));
}
