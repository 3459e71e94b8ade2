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
    // Updates the input preview: kind 0 follows the mouse, 1 clears it (as a
    // refresh of reason 1), 2 takes the head the selection names.
    void updateInput(int kind, const TSelection& sel = TSelection()) { refresh(kind == 0 ? 0 : 1, sel); }
    int refreshCount(int reason) const { return reason == 0 ? m_refresh0 : m_refresh1; }

    // Whether an input target lies under the mouse; none in this form.
    bool hasInputItem() const { return false; }
    // The position the input would insert at.
    TPos inputPos() const { return TPos(); }
    // Whether an input press is running (between startDrag and finishDrag).
    bool isDragging() const { return false; }
    // Whether the mouse left the input's column sideways since the press, so
    // that the input turns into a selection drag.
    bool isHorizontalDrag() const { return false; }
    void startDrag() {}
    void finishDrag() {}

private:
    ZoreduvViewImpl* m_view;   // not owned
    int m_refresh0 = 0;
    int m_refresh1 = 0;
};
