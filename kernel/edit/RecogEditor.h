#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class RecogDoc;
class RecogOp;
class RecogOpFinish;
class RecogSel;

// The undo stack of one transcription document. Every undoable change
// passes through it as a RecogOp: begun, updated once or many times (a drag
// updates it on every move) and committed as a step with a description.
// Snapshots of the finished result (RecogOpFinish) are filed where an edit
// of the finished result and a change of its inputs meet, so that undo and
// redo reproduce the result.
class RecogEditor : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxSteps = 100;

    struct Step {
        QString description;
        QVector<RecogOp*> ops;
    };

    explicit RecogEditor(RecogDoc* doc);
    ~RecogEditor() override;

    // Makes op current; the stack owns it from now on.
    void beginOp(RecogOp* op);
    // Applies the current operation forwards; selOut (may be null) gets the
    // selection to show.
    void updateOp(bool changed, RecogSel* selOut);
    // Files the current operation as a step, or deletes it when the last
    // updateOp reported no change.
    void commitOp(const QString& description);
    void execOp(RecogOp* op, const QString& description, bool changed, RecogSel* selOut);
    void execOpChanged(RecogOp* op, const QString& description, RecogSel* selOut);

    // Undo, redo or a jump to any index (clamped to 0 .. step count).
    void setIndex(int target, RecogSel* selOut);
    int index() const { return m_index; }
    int savedIndex() const { return m_savedIndex; }
    int stepCount() const { return m_steps.size(); }
    const QVector<Step>& steps() const { return m_steps; }
    bool undoText(QString* text) const;
    bool redoText(QString* text) const;
    QStringList stepTexts() const;
    void setSaved();

    bool isDragging() const;
    RecogOp* currentOp() const { return m_current; }

signals:
    void si_undoRedoChanged();
    void si_undoRedoDone();

private:
    // The last operation before the index whose finish kind is not 2, and
    // the step holding it (-1 without one).
    RecogOp* lastFinishRelevant(int* stepOut) const;
    void pushStep(const Step& step);
    static void deleteStep(Step& step);
    void cleanForFinishing(RecogSel* sel) const;

    RecogDoc* m_doc;
    QVector<Step> m_steps;
    int m_index = 0;
    int m_savedIndex = 0;
    RecogOp* m_current = nullptr;
    bool m_changed = false;
    RecogOpFinish* m_pending = nullptr;
};
