/*
 * Runs operations on a document and keeps them as undo steps. An operation goes through beginOp,
 * updateOp and commitOp; steps below m_index are applied, those from it on are undone and wait for
 * redo. The finish kind steers the background run: kind 0 changes its inputs, so a busy run is
 * cancelled before and a new one started after; kind 1 edits the finished result; kind 2 has no
 * part in it. Playback is stopped for operations that affect sound and set back to its former
 * state afterwards.
 */
#include "edit/RecogEditor.h"

#include "app/Kernel.h"
#include "document/RecogDoc.h"
#include "edit/RecogOpFinish.h"
#include "sound/SoundManager.h"
#include "tools/Err.h"

RecogEditor::RecogEditor(RecogDoc* doc) : m_doc(doc) {}

RecogEditor::~RecogEditor()
{
    // Comes first, because the pool thread works on this object's members.
    cancelFinishing();
    for (Step& step : m_steps)
        deleteStep(step);
    delete m_current;
    delete m_pending;
}

void RecogEditor::deleteStep(Step& step)
{
    qDeleteAll(step.ops);
    step.ops.clear();
}

RecogOp* RecogEditor::lastFinishRelevant(int* stepOut) const
{
    for (int s = m_index - 1; s >= 0; --s) {
        const QVector<RecogOp*>& ops = m_steps[s].ops;
        for (int i = ops.size() - 1; i >= 0; --i) {
            if (ops[i]->finishKind() != 2) {
                if (stepOut)
                    *stepOut = s;
                return ops[i];
            }
        }
    }
    if (stepOut)
        *stepOut = -1;
    return nullptr;
}

// An uncommitted operation is deleted unfiled. A snapshot is prepared only where the kind switches
// between 0 and 1, and before op is first applied, while the document still holds the old result.
// Its selection fits that moment: after the last input change for a kind 1 edit, before op for a
// kind 0 change.
void RecogEditor::beginOp(RecogOp* op)
{
    delete m_current;
    delete m_pending;
    m_current = op;
    m_changed = false;
    m_pending = nullptr;
    const int kind = op->finishKind();
    if (kind == 2)
        return;
    RecogOp* last = lastFinishRelevant(nullptr);
    if (!last || last->finishKind() == kind)
        return;
    m_pending = new RecogOpFinish(m_doc, kind == 1 ? last->selAfter() : op->selBefore());
}

void RecogEditor::cleanForFinishing(RecogSel* sel) const
{
    if (!sel)
        return;
    sel->removeActiveVoiceTones(*m_doc);
    sel->removeHarmoniesIfActive(*m_doc);
}

int RecogEditor::soundState() const
{
    const Kernel* kernel = Kernel::instance();
    const SoundManager* sound = kernel ? kernel->soundManager() : nullptr;
    return sound ? int(sound->soundState()) : int(SoundManager::SoundStop);
}

void RecogEditor::setSoundState(int state) const
{
    const Kernel* kernel = Kernel::instance();
    if (SoundManager* sound = kernel ? kernel->soundManager() : nullptr)
        sound->setSoundState(SoundManager::SoundState(state));
}

void RecogEditor::updateOp(bool changed, RecogSel* selOut)
{
    if (!m_current)
        return;
    const bool dragging = m_current->isDragging();
    const int sound = soundState();
    const int kind = m_current->finishKind();
    // During a drag the operation is only applied and reported; playback and the finishing run are
    // left alone until an update without dragging.
    if (!dragging) {
        if (m_current->affectsSound())
            setSoundState(SoundManager::SoundStop);
        if (kind == 1 && m_finishing)
            ERR(QStringLiteral("RecogEditor::updateOp - No F-operation allowed during finishing process"));
        if (kind == 0)
            cancelFinishing();
    }
    m_current->apply(true);
    if (selOut)
        *selOut = m_current->selAfter();
    if (!dragging && kind == 0)
        cleanForFinishing(selOut);
    m_changed = changed;
    m_doc->emitChanged(m_current->changeMask());
    if (dragging)
        return;
    setSoundState(sound);
    if (kind == 0)
        startFinishing();
}

void RecogEditor::commitOp(const QString& description)
{
    if (!m_current)
        return;
    if (m_changed) {
        Step step;
        step.description = description;
        // The snapshot goes right behind the input change that led to the result, in that older
        // step, so undoing the edit keeps it applied. The step exists because beginOp found it,
        // provided the index has not moved since.
        if (m_pending && m_current->finishKind() == 1) {
            int holder = -1;
            RecogOp* last = lastFinishRelevant(&holder);
            QVector<RecogOp*>& ops = m_steps[holder].ops;
            ops.insert(ops.indexOf(last) + 1, m_pending);
        } else if (m_pending) {
            // Ahead of the input change: undo reverts the change first and the snapshot after it,
            // which brings the edited result back.
            step.ops.append(m_pending);
        }
        m_pending = nullptr;
        step.ops.append(m_current);
        m_current = nullptr;
        pushStep(step);
        m_doc->setModified(m_savedIndex != m_index);
        emit si_undoRedoChanged();
    } else {
        delete m_current;
        delete m_pending;
        m_current = nullptr;
        m_pending = nullptr;
    }
}

void RecogEditor::pushStep(const Step& step)
{
    while (m_steps.size() > m_index) {
        deleteStep(m_steps.last());
        m_steps.removeLast();
    }
    // The saved state lay among the discarded steps. As m_index is never negative, -1 keeps the
    // document modified until the next save.
    if (m_savedIndex > m_index)
        m_savedIndex = -1;
    if (m_steps.size() == maxSteps) {
        deleteStep(m_steps.first());
        m_steps.removeFirst();
        --m_index;
        // A saved index of 0 becomes -1 here, since the state before the dropped step can no
        // longer be reached.
        if (m_savedIndex >= 0)
            --m_savedIndex;
    }
    m_steps.append(step);
    ++m_index;
}

void RecogEditor::execOp(RecogOp* op, const QString& description, bool changed, RecogSel* selOut)
{
    beginOp(op);
    updateOp(changed, selOut);
    commitOp(description);
}

void RecogEditor::execOpChanged(RecogOp* op, const QString& description, RecogSel* selOut)
{
    execOp(op, description, true, selOut);
}

void RecogEditor::setIndex(int target, RecogSel* selOut)
{
    if (selOut)
        *selOut = RecogSel();
    target = qBound(0, target, m_steps.size());
    if (target == m_index)
        return;
    const int sound = soundState();
    int mask = 0;
    bool needsFinishing = false;
    const auto prepare = [&](const RecogOp* op) {
        if (op->affectsSound())
            setSoundState(SoundManager::SoundStop);
        if (op->finishKind() == 0)
            cancelFinishing();
    };
    // The last operation passed with kind 0 or 1 decides whether a run is needed: 0 then 1 needs
    // none, 1 then 0 does.
    const auto account = [&](const RecogOp* op) {
        if (op->finishKind() == 0)
            needsFinishing = true;
        else if (op->finishKind() == 1)
            needsFinishing = false;
        mask |= op->changeMask();
    };
    while (m_index < target) {
        for (RecogOp* op : m_steps[m_index].ops) {
            prepare(op);
            op->apply(true);
            if (selOut)
                *selOut = op->selAfter();
            account(op);
        }
        ++m_index;
    }
    while (m_index > target) {
        const QVector<RecogOp*>& ops = m_steps[m_index - 1].ops;
        for (int i = ops.size() - 1; i >= 0; --i) {
            prepare(ops[i]);
            ops[i]->apply(false);
            if (selOut)
                *selOut = ops[i]->selBefore();
            account(ops[i]);
        }
        --m_index;
    }
    if (needsFinishing)
        cleanForFinishing(selOut);
    // One report with the changes of all operations passed, after the last of them.
    m_doc->emitChanged(mask);
    m_doc->setModified(m_savedIndex != m_index);
    emit si_undoRedoChanged();
    setSoundState(sound);
    if (needsFinishing)
        startFinishing();
    emit si_undoRedoDone();
}

bool RecogEditor::undoText(QString* text) const
{
    const bool can = m_index > 0;
    if (text)
        *text = can ? m_steps[m_index - 1].description : QString();
    return can;
}

bool RecogEditor::redoText(QString* text) const
{
    const bool can = m_index < m_steps.size();
    if (text)
        *text = can ? m_steps[m_index].description : QString();
    return can;
}

QStringList RecogEditor::stepTexts() const
{
    QStringList texts;
    for (const Step& step : m_steps)
        texts << step.description;
    return texts;
}

void RecogEditor::setSaved()
{
    const int old = m_savedIndex;
    m_savedIndex = m_index;
    m_doc->setModified(false);
    if (old != m_savedIndex)
        emit si_undoRedoChanged();
}

bool RecogEditor::isDragging() const
{
    return m_current && m_current->isDragging();
}
