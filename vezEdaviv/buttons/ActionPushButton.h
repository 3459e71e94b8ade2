#pragma once

#include "buttons/ActionButtonSync.h"

#include <QPushButton>

class QAction;

namespace VezEdaviv {

// Push button that mirrors a QAction (text, icon, tips, enabled, checkable,
// checked; ignore bits of ActionButtonIgnore), follows its changes and always
// triggers it when clicked.
class ActionPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ActionPushButton(QWidget* parent = nullptr);

    void setAction(QAction* action) { m_binding.setAction(action); }
    QAction* action() const { return m_binding.action(); }
    // Bits of ActionButtonIgnore; mirrors again when changed.
    void setIgnoreFlags(int bits) { m_binding.setIgnoreFlags(bits); }
    int ignoreFlags() const { return m_binding.ignoreFlags(); }
    void setKeepAmpersand(bool keep) { m_binding.setKeepAmpersand(keep); }
    bool keepAmpersand() const { return m_binding.keepAmpersand(); }

public slots:
    void updateButtonStatusFromAction();

private:
    ActionButtonBinding m_binding;
};

} // namespace VezEdaviv
