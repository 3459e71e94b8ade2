#pragma once

#include "edit/RecogSel.h"

class RecogDoc;

// An undoable change of a transcription document: it holds the part of the
// document it changes as a state before and a state after and writes either
// back on request. The undo stack owns it once it was begun there.
class RecogOp
{
public:
    RecogOp(RecogDoc* doc, const RecogSel& selBefore) : m_doc(doc), m_selBefore(selBefore) {}
    virtual ~RecogOp() = default;
    RecogOp(const RecogOp&) = delete;
    RecogOp& operator=(const RecogOp&) = delete;

    // Writes the state after (redo) or before into the document and
    // recomputes what depends on it.
    virtual void apply(bool redo) = 0;
    // The changed document parts, as announced by si_changed.
    virtual int changeMask() const = 0;
    // Playback must stop before the operation is applied.
    virtual bool affectsSound() const = 0;
    // 0: changes an input of the finishing run; 1: edits the finished result
    // itself; 2: settings the finishing run neither reads nor writes.
    virtual int finishKind() const = 0;

    RecogDoc* doc() const { return m_doc; }
    const RecogSel& selBefore() const { return m_selBefore; }
    const RecogSel& selAfter() const { return m_selAfter; }
    void setSelAfter(const RecogSel& sel) { m_selAfter = sel; }
    bool isDragging() const { return m_dragging; }
    void setDragging(bool dragging) { m_dragging = dragging; }

protected:
    RecogDoc* m_doc;
    RecogSel m_selBefore;
    RecogSel m_selAfter;
    bool m_dragging = false;
};

// An operation over one value of the document, held before and after; apply
// writes the chosen value and, going forwards, keeps the selection before.
template <typename T>
class RecogOpValuePair : public RecogOp
{
public:
    RecogOpValuePair(RecogDoc* doc, const RecogSel& selBefore, const T& current)
        : RecogOp(doc, selBefore), m_before(current), m_after(current)
    {
    }

    void apply(bool redo) override
    {
        write(redo ? m_after : m_before);
        if (redo)
            m_selAfter = m_selBefore;
    }

    // Stores a new state after; true when it differs from the state before.
    bool setNew(const T& value)
    {
        m_after = value;
        return m_after != m_before;
    }

    const T& before() const { return m_before; }
    const T& after() const { return m_after; }

protected:
    virtual void write(const T& value) = 0;

    T m_before;
    T m_after;
};
