/*
 * Shows the edit manager's voices panel in a dock of its own, made at the first request to show
 * it. Later calls find that dock by its object name among the main window's direct children, so no
 * pointer to it is kept here. The panel is only borrowed: the dock remembers its former parent and
 * returns it on destruction.
 */
#include "shell/PendingVoicesDock.h"

#include "managers/EditManager.h"
#include "panels/VoicesEditWidget.h"
#include "shell/Gui.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Holds the panel and gives it back to its host before it goes, so that
// the edit manager's panel outlives the dock.
class PendingVoicesDockWidget : public QDockWidget
{
public:
    // The panel must not be null. Its parent is read in the initialiser list because addWidget()
    // below moves the panel under the dock's content.
    PendingVoicesDockWidget(QMainWindow* mainWindow, VoicesEditWidget* panel)
        : QDockWidget(QCoreApplication::translate("MainWindow", "Stimmen einrichten"), mainWindow)
        , m_panel(panel)
        , m_host(panel->parentWidget())
    {
        setObjectName(QStringLiteral("voicesSetupWindow"));
        setFeatures(QDockWidget::NoDockWidgetFeatures);
        auto* content = new QWidget(this);
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(4, 4, 4, 4);
        // Reparenting can change the hidden flag, so the panel's own state is carried across the
        // move.
        const bool hidden = panel->isHidden();
        layout->addWidget(panel);
        panel->setHidden(hidden);
        layout->addStretch(1);
        setWidget(content);
    }
    ~PendingVoicesDockWidget() override
    {
        // Must happen in this destructor's body: the QWidget base destructor deletes all children,
        // the panel among them. Both pointers turn null by themselves if their widget goes first;
        // without a host the panel is deleted with the dock.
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
    QWidget* dock = pendingVoicesWindow(mainWindow);
    if (!dock) {
        auto* window = qobject_cast<QMainWindow*>(mainWindow);
        // A request to hide never makes the dock.
        if (!visible || !window)
            return;
        Gui* gui = Gui::instance();
        EditManager* edit = gui ? gui->editManager() : nullptr;
        VoicesEditWidget* panel = edit ? edit->voicesEditWidget() : nullptr;
        if (!panel)
            return;
        auto* made = new PendingVoicesDockWidget(window, panel);
        window->addDockWidget(Qt::LeftDockWidgetArea, made);
        dock = made;
    }
    dock->setVisible(visible);
}
