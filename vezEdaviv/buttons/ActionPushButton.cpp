#include "buttons/ActionPushButton.h"

#include "buttons/ActionButtonSync.h"

#include <QAction>

namespace VezEdaviv {

ActionPushButton::ActionPushButton(QWidget* parent)
    : QPushButton(parent)
{
}

void ActionPushButton::setAction(QAction* action)
{
    if (m_pAction && m_pAction != action) {
        disconnect(m_pAction, &QAction::changed, this, &ActionPushButton::updateButtonStatusFromAction);
        disconnect(this, &QAbstractButton::clicked, m_pAction, &QAction::trigger);
    }
    const bool same = m_pAction == action;
    m_pAction = action;
    updateButtonStatusFromAction();
    if (action && !same) {
        connect(action, &QAction::changed, this, &ActionPushButton::updateButtonStatusFromAction);
        connect(this, &QAbstractButton::clicked, action, &QAction::trigger);
    }
}

void ActionPushButton::setIgnoreFlags(int bits)
{
    if (bits == m_ignoreFlags)
        return;
    m_ignoreFlags = bits;
    updateButtonStatusFromAction();
}

void ActionPushButton::setKeepAmpersand(bool keep)
{
    if (keep == m_bKeepAmpersand)
        return;
    m_bKeepAmpersand = keep;
    updateButtonStatusFromAction();
}

void ActionPushButton::updateButtonStatusFromAction()
{
    mirrorActionOnButton(this, m_pAction, m_ignoreFlags, m_bKeepAmpersand);
}

} // namespace VezEdaviv
