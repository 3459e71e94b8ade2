#pragma once

#include "buttons/ActionButtonSync.h"
#include "buttons/Switch.h"

class QAction;

namespace VezEdaviv {

// Switch that mirrors a QAction: text, status tip, tool tip and icon (ignore
// bits of ActionSwitchIgnore), always the enabled and the check state. Its
// click triggers the action.
class ActionSwitch : public Switch
{
    Q_OBJECT
public:
    explicit ActionSwitch(QWidget* parent = nullptr, QAction* action = nullptr);

    void setAction(QAction* action) { m_binding.setAction(action); }
    QAction* action() const { return m_binding.action(); }
    void setIgnoreFlags(int bits) { m_binding.setIgnoreFlags(bits); }
    int ignoreFlags() const { return m_binding.ignoreFlags(); }
    void setKeepAmpersand(bool keep) { m_binding.setKeepAmpersand(keep); }
    bool keepAmpersand() const { return m_binding.keepAmpersand(); }

public slots:
    void updateSwitchStatusFromAction();

private:
    ActionButtonBinding m_binding;
};

} // namespace VezEdaviv
