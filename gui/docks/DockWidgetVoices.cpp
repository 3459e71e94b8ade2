/*
 * Builds a dock from borrowed voice panels and an expand bar, and controls its visibility and
 * column width. GUI and view changes lead to adapt(), which applies the GUI state to the dock, the
 * setup editor and the bar; a click on the bar only changes that state. The width follows a second
 * path: the start of tracking pins it, the end merely clears m_tracking, and the next on_timer()
 * call glides to the new width and restores the saved limits. As in the constructor, a panel must
 * pass through place() before it is reparented, so that the destructor can return it.
 */
#include "docks/DockWidgetVoices.h"

#include "app/App.h"
#include "docks/ExpandBar.h"
#include "managers/DisplayManager.h"
#include "managers/EditManager.h"
#include "managers/GuiDocManager.h"
#include "panels/VoicesEditWidget.h"
#include "panels/VoicesManualWidget.h"
#include "panels/VoicesTemplateWidget.h"
#include "panels/VoicesTitleWidget.h"
#include "rubric/RubricWidget.h"
#include "shell/Gui.h"
#include "tools/Tools.h"
#include "views/ObjManagerInst.h"
#include "views/RecogView.h"

#include <QAction>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kSettingsGroup = QStringLiteral("gui/dockWidgetVoices");
const QString kExpStateKey = QStringLiteral("expState");

// Whether the dock belongs on screen now: the main program, a transcription
// view current and the voices dock switched on.
bool dockWanted()
{
    Gui* gui = Gui::instance();
    if (!gui || gui->isWizardMode() || !gui->guiState().dockVoicesVis)
        return false;
    GuiDocManager* docs = gui->guiDocManager();
    // qobject_cast gives null for a view of another kind as well as for no view at all, so both
    // count as not wanted.
    return docs && qobject_cast<RecogView*>(docs->currView());
}

} // namespace

DockWidgetVoices::DockWidgetVoices(QWidget* parent)
    : VezEdaviv::QDockWidgetX(parent, Qt::WindowFlags())
{
    setObjectName(QStringLiteral("dockWidgeVoices"));
    setTitleBarWidget(new QWidget(this));

    Gui* gui = Gui::instance();
    GuiDocManager* docs = gui ? gui->guiDocManager() : nullptr;
    if (gui) {
        connect(gui, &Gui::si_wizardModeChanged, this, &DockWidgetVoices::on_wizardModeChanged);
        connect(gui, &Gui::si_guiStateChanged, this, &DockWidgetVoices::on_guiStateChanged);
    }
    if (docs)
        connect(docs, &GuiDocManager::si_currViewChanged, this, &DockWidgetVoices::on_currViewChanged);
    connect(ObjManagerInst::instance(), &ObjManagerInst::si_mouseOrKeyTrackingChanged, this,
            &DockWidgetVoices::on_mouseOrKeyTrackingChanged);

    EditManager* edit = gui ? gui->editManager() : nullptr;
    m_rubrics = new VezEdaviv::RubricWidget;
    m_rubrics->setObjectName(QStringLiteral("rubrics"));
    m_rubrics->setFrameStyle(QFrame::NoFrame);
    m_rubrics->setFocusPolicy(Qt::NoFocus);
    if (edit) {
        const QPair<QWidget*, QString> panels[] = {
            { edit->voicesTemplateWidget(), QStringLiteral("VOICES_TEMPLATE_WIDGET") },
            { edit->voicesEditWidget(), QStringLiteral("VOICES_EDIT_WIDGET") },
            { edit->voicesManualWidget(), QStringLiteral("VOICES_MANUAL_WIDGET") },
        };
        // Panels the edit manager does not supply are left out, and the remaining ones keep their
        // order.
        for (const auto& panel : panels) {
            if (!panel.first)
                continue;
            place(panel.first);
            m_rubrics->addRubric(QString(), panel.first, false, QString(), panel.second);
        }
    }

    m_expandBar = new ExpandBar;
    m_expandBar->setObjectName(QStringLiteral("expandBar"));
    DisplayManager* display = gui ? gui->displayManager() : nullptr;
    if (QAction* expand = display ? display->action(DisplayManager::ActDockVoicesExp) : nullptr)
        m_expandBar->setShortcuts(expand->shortcuts());
    connect(m_expandBar, &ExpandBar::si_expandedChanged, this, &DockWidgetVoices::on_expandBar);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("voicesContent"));
    content->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (QWidget* title = edit ? edit->voicesTitleWidget() : nullptr) {
        place(title);
        layout->addWidget(title);
    }
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_rubrics);
    row->addWidget(m_expandBar);
    layout->addLayout(row);
    setWidget(content);

    // adapt() uses the expand bar and readSettings() the rubrics, so both have to wait until the
    // content is built.
    adapt();
    readSettings();

    if (App* app = App::instance())
        connect(app, &App::si_writeSettings, this, QOverload<>::of(&DockWidgetVoices::writeSettings));
    if (gui)
        connect(gui, &Gui::si_timer, this, &DockWidgetVoices::on_timer);
}

DockWidgetVoices::~DockWidgetVoices()
{
    // The panels belong to the edit manager: they go back to the widget it
    // made them in, which outlives the dock when the window goes first.
    for (const auto& placed : qAsConst(m_placed)) {
        if (placed.first && placed.second)
            placed.first->setParent(placed.second);
    }
}

// Call this before the panel is put into a layout or rubric, as it reads the present parent. The
// panel must not be null; callers check that.
void DockWidgetVoices::place(QWidget* panel)
{
    m_placed.append(qMakePair(QPointer<QWidget>(panel), QPointer<QWidget>(panel->parentWidget())));
}

// Progress runs from 0 to 1 in steps of 1/20. From 200 to 300, step 5 has progress 0.25 and curve
// value 0.125, giving 212.5, rounded to 213; step 10 gives 250 and step 15 gives 288. The curve is
// 0 and 1 at its ends, so the first and last widths are exact.
QVector<int> DockWidgetVoices::glideWidths(int from, int to)
{
    QVector<int> widths;
    widths.reserve(21);
    const QEasingCurve curve(QEasingCurve::InOutQuad);
    for (int step = 0; step <= 20; ++step) {
        const double e = curve.valueForProgress(step / 20.0);
        widths.append(int(std::lround((1.0 - e) * from + e * to)));
    }
    return widths;
}

void DockWidgetVoices::on_wizardModeChanged()
{
    adapt();
}

void DockWidgetVoices::on_guiStateChanged()
{
    adapt();
}

void DockWidgetVoices::on_currViewChanged()
{
    adapt();
}

// Neither the editor nor the bar is touched here. The changed state goes to the GUI, and adapt()
// applies it when si_guiStateChanged arrives.
void DockWidgetVoices::on_expandBar(bool bExp)
{
    Gui* gui = Gui::instance();
    if (!gui)
        return;
    GuiState state = gui->guiState();
    state.dockVoicesExp = bExp;
    gui->setGuiState(state);
}

void DockWidgetVoices::on_mouseOrKeyTrackingChanged(bool bOn)
{
    // The end is handled before the visibility test, so m_tracking is also cleared if the dock was
    // hidden during the drag.
    if (!bOn) {
        // The width stays pinned until the next heartbeat.
        m_tracking = false;
        return;
    }
    if (!isVisible())
        return;
    m_tracking = true;
    // A new drag may begin before the timer has released the width. Saving again would then take
    // the pinned values, for example 240 and 240, as the limits to restore, and the column could
    // never change its width again.
    if (m_widthFrozen)
        return;
    m_widthFrozen = true;
    m_savedMinWidth = m_rubrics->minimumWidth();
    m_savedMaxWidth = m_rubrics->maximumWidth();
    m_rubrics->setFixedWidth(m_rubrics->width());
}

void DockWidgetVoices::on_timer()
{
    // Events are handled during the waits below, so another timer signal can arrive in the middle
    // of a glide; the flag turns it away.
    if (m_inTimer)
        return;
    m_inTimer = true;
    if (!m_tracking && m_widthFrozen) {
        const int current = m_rubrics->width();
        // The pin limits the widget's width but not its size hint, so this is the width the
        // content asks for now.
        const int target = m_rubrics->sizeHint().width();
        if (current != target) {
            // The events handled during each wait may close the window and
            // take the dock with it.
            QPointer<DockWidgetVoices> alive(this);
            for (int width : glideWidths(current, target)) {
                m_rubrics->setFixedWidth(width);
                wait(0.02);
                // After the dock's destruction no member may be touched, not even to reset
                // m_inTimer.
                if (!alive)
                    return;
            }
        }
        // setFixedWidth() sets minimum and maximum alike, so both must be restored to free the
        // column. This also happens without a glide when the width already fits.
        m_rubrics->setMinimumWidth(m_savedMinWidth);
        m_rubrics->setMaximumWidth(m_savedMaxWidth);
        m_widthFrozen = false;
    }
    m_inTimer = false;
}

void DockWidgetVoices::adapt()
{
    Gui* gui = Gui::instance();
    const GuiState state = gui ? gui->guiState() : GuiState();
    if (dockWanted()) {
        // Shown once the current event is handled; asked again then, so that
        // a switch to the assistant in between is not overridden.
        QTimer::singleShot(0, this, [this]() {
            if (!dockWanted())
                return;
            // Only a dock that was hidden before needs the layout to ask for the rubrics' size
            // hint again.
            const bool wasVisible = isVisible();
            setVisible(true);
            if (!wasVisible)
                m_rubrics->updateGeometry();
        });
    } else {
        hide();
    }
    if (EditManager* edit = gui ? gui->editManager() : nullptr)
        edit->setVoicesEditExpanded(state.dockVoicesExp);
    // setExpanded() emits si_expandedChanged on a change, which would send the state just read
    // back to the GUI through on_expandBar(). The earlier blocking state is restored afterwards.
    const bool blocked = m_expandBar->blockSignals(true);
    m_expandBar->setExpanded(state.dockVoicesExp);
    m_expandBar->blockSignals(blocked);
}

void DockWidgetVoices::readSettings()
{
    QSettings settings;
    readSettings(settings);
}

void DockWidgetVoices::writeSettings()
{
    QSettings settings;
    writeSettings(settings);
}

void DockWidgetVoices::readSettings(QSettings& settings)
{
    settings.beginGroup(kSettingsGroup);
    const QByteArray state = settings.value(kExpStateKey).toByteArray();
    settings.endGroup();
    // On a first start nothing is stored, and the rubrics keep the state they were built with.
    if (!state.isEmpty())
        m_rubrics->restoreState(state);
}

void DockWidgetVoices::writeSettings(QSettings& settings) const
{
    settings.beginGroup(kSettingsGroup);
    settings.setValue(kExpStateKey, m_rubrics->saveState());
    settings.endGroup();
}
