#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QSize>

class AbstractDoc;
class BannerWidget;
class DisplayModeBar;
class DockWidgetEdit;
class DockWidgetVoices;
class MainWidgetLight;
class QAction;
class QToolBar;
class SoundBar;
class StartSideBar;

namespace VezEdaviv {
class QStackedWidgetX;
}

// The program's only top-level window: menu bar, main tool bar, status bar
// and a central stack with the document area (page 0) and the assistant
// page (page 1). Follows the GUI flags and the current document.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Brings the window to the front: not minimised, active and raised.
    void bringToFront();

    QString configMenuPath() const;
    void updateLayout();
    void updateWindowTitle();
    QSize sizeHint() const override;

    VezEdaviv::QStackedWidgetX* centralStack() const { return m_stack; }
    QToolBar* mainToolBar() const { return m_toolBar; }
    BannerWidget* banner() const { return m_banner; }
    StartSideBar* startSideBar() const { return m_startSideBar; }
    // The assistant view on the assistant page.
    MainWidgetLight* mainWidgetLight() const { return m_assistant; }
    QAction* quitAction() const { return m_quitAction; }
    // The playback tool bar below the central area.
    SoundBar* soundBar() const { return m_soundBar; }
    // The tool bar's display-mode bar (always hidden; its first four actions
    // belong to the window).
    DisplayModeBar* displayModeBar() const { return m_modeBar; }
    // The edit dock at the right.
    DockWidgetEdit* dockWidgetEdit() const { return m_dockEdit; }
    // The voices dock at the left.
    DockWidgetVoices* dockWidgetVoices() const { return m_dockVoices; }
    // True until the first layout with both docks beside a view was fitted
    // (a start without saved window settings; see fitFirstLayout).
    bool isFirstLayoutPending() const { return m_firstLayoutPending; }
    // Whether windows made from now on fit their first layout to the screen
    // (the program's start switches it on; off, a window without saved
    // settings only asks to be maximised and keeps both docks).
    static void setFirstLayoutFitting(bool on);
    static bool isFirstLayoutFitting();

public slots:
    void handleEscape();
    void on_windMinimize();
    void on_windMaximize();
    void on_windFullScreen();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

protected slots:
    void on_docCreated(AbstractDoc* pDoc);
    void on_currDocChanged(AbstractDoc* pDoc);
    void on_docNameChanged();
    void on_docModifiedChanged(bool bModified);
    void on_wizardModeChanged(bool bWizMode);
    void on_startVisibleChanged(bool bVis);
    void on_guiStateChanged();
    void readSettings();
    void writeSettings();

private:
    void createMenus();
    void createExtrasAndHelpMenus();
    void createToolBar();
    void createSoundBar();
    // The first layout of a start without saved window settings: when both
    // docks beside the view leave it less than half the window's width (a
    // narrow screen), the voices dock starts switched off (the tool bar and
    // the menu "Ansicht" switch it on); on a wide screen both stay.
    void fitFirstLayout();

    VezEdaviv::QStackedWidgetX* m_stack = nullptr;
    BannerWidget* m_banner = nullptr;
    MainWidgetLight* m_assistant = nullptr;
    StartSideBar* m_startSideBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    DisplayModeBar* m_modeBar = nullptr;
    SoundBar* m_soundBar = nullptr;
    DockWidgetEdit* m_dockEdit = nullptr;
    DockWidgetVoices* m_dockVoices = nullptr;
    QAction* m_modeBarAction = nullptr;
    QAction* m_widthTwinAction = nullptr;
    QAction* m_quitAction = nullptr;
    QSize m_sizeHint;
    bool m_firstLayoutPending = false;
};
