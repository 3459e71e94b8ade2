/*
 * Holds a score's undo steps in one list, which current divides into steps done and steps that can
 * be redone.
 */
#pragma once

#include "scoreedit/UndoRedoStep.h"
#include "zoreduv_global.h"

#include <QString>
#include <QVector>

class Command;
class TPos;

// The undo history of a score: named steps of commands, limited to a number of steps.
class ZOREDUV_EXPORT UndoRedoList
{
public:
    UndoRedoList();
    UndoRedoList(const UndoRedoList&) = delete;
    UndoRedoList& operator=(const UndoRedoList&) = delete;
    ~UndoRedoList() { qDeleteAll(steps); }

    bool Add(Command* cmd);
    void Close(const QString& stepName);
    bool Undo(TPos& cursor, int* flags);
    bool Redo(TPos& cursor, int* flags);
    int NRedo() const;
    bool RedoName(QString& name) const;
    bool RedoNameAt(int i, QString& name) const;
    bool UndoName(QString& name) const;
    bool UndoNameAt(int i, QString& name) const;
    int CurrentId() const;
    void MarkSaved() { savedPos = dropped + current; }
    bool Combine(int first, int end, const QString& stepName);
    void FlushAll();
    void FlushRedo();
    void SetMaxSteps(int n);

    QVector<UndoRedoStep*> steps;   // owned, oldest first
    // Index of the next step to redo, or of the step still open.
    int current = 0;
    // Total index of the saved state, dropped steps included; -1 once FlushRedo has discarded that
    // state.
    int savedPos = 0;
    bool closed = true;
    // Steps the limit has removed at the front since the last FlushAll.
    int dropped = 0;
    int maxSteps = 100;
};
