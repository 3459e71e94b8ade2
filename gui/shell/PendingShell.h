#pragma once

#include <QIcon>
#include <QList>
#include <QString>

class QWidget;

// Steps of the main window that wait for managers not built yet: the sound
// library's icons (the sound output has no call to take them yet), the help
// targets (the help manager is not built yet: a target opens nothing and is
// only reported in the status bar).
void handSoundLibraryIcons(const QList<int>& ids, const QList<QIcon>& icons);
void openHelpTarget(const QString& target);
