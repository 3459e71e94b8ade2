#include "shell/PendingShell.h"

#include "shell/Gui.h"

#include <QAction>
#include <QDebug>
#include <QToolButton>

void handSoundLibraryIcons(const QList<int>& ids, const QList<QIcon>& icons)
{
    // The sound output takes no icons yet.
    Q_UNUSED(ids)
    Q_UNUSED(icons)
}

void openHelpTarget(const QString& target)
{
    // The help manager is not built yet.
    qDebug() << "help target" << target;
    if (Gui* gui = Gui::instance())
        gui->showInfo(QObject::tr("Hilfe: %1").arg(target));
}

QWidget* createWizardButton(QAction* action, const QString& text, QWidget* parent)
{
    // The toolkit's action tool button is not built yet.
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("buWizard"));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (action) {
        button->setToolTip(action->toolTip());
        button->setStatusTip(action->statusTip());
        button->setEnabled(action->isEnabled());
        QObject::connect(button, &QToolButton::clicked, action, &QAction::trigger);
        QObject::connect(action, &QAction::changed, button, [button, action]() {
            button->setEnabled(action->isEnabled());
            button->setVisible(action->isVisible());
        });
    }
    return button;
}
