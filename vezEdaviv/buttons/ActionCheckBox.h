#pragma once

#include "buttons/ActionButtonSync.h"

#include <QCheckBox>

class QAction;

namespace VezEdaviv {

// Check box that mirrors a QAction: text, status tip and tool tip (ignore
// bits of ActionBoxIgnore), always the icon, the enabled and the check state.
// Its click triggers the action.
class ActionCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit ActionCheckBox(QWidget* parent = nullptr, QAction* action = nullptr);

    void setAction(QAction* action) { m_binding.setAction(action); }
    QAction* action() const { return m_binding.action(); }
    void setIgnoreFlags(int bits) { m_binding.setIgnoreFlags(bits); }
    int ignoreFlags() const { return m_binding.ignoreFlags(); }
    void setKeepAmpersand(bool keep) { m_binding.setKeepAmpersand(keep); }
    bool keepAmpersand() const { return m_binding.keepAmpersand(); }

public slots:
    void updateBoxStatusFromAction();

private:
    ActionButtonBinding m_binding;
};

} // namespace VezEdaviv
