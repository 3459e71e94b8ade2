#pragma once

#include <QAction>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractButton;
class QAction;

namespace VezEdaviv {

// Bits of action properties a mirroring push or tool button leaves alone.
enum ActionButtonIgnore {
    ActionIgnoreText = 1,
    ActionIgnoreIcon = 2,
    ActionIgnoreStatusTip = 4,
    ActionIgnoreToolTip = 8,
    ActionIgnoreTrigger = 16 // tool button only: no trigger on click (takes effect at the next setAction)
};

// Bits a mirroring check box leaves alone (it always mirrors the icon).
enum ActionBoxIgnore {
    ActionBoxIgnoreText = 1,
    ActionBoxIgnoreStatusTip = 2,
    ActionBoxIgnoreToolTip = 4
};

// Bits a mirroring switch leaves alone.
enum ActionSwitchIgnore {
    ActionSwitchIgnoreText = 1,
    ActionSwitchIgnoreStatusTip = 2,
    ActionSwitchIgnoreToolTip = 4,
    ActionSwitchIgnoreIcon = 8
};

// The action's text as a mirroring button shows it: without keepAmpersand
// every '&' goes (so "&&" disappears completely).
QString mirroredActionText(const QString& text, bool keepAmpersand);

// Copies the action's state onto a push or tool button that mirrors it: text
// (unless bit 1), icon (unless 2), status tip (unless 4), tool tip (unless
// 8), then always enabled, checkable and checked. Nothing without an action.
void mirrorActionOnButton(QAbstractButton* button, const QAction* action, int ignoreFlags, bool keepAmpersand);

// The one binding of a button to the action it mirrors, shared by the push
// button, the tool button, the check box and the switch. It holds the three
// fields (action, ignore bits, ampersand rule), keeps exactly one connection
// of the action's changed() to the button's mirroring and at most one of the
// button's clicked() to the action's trigger(), and mirrors through the
// button's own mirroring function (each class has its own ignore-bit table).
class ActionButtonBinding
{
public:
    // mirror: the button's mirroring slot; triggerBit: the ignore bit that
    // keeps the click from triggering the action (0: the click always does).
    ActionButtonBinding(QAbstractButton* button, std::function<void()> mirror, int triggerBit = 0);
    ~ActionButtonBinding();
    ActionButtonBinding(const ActionButtonBinding&) = delete;
    ActionButtonBinding& operator=(const ActionButtonBinding&) = delete;

    // Drops the connections of the previous action, stores and mirrors the
    // new one and connects it (null only disconnects). Binding the bound
    // action again leaves one connection per signal.
    void setAction(QAction* action);
    QAction* action() const { return m_pAction; }
    // Stores a different bit set and mirrors again.
    void setIgnoreFlags(int bits);
    int ignoreFlags() const { return m_ignoreFlags; }
    // Stores a different rule and mirrors again.
    void setKeepAmpersand(bool keep);
    bool keepAmpersand() const { return m_bKeepAmpersand; }

private:
    void disconnectAll();

    QAbstractButton* m_pButton;
    std::function<void()> m_mirror;
    int m_triggerBit;
    QPointer<QAction> m_pAction;
    int m_ignoreFlags = 0;
    bool m_bKeepAmpersand = true;
    QMetaObject::Connection m_changedConnection;
    QMetaObject::Connection m_clickConnection;
};

} // namespace VezEdaviv
