#pragma once

#include "settings/GuiState.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class CBackgrWorkGroup;
class CBackgrWorkProt;
class ConfigManager;
class DisplayManager;
class EditManager;
class GuiDocManager;
class HelpManager;
class IconManager;
class MainWindow;
class PrgManager;
class RemoteManager;
class ScrollZoomWidget;
class StyleManager;
class QTimer;
class QWidget;

// The single object of the graphical side: built after the kernel, owns the
// GUI managers and the main window, holds the flags that decide what the main
// window shows, gives every GUI component a 50 ms heartbeat and runs the
// stages after start-up.
class Gui : public QObject
{
    Q_OBJECT
public:
    Gui();
    ~Gui() override;

    static Gui* instance() { return s_instance; }

    IconManager* iconManager() const;
    StyleManager* styleManager() const;
    GuiDocManager* guiDocManager() const;
    DisplayManager* displayManager() const;
    EditManager* editManager() const;
    MainWindow* mainWindow() const;
    ConfigManager* configManager() const;
    PrgManager* prgManager() const;
    HelpManager* helpManager() const;
    // Null before the first after-start stage.
    RemoteManager* remoteManager() const;

    bool isWizardMode() const { return m_wizardMode; }
    void setWizardMode(bool b);
    bool isStartVisible() const { return m_startVisible; }
    void setStartVisible(bool b);
    GuiState guiState() const { return m_guiState; }
    void setGuiState(const GuiState& state);

    // Marks an input field as faulty (light red background, the text as tool
    // tip); an empty text removes the mark.
    static void setErrorHint(QWidget* w, const QString& text);
    // The standard settings of a view's scroll-and-zoom bar.
    static void initScrollZoomWidget(ScrollZoomWidget* w);

public slots:
    bool isSilent() const { return m_silent; }
    void setSilent(bool bSilent) { m_silent = bSilent; }
    // Shows the text in the main window's status bar; empty clears it.
    void showInfo(const QString& s);

signals:
    void si_wizardModeChanging(bool bWizMode);
    void si_wizardModeChanged(bool bWizMode);
    void si_startVisibleChanged(bool bVis);
    void si_guiStateChanged(const GuiState& state);
    void si_timer();

public slots:
    // Public so that tests can drive the start-up stages.
    void on_afterInit1();
    void on_afterInit2();
    void on_afterInit3();
    // A file was named (a later start's message or the system's file-open
    // event): brings the main window to the front and opens the waiting
    // files when it can.
    void on_fileOpen(const QString& sFileName);
    void on_createBackgrWorkProt(const QString& sText, CBackgrWorkProt*& pWorkProt);
    void on_createBackgrWorkGroup(const QString& sText, CBackgrWorkGroup*& pWorkGroup);
    void readSettings();
    void writeSettings();

private:
    void initSoundIcons();
    void raiseWindow();
    void openFile(const QString& path);
    // Opens the files waiting in App's queue one after the other while no
    // modal dialog is up; a file that meets a dialog waits for the next call
    // (the heartbeat after the dialog has closed).
    void openWaitingFiles();
    QString takeWaitingFile();

    static Gui* s_instance;

    QPointer<IconManager> m_iconManager;
    QPointer<StyleManager> m_styleManager;
    QPointer<GuiDocManager> m_guiDocManager;
    QPointer<DisplayManager> m_displayManager;
    QPointer<EditManager> m_editManager;
    QPointer<MainWindow> m_mainWindow;
    QPointer<ConfigManager> m_configManager;
    QPointer<PrgManager> m_prgManager;
    QPointer<HelpManager> m_helpManager;
    QPointer<RemoteManager> m_remoteManager;
    bool m_wizardMode = true;
    bool m_startVisible = true;
    GuiState m_guiState;
    bool m_silent = false;
    QTimer* m_timer = nullptr;
    // Files are taken from the queue from the second after-start stage on.
    bool m_opensFiles = false;
    bool m_openingFiles = false;
    // The named files when no application object of the program runs (a
    // GUI built on its own, as in tests); otherwise App keeps the queue.
    QStringList m_filesWithoutApp;
};
