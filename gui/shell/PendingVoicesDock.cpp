#include "shell/PendingVoicesDock.h"

#include "managers/EditManager.h"
#include "panels/VoicesEditWidget.h"
#include "shell/Gui.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Holds the panel and gives it back to its host before it goes, so that
// the edit manager's panel outlives the window.
class VoicesSetupWindow : public QWidget
{
public:
    VoicesSetupWindow(QWidget* mainWindow, VoicesEditWidget* panel)
        : QWidget(mainWindow, Qt::Tool), m_panel(panel), m_host(panel->parentWidget())
    {
        setObjectName(QStringLiteral("voicesSetupWindow"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowTitle(QCoreApplication::translate("MainWindow", "Stimmen einrichten"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
        const bool hidden = panel->isHidden();
        layout->addWidget(panel);
        panel->setHidden(hidden);
        layout->addStretch(1);
        resize(qMax(480, panel->sizeHint().width()), 320);
    }
    ~VoicesSetupWindow() override
    {
        if (m_panel && m_host)
            m_panel->setParent(m_host);
    }

private:
    QPointer<VoicesEditWidget> m_panel;
    QPointer<QWidget> m_host;
};

} // namespace

QWidget* pendingVoicesWindow(QWidget* mainWindow)
{
    return mainWindow ? mainWindow->findChild<QWidget*>(QStringLiteral("voicesSetupWindow"),
                                                        Qt::FindDirectChildrenOnly)
                      : nullptr;
}

void showPendingVoicesPanel(QWidget* mainWindow, bool visible)
{
    QWidget* window = pendingVoicesWindow(mainWindow);
    if (!window) {
        if (!visible)
            return;
        Gui* gui = Gui::instance();
        EditManager* edit = gui ? gui->editManager() : nullptr;
        VoicesEditWidget* panel = edit ? edit->voicesEditWidget() : nullptr;
        if (!panel)
            return;
        window = new VoicesSetupWindow(mainWindow, panel);
    }
    window->setVisible(visible);
}
