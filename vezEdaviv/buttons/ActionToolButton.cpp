/*
 * Keeps a tool button in step with a QAction: the binding's callback hands action, ignore bits and
 * ampersand setting on to mirrorActionOnButton.
 */
#include "buttons/ActionToolButton.h"

namespace VezEdaviv {

ActionToolButton::ActionToolButton(QWidget* parent, QAction* action)
    : QToolButton(parent)
    , m_binding(this, [this] { updateButtonStatusFromAction(); }, ActionIgnoreTrigger)
{
    if (action)
        m_binding.setAction(action);
}

void ActionToolButton::updateButtonStatusFromAction()
{
    mirrorActionOnButton(this, m_binding.action(), m_binding.ignoreFlags(), m_binding.keepAmpersand());
}

} // namespace VezEdaviv
