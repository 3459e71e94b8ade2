#pragma once

#include "buttons/ActionButtonSync.h"

#include <QToolButton>

class QAction;

namespace VezEdaviv {

// Tool button that mirrors a QAction like ActionPushButton (ignore bits of
// ActionButtonIgnore). Its click triggers the action unless bit 0x10 was set
// when the action was bound.
class ActionToolButton : public QToolButton
{
    Q_OBJECT
public:
    // A non-null action is bound at once: everything mirrored, click connected.
    explicit ActionToolButton(QWidget* parent = nullptr, QAction* action = nullptr);

    void setAction(QAction* action) { m_binding.setAction(action); }
    QAction* action() const { return m_binding.action(); }
    // Bits of ActionButtonIgnore; mirrors again when changed. Bit 0x10 takes
    // effect at the next setAction.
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
