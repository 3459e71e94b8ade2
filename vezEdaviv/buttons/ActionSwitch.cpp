/*
 * Keeps a switch in step with a QAction: the binding receives updateSwitchStatusFromAction as its
 * callback, and that method copies the properties not masked out by the ignore bits.
 */
#include "buttons/ActionSwitch.h"

#include <QAction>

namespace VezEdaviv {

ActionSwitch::ActionSwitch(QWidget* parent, QAction* action)
    : Switch(parent)
    , m_binding(this, [this] { updateSwitchStatusFromAction(); })
{
    if (action)
        m_binding.setAction(action);
}

void ActionSwitch::updateSwitchStatusFromAction()
{
    // Null while no action is bound; the switch then keeps what it last showed.
    const QAction* action = m_binding.action();
    if (!action)
        return;
    const int bits = m_binding.ignoreFlags();
    if (!(bits & ActionSwitchIgnoreText))
        setText(mirroredActionText(action->text(), m_binding.keepAmpersand()));
    if (!(bits & ActionSwitchIgnoreStatusTip))
        setStatusTip(action->statusTip());
    if (!(bits & ActionSwitchIgnoreToolTip))
        setToolTip(action->toolTip());
    if (!(bits & ActionSwitchIgnoreIcon))
        setIcon(action->icon());
    setEnabled(action->isEnabled());
    setChecked(action->isChecked());
}

} // namespace VezEdaviv
