#pragma once

#include <QObject>
#include <QPointer>

class PluginManager;
class QAction;
class ondUpdaterInterface;

// The program-level actions of the help menu (program information, Qt
// information, online update) and the host side of the update plug-in.
class PrgManager : public QObject
{
    Q_OBJECT
public:
    enum { ActInfo = 1, ActInfoQt = 2, ActUpdate = 3 };

    // The product code handed to the update plug-in (its hint address).
    static const char* const productCode;

    // plugins: where the update plug-in is looked up (null: the kernel's).
    explicit PrgManager(QPointer<PrgManager>* owner, PluginManager* plugins = nullptr);
    ~PrgManager() override;

    // The action of that index (1 to 3), null for any other.
    QAction* action(int index) const;
    // The update plug-in's interface, or null when it is not available.
    ondUpdaterInterface* updater() const { return m_updater; }

    // Hands language, product, name and main window to the plug-in and
    // connects its signals; called once the main window is shown.
    void configureUpdater();
    // The plug-in's silent check, 100 ms from now.
    void startUpdateCheck();

    // The text of the program information box (title, version, score library).
    static QString infoText();

public slots:
    void on_info();
    void on_infoQt();
    void on_update();
    // The plug-in asks before it starts the setup: true only when the main
    // window really closed.
    void on_requestQuit(bool& bQuitOk);

private:
    QAction* m_actions[4] = {nullptr, nullptr, nullptr, nullptr};
    ondUpdaterInterface* m_updater = nullptr;
};
