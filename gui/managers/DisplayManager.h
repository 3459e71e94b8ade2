#pragma once

#include "settings/DisplayManagConfig.h"

#include <QObject>
#include <QPointer>
#include <QVector>

class AbstractView;
class DisplayModeBar;
class ForschungMenu;
class IntensityMenu;
class QMenu;
class ZoomMenu;
class QAction;
class QWidget;

// Owns the actions that change what the main window and the current view
// show: assistant or main program, the docks and the voices dock's
// expansion, zoom, intensity and research. Keeps their enabling and check
// marks in line with the GUI flags and the current view.
class DisplayManager : public QObject
{
    Q_OBJECT
public:
    // Stores itself in owner (the GUI object's guarded pointer) first.
    explicit DisplayManager(QPointer<DisplayManager>* owner = nullptr);
    ~DisplayManager() override;

    enum ActionIndex {
        ActWizardMode = 0,
        ActDockVoicesVis = 1,
        ActDockEditVis = 2,
        ActDockVoicesExp = 3,
        ActZoomOut = 4,
        ActZoomIn = 5,
        ActZoomBox = 6,
        ActIntensity = 7,
        ActForschung = 8,
    };

    DisplayManagConfig config() const { return m_config; }
    void setConfig(const DisplayManagConfig& config);
    QAction* action(int index) const { return m_actions.value(index); }
    // The research popup's content (lives as long as the manager).
    ForschungMenu* forschungMenu() const;
    // The zoom and intensity popups' contents (live as long as the manager).
    ZoomMenu* zoomMenu() const;
    IntensityMenu* intensityMenu() const;
    // A display-mode bar kept up to date with the current view until its
    // owner deletes it.
    DisplayModeBar* createDisplayModeBar(bool centred, QWidget* parent);

signals:
    void si_configChanged(const DisplayManagConfig& config);

public slots:
    void on_wizardMode();
    void on_dockVoicesVis();
    void on_dockEditVis();
    void on_dockVoicesExp();
    void on_zoomOut();
    void on_zoomIn();
    void on_intensity();
    void on_forschung();

protected slots:
    void on_wizardModeChanged();
    void on_guiStateChanged();
    void on_viewCreated(AbstractView* pView);
    void on_currViewChanged();
    void on_displayModeChanged();
    void on_zoomChanged();
    void on_intensityChanged();
    void on_viewSettingsChanged();
    void on_forschSettingsChanged();
    void readSettings();
    void writeSettings();
    void createActions();
    void updateActions();
    void updateCurrViews();
    void updateWidgets();

private:
    QVector<QAction*> m_actions;
    DisplayManagConfig m_config;
    QPointer<QWidget> m_currView;
    bool m_transcriptionCurrent = false;
    QPointer<ForschungMenu> m_forschungMenu;
    QPointer<QMenu> m_forschungPopup;
    QPointer<ZoomMenu> m_zoomMenu;
    QPointer<QMenu> m_zoomPopup;
    QPointer<IntensityMenu> m_intensityMenu;
    QPointer<QMenu> m_intensityPopup;
    QVector<QPointer<DisplayModeBar>> m_modeBars;
};
