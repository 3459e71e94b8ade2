#pragma once

#include "scoreedit/Command.h"

#include <QString>
#include <QVector>

// One undo step: the commands of one edit, in registration order.
struct UndoRedoStep
{
    UndoRedoStep() = default;
    UndoRedoStep(const UndoRedoStep&) = delete;
    UndoRedoStep& operator=(const UndoRedoStep&) = delete;
    ~UndoRedoStep() { qDeleteAll(commands); }

    QVector<Command*> commands;   // owned
    QString name;
    int id = 0;
};
