#pragma once

class QAbstractButton;
class QAction;

namespace VezEdaviv {

// Bits of action properties a mirroring button leaves alone.
enum ActionButtonIgnore {
    ActionIgnoreText = 1,
    ActionIgnoreIcon = 2,
    ActionIgnoreStatusTip = 4,
    ActionIgnoreToolTip = 8,
    ActionIgnoreTrigger = 16 // tool button only: no trigger on click
};

// Copies the action's state onto a button that mirrors it (shared by the push
// and the tool button): text (unless bit 1; every '&' removed unless
// keepAmpersand), icon (unless 2), status tip (unless 4), tool tip (unless
// 8), then always enabled, checkable and checked. Nothing without an action.
void mirrorActionOnButton(QAbstractButton* button, const QAction* action, int ignoreFlags, bool keepAmpersand);

} // namespace VezEdaviv
