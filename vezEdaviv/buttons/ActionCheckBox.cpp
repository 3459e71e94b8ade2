/*
 * A check box whose binding calls back into updateBoxStatusFromAction, which reads the action and
 * ignore bits from that same binding.
 */
#include "buttons/ActionCheckBox.h"

#include <QAction>

namespace VezEdaviv {

ActionCheckBox::ActionCheckBox(QWidget* parent, QAction* action)
    : QCheckBox(parent)
    , m_binding(this, [this] { updateBoxStatusFromAction(); })
{
    if (action)
        m_binding.setAction(action);
}

void ActionCheckBox::updateBoxStatusFromAction()
{
    const QAction* action = m_binding.action();
    // The binding returns null before an action is set and after the action is destroyed; the box
    // then keeps its last look.
    if (!action)
        return;
    const int bits = m_binding.ignoreFlags();
    if (!(bits & ActionBoxIgnoreText))
        setText(mirroredActionText(action->text(), m_binding.keepAmpersand()));
    if (!(bits & ActionBoxIgnoreStatusTip))
        setStatusTip(action->statusTip());
    if (!(bits & ActionBoxIgnoreToolTip))
        setToolTip(action->toolTip());
    setIcon(action->icon());
    setEnabled(action->isEnabled());
    setChecked(action->isChecked());
}

} // namespace VezEdaviv
