/*
 * Keeps the display actions, zoom and intensity popups and mode bars in step with the current view
 * and the GUI state. Signals from the GUI, the document manager and the views lead to three
 * refresh steps: updateCurrViews records the current view, updateActions sets checks and enabling,
 * and updateWidgets passes the view to the popups and bars. The first must run before the others
 * when the view changes, as both read what it stores. The slots of the actions work the other way
 * round, changing the GUI or the view, whose signals then bring the refresh. The display
 * configuration is loaded at construction and saved on the application's signal.
 */
#include "managers/DisplayManager.h"

#include "app/App.h"
#include "bars/DisplayModeBar.h"
#include "menus/IntensityMenu.h"
#include "bars/ZoomBox.h"
#include "menus/ZoomMenu.h"
#include "managers/GuiDocManager.h"
#include "managers/IconManager.h"
#include "shell/Gui.h"
#include "tools/GuiTools.h"
#include "views/AbstractView.h"
#include "views/ObjManagerInst.h"
#include "document/AbstractDoc.h"
#include "views/RecogView.h"

#include "popup/WidgetMenu.h"
#include "research/ForschungMenu.h"
#include "tools/SmallWidgets.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

DisplayManager::DisplayManager(QPointer<DisplayManager>* owner)
{
    if (owner)
        *owner = this;
    readSettings();
    // Saving hangs on the application's signal; the destructor writes nothing.
    if (App* app = App::instance())
        connect(app, &App::si_writeSettings, this, &DisplayManager::writeSettings);
    // The popups: each a menu whose single entry shows the popup's content.
    m_zoomMenu = new ZoomMenu;
    m_zoomPopup = qobject_cast<QMenu*>(VezEdaviv::createWidgetMenu(m_zoomMenu, hostedWidget(this)));
    m_intensityMenu = new IntensityMenu;
    m_intensityPopup = qobject_cast<QMenu*>(VezEdaviv::createWidgetMenu(m_intensityMenu, hostedWidget(this)));
    m_forschungMenu = new ForschungMenu;
    m_forschungPopup = qobject_cast<QMenu*>(VezEdaviv::createWidgetMenu(m_forschungMenu, hostedWidget(this)));
    // Has to follow the popups, since the zoom box action is built with m_zoomPopup, and precede
    // the setMenu calls below, which need the actions.
    createActions();
    if (m_intensityPopup)
        m_actions[ActIntensity]->setMenu(m_intensityPopup);
    if (m_forschungPopup)
        m_actions[ActForschung]->setMenu(m_forschungPopup);
    if (Gui* gui = Gui::instance()) {
        connect(gui, &Gui::si_wizardModeChanged, this, &DisplayManager::on_wizardModeChanged);
        connect(gui, &Gui::si_guiStateChanged, this, &DisplayManager::on_guiStateChanged);
        if (GuiDocManager* docs = gui->guiDocManager()) {
            connect(docs, &GuiDocManager::si_viewCreated, this, &DisplayManager::on_viewCreated);
            connect(docs, &GuiDocManager::si_currViewChanged, this, &DisplayManager::on_currViewChanged);
        }
    }
    // The signals connected above report just later changes, so the present state is fetched once
    // here, in the same order as in on_currViewChanged.
    updateCurrViews();
    updateActions();
    updateWidgets();
}

DisplayManager::~DisplayManager() = default;

ForschungMenu* DisplayManager::forschungMenu() const
{
    return m_forschungMenu;
}

ZoomMenu* DisplayManager::zoomMenu() const
{
    return m_zoomMenu;
}

IntensityMenu* DisplayManager::intensityMenu() const
{
    return m_intensityMenu;
}

void DisplayManager::updateWidgets()
{
    // Zoom and intensity show no view in the assistant.
    Gui* gui = Gui::instance();
    // In the assistant the zoom and intensity popups get null, while the research menu below keeps
    // the current view.
    QObject* shown = gui && gui->isWizardMode() ? nullptr : m_currView.data();
    if (m_zoomMenu)
        m_zoomMenu->setView(shown);
    if (m_intensityMenu)
        m_intensityMenu->setView(shown);
    if (m_forschungMenu)
        m_forschungMenu->setView(m_currView);
    // The bars may be deleted elsewhere, for example by their parent widget. The guarded pointers
    // then turn null and stay in the list, so each entry is tested.
    for (const QPointer<DisplayModeBar>& bar : qAsConst(m_modeBars))
        if (bar)
            bar->updateView();
}

DisplayModeBar* DisplayManager::createDisplayModeBar(bool centred, QWidget* parent)
{
    auto* bar = new DisplayModeBar(centred, parent);
    // Registered so that updateWidgets reaches the bar. The new bar is not refreshed here; it
    // waits for the next update.
    m_modeBars.append(bar);
    return bar;
}

void DisplayManager::setConfig(const DisplayManagConfig& config)
{
    m_config = config;
    // Sent without comparing old and new, so setting an equal configuration also notifies the
    // listeners. Nothing is written to the settings at this point.
    emit si_configChanged(m_config);
}

void DisplayManager::createActions()
{
    IconManager* icons = Gui::instance() ? Gui::instance()->iconManager() : nullptr;
    const auto icon = [icons](const char* name) { return icons ? icons->icon(QLatin1String(name)) : QIcon(); };
    // Builds an action owned by the manager and connected to a slot without arguments. An empty
    // shortcut text means no shortcut.
    const auto make = [this](const QString& text, bool checkable, const QIcon& ic, const QString& shortcut,
                             const QString& statusTip, void (DisplayManager::*slot)()) {
        auto* act = new QAction(ic, text, this);
        act->setCheckable(checkable);
        if (!shortcut.isEmpty())
            act->setShortcut(QKeySequence(shortcut, QKeySequence::PortableText));
        act->setStatusTip(statusTip);
        connect(act, &QAction::triggered, this, slot);
        return act;
    };
    // The entries are null until assigned below, and updateActions uses them without a test, so it
    // must not run before this method has finished.
    m_actions.resize(9);
    m_actions[ActWizardMode] = make(tr("&Assistent"), true, QIcon(), tr("F5"),
                                    tr("Wechsel zwischen Assistent und Hauptprogramm"), &DisplayManager::on_wizardMode);
    m_actions[ActWizardMode]->setToolTip(tr("Wechsel Assistent / Hauptprogramm"));
    m_actions[ActDockVoicesVis] = make(tr("&Stimmen einrichten"), true, icon("windowLeft"), tr("Ctrl+J"),
                                       tr("Fenster 'Stimmen einrichten' (an/aus)"), &DisplayManager::on_dockVoicesVis);
    m_actions[ActDockEditVis] = make(tr("&Bearbeiten"), true, icon("windowRight"), tr("Ctrl+U"),
                                     tr("Bearbeitenbereich (an/aus)"), &DisplayManager::on_dockEditVis);
    m_actions[ActDockVoicesExp] = make(tr("Stimmen &ein-/ausklappen"), true, QIcon(), tr("Ctrl+Shift+M"),
                                       tr("Bereich 'Stimmen einrichten' ein-/ausklappen"),
                                       &DisplayManager::on_dockVoicesExp);
    m_actions[ActZoomOut] = make(tr("&Verkleinern"), false, icon("zoomOut"), tr("Ctrl+-"),
                                 tr("Verkleinern (alle Achsen)"), &DisplayManager::on_zoomOut);
    m_actions[ActZoomIn] = make(tr("Verg&rößern"), false, icon("zoomIn"), tr("Ctrl++"),
                                tr("Vergrößern (alle Achsen)"), &DisplayManager::on_zoomIn);
    // Made without the helper because it is a class of its own that carries the popup; it
    // therefore has no slot here, and updateActions gives it its view.
    m_actions[ActZoomBox] = new ZoomBoxAction(m_zoomPopup, this);
    m_actions[ActIntensity] = make(tr("&Intensität"), false, icon("intensity"), QString(),
                                   tr("Intensität (Helligkeit) regeln"), &DisplayManager::on_intensity);
    m_actions[ActForschung] = make(tr("F"), false, QIcon(), QString(), tr("Forschungs-Einstellungen und -Aktionen"),
                                   &DisplayManager::on_forschung);
    m_actions[ActForschung]->setToolTip(tr("Forschung"));
    // Index 6 is the one left out of the nine.
    for (int i : {0, 1, 2, 3, 4, 5, 7, 8})
        addShortcutsToToolTip(m_actions[i]);
}

void DisplayManager::updateCurrViews()
{
    GuiDocManager* docs = Gui::instance() ? Gui::instance()->guiDocManager() : nullptr;
    m_currView = docs ? docs->currView() : nullptr;
    auto* view = qobject_cast<AbstractView*>(m_currView);
    auto* doc = view ? qobject_cast<AbstractDoc*>(view->doc()) : nullptr;
    // False without a view, for a view that is no AbstractView, and for documents whose kind is
    // not 0. The flag decides in updateActions which actions are enabled.
    m_transcriptionCurrent = doc && doc->docKind() == 0;
}

void DisplayManager::updateActions()
{
    Gui* gui = Gui::instance();
    if (!gui)
        return;
    const bool w = gui->isWizardMode();
    const GuiState s = gui->guiState();
    // The dock and zoom actions need a current transcription and are off in the assistant, even if
    // a transcription is open behind it.
    const bool e = !w && m_transcriptionCurrent;
    m_actions[ActWizardMode]->setChecked(w);
    // Outside the assistant the switch is available at any time. Inside it a current view is
    // required, so with no document open the user cannot leave the assistant by this action.
    m_actions[ActWizardMode]->setEnabled(!w || m_currView);
    m_actions[ActDockVoicesVis]->setChecked(s.dockVoicesVis);
    m_actions[ActDockEditVis]->setChecked(s.dockEditVis);
    m_actions[ActDockVoicesExp]->setChecked(s.dockVoicesExp);
    // These numbers must match the enum: a reordered enum would enable the wrong actions without
    // an error from the compiler.
    for (int i : {1, 2, 3, 4, 5, 7})
        m_actions[i]->setEnabled(e);
    if (auto* zoomBox = qobject_cast<ZoomBoxAction*>(m_actions[ActZoomBox]))
        zoomBox->setView(w ? nullptr : m_currView.data());
    const App* app = App::instance();
    m_actions[ActForschung]->setVisible(app && app->isForschung());
    // Depends on the transcription alone and not on the assistant mode, unlike the actions that
    // follow the flag above.
    m_actions[ActForschung]->setEnabled(m_transcriptionCurrent);
}

void DisplayManager::on_wizardMode()
{
    Gui* gui = Gui::instance();
    if (ObjManagerInst::isTracking() || !gui) {
        // A checkable action has already flipped its mark when triggered arrives. Refusing the
        // change therefore means setting the mark back from the real state; the dock slots below
        // do the same.
        updateActions();
        return;
    }
    gui->setWizardMode(!gui->isWizardMode());
    // Sets the mark from the mode now in force, so it is also right if the switch did not take
    // place.
    updateActions();
}

void DisplayManager::on_dockVoicesVis()
{
    Gui* gui = Gui::instance();
    if (ObjManagerInst::isTracking() || !gui) {
        updateActions();
        return;
    }
    // Works on a copy of the whole state and hands it back, so the other fields keep their values.
    // The check marks follow through si_guiStateChanged.
    GuiState s = gui->guiState();
    s.dockVoicesVis = !s.dockVoicesVis;
    gui->setGuiState(s);
}

void DisplayManager::on_dockEditVis()
{
    Gui* gui = Gui::instance();
    if (ObjManagerInst::isTracking() || !gui) {
        updateActions();
        return;
    }
    GuiState s = gui->guiState();
    s.dockEditVis = !s.dockEditVis;
    gui->setGuiState(s);
}

void DisplayManager::on_dockVoicesExp()
{
    Gui* gui = Gui::instance();
    if (ObjManagerInst::isTracking() || !gui) {
        updateActions();
        return;
    }
    GuiState s = gui->guiState();
    // With the voices window hidden, the first trigger just shows it and leaves the expanded state
    // as it was. With the window visible, a trigger flips the state, so starting hidden and
    // collapsed it takes two triggers to see it expanded.
    if (s.dockVoicesVis)
        s.dockVoicesExp = !s.dockVoicesExp;
    else
        s.dockVoicesVis = true;
    gui->setGuiState(s);
}

// Zoom acts on the current transcription view (all axes by 1.05).
void DisplayManager::on_zoomOut()
{
    auto* view = qobject_cast<RecogView*>(m_currView);
    if (ObjManagerInst::isTracking() || !view)
        return;
    // The factor is about 0.952, the reciprocal of the one in on_zoomIn. Both must be changed
    // together, or a step out would no longer undo a step in.
    view->setTimeZoom(1.0 / 1.05);
}

void DisplayManager::on_zoomIn()
{
    auto* view = qobject_cast<RecogView*>(m_currView);
    if (ObjManagerInst::isTracking() || !view)
        return;
    view->setTimeZoom(1.05);
}

void DisplayManager::on_intensity()
{
    if (ObjManagerInst::isTracking())
        return;
    // Opens the popup that the constructor attached to the action, so triggering by menu entry or
    // button has the same result.
    VezEdaviv::showActionMenu(m_actions[ActIntensity]);
}

void DisplayManager::on_forschung()
{
    if (ObjManagerInst::isTracking())
        return;
    VezEdaviv::showActionMenu(m_actions[ActForschung]);
}

void DisplayManager::on_wizardModeChanged()
{
    updateActions();
    updateWidgets();
}

void DisplayManager::on_guiStateChanged()
{
    // The widgets are left alone because updateWidgets reads nothing from the GUI state, just the
    // assistant mode and the current view.
    updateActions();
}

void DisplayManager::on_viewCreated(AbstractView* pView)
{
    // Changes of any transcription view reach the controls; they show the
    // current one.
    auto* view = qobject_cast<RecogView*>(pView);
    // Views of other kinds lack these signals and are skipped. The handlers take no sender and
    // refresh from m_currView, so a change in a background view merely repeats the present
    // display.
    if (!view)
        return;
    connect(view, &RecogView::si_displayModeChanged, this, &DisplayManager::on_displayModeChanged);
    connect(view, &RecogView::si_zoomChanged, this, &DisplayManager::on_zoomChanged);
    connect(view, &RecogView::si_intensityChanged, this, &DisplayManager::on_intensityChanged);
    connect(view, &RecogView::si_viewSettingsChanged, this, &DisplayManager::on_viewSettingsChanged);
    connect(view, &RecogView::si_forschSettingsChanged, this, &DisplayManager::on_forschSettingsChanged);
}

void DisplayManager::on_displayModeChanged()
{
    updateActions();
    updateWidgets();
}

void DisplayManager::on_zoomChanged()
{
    updateActions();
    updateWidgets();
}

void DisplayManager::on_intensityChanged()
{
    // No action's check or enabling depends on the intensity, so refreshing the widgets is enough;
    // the same holds for the two handlers below.
    updateWidgets();
}

void DisplayManager::on_viewSettingsChanged()
{
    updateWidgets();
}

void DisplayManager::on_forschSettingsChanged()
{
    updateWidgets();
}

void DisplayManager::on_currViewChanged()
{
    // Must come first: updateActions reads the transcription flag set here, and both later steps
    // read the view.
    updateCurrViews();
    updateActions();
    updateWidgets();
}

void DisplayManager::readSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("gui/displayManager"));
    // The group is closed when the local settings object is destroyed. Group and key must match
    // those in writeSettings, or saved values would not be found at the next start.
    m_config.serialize(settings, QStringLiteral("config"), false);
}

void DisplayManager::writeSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("gui/displayManager"));
    m_config.serialize(settings, QStringLiteral("config"), true);
}
