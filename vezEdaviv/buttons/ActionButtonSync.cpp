/*
 * Keeps a button's look and state in step with a QAction. setAction stores the action, runs the
 * owner's mirror callback and then connects: a change of the action runs the callback again, a
 * click triggers the action. The callback reads the action and flags back from the binding, so a
 * field has to be stored before it runs.
 */
#include "buttons/ActionButtonSync.h"

#include <QAbstractButton>
#include <QAction>

namespace VezEdaviv {

QString mirroredActionText(const QString& text, bool keepAmpersand)
{
    if (keepAmpersand)
        return text;
    QString shown = text;
    shown.replace(QLatin1Char('&'), QString(), Qt::CaseSensitive);
    return shown;
}

void mirrorActionOnButton(QAbstractButton* button, const QAction* action, int ignoreFlags, bool keepAmpersand)
{
    if (!action)
        return;
    if (!(ignoreFlags & ActionIgnoreText))
        button->setText(mirroredActionText(action->text(), keepAmpersand));
    if (!(ignoreFlags & ActionIgnoreIcon))
        button->setIcon(action->icon());
    if (!(ignoreFlags & ActionIgnoreStatusTip))
        button->setStatusTip(action->statusTip());
    if (!(ignoreFlags & ActionIgnoreToolTip))
        button->setToolTip(action->toolTip());
    button->setEnabled(action->isEnabled());
    button->setCheckable(action->isCheckable());
    // setChecked has no effect on a button that is not checkable, so setCheckable must come first.
    // It emits toggled but not clicked, so mirroring does not trigger the action.
    button->setChecked(action->isChecked());
}

ActionButtonBinding::ActionButtonBinding(QAbstractButton* button, std::function<void()> mirror, int triggerBit)
    : m_pButton(button)
    , m_mirror(std::move(mirror))
    , m_triggerBit(triggerBit)
{
}

ActionButtonBinding::~ActionButtonBinding()
{
    // The lambda on changed() captures this binding, so the connection must end with it, even
    // while the button still exists.
    disconnectAll();
}

void ActionButtonBinding::disconnectAll()
{
    QObject::disconnect(m_changedConnection);
    QObject::disconnect(m_clickConnection);
    m_changedConnection = {};
    m_clickConnection = {};
}

void ActionButtonBinding::setAction(QAction* action)
{
    // The connections are held by handle, so binding the same action again
    // replaces them instead of doubling them.
    disconnectAll();
    m_pAction = action;
    m_mirror();
    if (!action)
        return;
    m_changedConnection = QObject::connect(action, &QAction::changed, m_pButton, [this] { m_mirror(); });
    if (!(m_ignoreFlags & m_triggerBit))
        m_clickConnection = QObject::connect(m_pButton, &QAbstractButton::clicked, action, &QAction::trigger);
}

void ActionButtonBinding::setIgnoreFlags(int bits)
{
    if (bits == m_ignoreFlags)
        return;
    // A newly set property bit leaves the last mirrored value on the button; clearing it copies
    // the action's current value again.
    m_ignoreFlags = bits;
    m_mirror();
}

void ActionButtonBinding::setKeepAmpersand(bool keep)
{
    if (keep == m_bKeepAmpersand)
        return;
    m_bKeepAmpersand = keep;
    m_mirror();
}

} // namespace VezEdaviv
