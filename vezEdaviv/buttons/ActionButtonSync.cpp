#include "buttons/ActionButtonSync.h"

#include <QAbstractButton>
#include <QAction>

namespace VezEdaviv {

void mirrorActionOnButton(QAbstractButton* button, const QAction* action, int ignoreFlags, bool keepAmpersand)
{
    if (!action)
        return;
    if (!(ignoreFlags & ActionIgnoreText)) {
        QString text = action->text();
        if (!keepAmpersand)
            text.replace(QLatin1Char('&'), QString(), Qt::CaseSensitive);
        button->setText(text);
    }
    if (!(ignoreFlags & ActionIgnoreIcon))
        button->setIcon(action->icon());
    if (!(ignoreFlags & ActionIgnoreStatusTip))
        button->setStatusTip(action->statusTip());
    if (!(ignoreFlags & ActionIgnoreToolTip))
        button->setToolTip(action->toolTip());
    button->setEnabled(action->isEnabled());
    button->setCheckable(action->isCheckable());
    button->setChecked(action->isChecked());
}

} // namespace VezEdaviv
