#pragma once

#include <QIcon>
#include <QList>
#include <QString>

class QWidget;

// A step of the main window that waits for a manager not built yet: the help
// targets (the help manager is not built yet: a target opens nothing and is
// only reported in the status bar).
void openHelpTarget(const QString& target);
