#pragma once

#include "zoreduv_global.h"

#include "edit/TSelection.h"

class ZoreduvViewImpl;

// Note input with the mouse. This form answers "no input" to every query and
// counts its refreshes; the preview and the insertion come with mouse note
// input.
class ZOREDUV_EXPORT MouseInputManager
{
public:
    explicit MouseInputManager(ZoreduvViewImpl* view) : m_view(view) {}

    // Reason 0 after a keyboard state change, 1 after a change of mode, zoom
    // or interaction flags: the input ends and the viewport cursor is reset.
    void refresh(int reason, const TSelection& sel);
    // Updates the input preview; kind 1 clears it (as a refresh of reason 1 with an empty selection).
    void updateInput(int kind) { refresh(kind, TSelection()); }
    // A note head handed over for input (kind 2: the clicked head of sel);
    // this form only remembers it.
    void updateInput(int kind, const TSelection& sel)
    {
        m_lastInputKind = kind;
        m_lastInputSel = sel;
    }
    // Starts dragging the head handed over last; this form only counts.
    void startDrag() { ++m_dragStarts; }
    int lastInputKind() const { return m_lastInputKind; }
    TSelection lastInputSelection() const { return m_lastInputSel; }
    int dragStartCount() const { return m_dragStarts; }
    int refreshCount(int reason) const { return reason == 0 ? m_refresh0 : m_refresh1; }

    bool hasInputTarget() const { return false; }
    bool isInInput() const { return false; }

private:
    ZoreduvViewImpl* m_view;   // not owned
    int m_refresh0 = 0;
    int m_refresh1 = 0;
    int m_lastInputKind = 0;
    TSelection m_lastInputSel;
    int m_dragStarts = 0;
};
