#pragma once

#include <QIcon>
#include <QList>
#include <QString>

class QWidget;

// Opens a help topic through the GUI object's help manager (nothing when
// there is none).
void openHelpTarget(const QString& target);
