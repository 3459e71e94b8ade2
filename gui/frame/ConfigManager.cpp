/*
 * Creates three settings actions and edits the program's preferences on copies of five
 * configuration records. The constructor wires the actions to the slots, which do nothing while
 * ObjManagerInst reports tracking. Two of the slots end in execConfigDlg, which gathers the
 * records from their managers, lets the dialog change the copies and hands them back after
 * acceptance. The third slot goes straight to the sound manager and touches no record. A missing
 * app, kernel or GUI is tolerated throughout, with defaults or by leaving out the step.
 */
#include "frame/ConfigManager.h"

#include "app/App.h"
#include "app/AppConfig.h"
#include "app/Kernel.h"
#include "document/DocManager.h"
#include "dialogs/ConfigDlg.h"
#include "managers/EditManager.h"
#include "managers/DisplayManager.h"
#include "managers/IconManager.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "sound/SoundManager.h"
#include "tools/GuiTools.h"
#include "views/ObjManagerInst.h"

#include <QAction>

ConfigManager::ConfigManager(QPointer<ConfigManager>* owner)
{
    // Set first, so that code called further down in this constructor already finds the manager
    // through the owner's pointer.
    if (owner)
        *owner = this;
    Gui* gui = Gui::instance();
    const QIcon icon = gui && gui->iconManager() ? gui->iconManager()->icon(QStringLiteral("config")) : QIcon();

    auto* config = new QAction(icon, tr("&Einstellungen..."), this);
    config->setShortcuts({QKeySequence(tr("Alt+Return")), QKeySequence(tr("Alt+Enter")),
                          QKeySequence(tr("Ctrl+Alt+Return")), QKeySequence(tr("Ctrl+Alt+Enter"))});
    config->setStatusTip(tr("Globale Vorgaben ändern"));
    config->setMenuRole(QAction::PreferencesRole);
    connect(config, &QAction::triggered, this, &ConfigManager::on_config);

    auto* sound = new QAction(tr("&Sound-Einrichtung..."), this);
    sound->setShortcut(QKeySequence(tr("Ctrl+Shift+J")));
    sound->setStatusTip(tr("Sound einrichten"));
    connect(sound, &QAction::triggered, this, &ConfigManager::on_configSound);

    auto* soundfont = new QAction(tr("Soundfont &herunterladen..."), this);
    soundfont->setStatusTip(tr("Soundfont herunterladen für bessere Vorspielqualität"));
    connect(soundfont, &QAction::triggered, this, &ConfigManager::on_configSoundfont);

    m_actions[ActConfig] = config;
    m_actions[ActSound] = sound;
    m_actions[ActSoundfont] = soundfont;
    // The enum values double as array indices and must stay contiguous from 0. The resulting
    // object names are configAction0 to configAction2.
    for (int i = ActConfig; i <= ActSoundfont; ++i) {
        m_actions[i]->setObjectName(QStringLiteral("configAction%1").arg(i));
        addShortcutsToToolTip(m_actions[i]);
    }
}

ConfigManager::~ConfigManager() = default;

QAction* ConfigManager::action(int index) const
{
    return index >= ActConfig && index <= ActSoundfont ? m_actions[index] : nullptr;
}

void ConfigManager::execConfigDlg(const QString& pageName)
{
    App* app = App::instance();
    Kernel* kernel = Kernel::instance();
    Gui* gui = Gui::instance();
    DocManager* docs = kernel ? kernel->docManager() : nullptr;
    SoundManager* sound = kernel ? kernel->soundManager() : nullptr;
    DisplayManager* display = gui ? gui->displayManager() : nullptr;

    // These are local copies, so edits in the dialog stay without effect until setConfig. Where an
    // owner is missing, a default record stands in and the dialog still gets five valid pointers.
    AppConfig appConfig = app ? app->config() : AppConfig();
    DocManagConfig docConfig = docs ? docs->config() : DocManagConfig();
    SoundManagConfig soundConfig = sound ? sound->config() : SoundManagConfig();
    DisplayManagConfig displayConfig = display ? display->config() : DisplayManagConfig();
    EditManager* edit = gui ? gui->editManager() : nullptr;
    EditManagConfig editConfig = edit ? edit->config() : EditManagConfig();

    bool accepted = false;
    {
        // The dialog holds pointers to the records, which therefore live outside this block. The
        // block ends the dialog's life before the owners take over the new values.
        ConfigDlg dialog(&appConfig, &docConfig, &soundConfig, &displayConfig, &editConfig,
                         gui ? gui->mainWindow() : nullptr);
        dialog.activatePage(pageName);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return;
    if (app)
        app->setConfig(appConfig);
    if (docs)
        docs->setConfig(docConfig);
    if (sound)
        sound->setConfig(soundConfig);
    if (display)
        display->setConfig(displayConfig);
    if (edit)
        edit->setConfig(editConfig);
}

void ConfigManager::on_config()
{
    // The check belongs to the slots; execConfigDlg itself does not make it, so direct callers
    // open the dialog even during tracking.
    if (ObjManagerInst::isTracking())
        return;
    execConfigDlg(QString());
}

void ConfigManager::on_configSound()
{
    if (ObjManagerInst::isTracking())
        return;
    execConfigDlg(pagePlayback);
}

void ConfigManager::on_configSoundfont()
{
    if (ObjManagerInst::isTracking())
        return;
    Kernel* kernel = Kernel::instance();
    Gui* gui = Gui::instance();
    // Without a kernel or a sound manager the action has no effect and shows no message.
    if (SoundManager* sound = kernel ? kernel->soundManager() : nullptr)
        sound->configureSoundfont(gui ? gui->mainWindow() : nullptr);
}
