/*
 * Gives the binding a callback that reads the action and flags back from it and passes them to
 * mirrorActionOnButton.
 */
#include "buttons/ActionPushButton.h"

namespace VezEdaviv {

ActionPushButton::ActionPushButton(QWidget* parent)
    : QPushButton(parent)
    , m_binding(this, [this] { updateButtonStatusFromAction(); })
{
}

void ActionPushButton::updateButtonStatusFromAction()
{
    mirrorActionOnButton(this, m_binding.action(), m_binding.ignoreFlags(), m_binding.keepAmpersand());
}

} // namespace VezEdaviv
