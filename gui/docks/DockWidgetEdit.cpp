/*
 * Builds a dock with two pages of borrowed panels and decides when it is visible and which page is
 * in front. The constructor fetches the panels from the edit manager, notes each one's former
 * parent in m_placed and then moves it into a page; the destructor uses these notes to hand the
 * panels back. Signals from the GUI, the document manager and the transcription views end in
 * adapt(), which reads the whole state afresh instead of relying on what the signal carried. The
 * expansion state of the two rubric lists is read at the end of construction and written when the
 * application asks for it.
 */
#include "docks/DockWidgetEdit.h"

#include "app/App.h"
#include "bars/DisplayModeBar.h"
#include "containers/SlidingStackedWidget.h"
#include "edit/RecogSel.h"
#include "managers/DisplayManager.h"
#include "managers/EditManager.h"
#include "managers/GuiDocManager.h"
#include "panels/BeatHelperWidget.h"
#include "panels/BeatManualWidget.h"
#include "panels/BeatMarkerPropsWidget.h"
#include "panels/BeatRecordWidget.h"
#include "panels/HarmonyActionWidget.h"
#include "panels/HarmonyInputWidget.h"
#include "panels/HarmonyParamsWidget.h"
#include "panels/HarmonyPropsWidget.h"
#include "panels/MusicTimeWidget.h"
#include "panels/RecogArrangeWidget.h"
#include "panels/RecogQuantWidget.h"
#include "panels/RecogSensitivityWidget.h"
#include "panels/RecogTuneKeyWidget.h"
#include "panels/SelNoneTitleWidget.h"
#include "panels/SelTitleWidget.h"
#include "panels/ToneInputWidget.h"
#include "panels/TonePropsActionWidget.h"
#include "panels/TonePropsPitchWidget.h"
#include "panels/TonePropsTimeWidget.h"
#include "panels/TonePropsVelWidget.h"
#include "panels/TonePropsVoiceWidget.h"
#include "panels/VoiceParamsWidget.h"
#include "panels/WorkRasterWidget.h"
#include "rubric/RubricWidget.h"
#include "shell/Gui.h"
#include "views/AbstractView.h"
#include "views/RecogView.h"

#include <QFrame>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace dockwidgetedit {

// Group and key names are the storage format: after a change here, states saved under the old
// names are no longer found.
const QString kSettingsGroup = QStringLiteral("gui/dockWidgetEdit");
const QString kKeySelNone = QStringLiteral("expStateSelNone");
const QString kKeySel = QStringLiteral("expStateSel");

// The list is created without a parent; it gets one when the constructor adds it to the layout of
// its page, and from then on the page deletes it.
VezEdaviv::RubricWidget* newRubricList()
{
    auto* rubrics = new VezEdaviv::RubricWidget;
    rubrics->setFrameStyle(0);
    rubrics->setFocusPolicy(Qt::NoFocus);
    return rubrics;
}

} // namespace dockwidgetedit

DockWidgetEdit::DockWidgetEdit(QWidget* parent)
    : VezEdaviv::QDockWidgetX(parent, Qt::WindowFlags())
{
    // QMainWindow::saveState() and restoreState() recognise a dock by its object name, so the name
    // must stay unique and unchanged between runs.
    setObjectName(QStringLiteral("dockWidgetEdit"));
    // An empty widget takes the place of the native title bar, which leaves the dock without
    // caption and title buttons.
    setTitleBarWidget(new QWidget(this));

    Gui* gui = Gui::instance();
    GuiDocManager* docs = gui ? gui->guiDocManager() : nullptr;
    if (gui) {
        connect(gui, &Gui::si_wizardModeChanged, this, &DockWidgetEdit::on_wizardModeChanged);
        connect(gui, &Gui::si_guiStateChanged, this, &DockWidgetEdit::on_guiStateChanged);
    }
    if (docs) {
        // Selection signals are connected view by view in on_viewCreated(), so the dock has to
        // exist before the views it should follow are announced.
        connect(docs, &GuiDocManager::si_viewCreated, this, &DockWidgetEdit::on_viewCreated);
        connect(docs, &GuiDocManager::si_currViewChanged, this, &DockWidgetEdit::on_currViewChanged);
    }
    if (App* app = App::instance())
        connect(app, &App::si_writeSettings, this, QOverload<>::of(&DockWidgetEdit::writeSettings));

    // Without a GUI object or edit manager the pages are still built, only without borrowed
    // panels, so that the later code can use the page and rubric pointers unchecked.
    EditManager* edit = gui ? gui->editManager() : nullptr;

    // The page without selection: set-up, beats and input of the display mode.
    m_rubricsSelNone = dockwidgetedit::newRubricList();
    if (edit) {
        addRubric(m_rubricsSelNone, edit->beatManualWidget(), QStringLiteral("BEAT_MANUAL_WIDGET"));
        addRubric(m_rubricsSelNone, edit->musicTimeWidget(), QStringLiteral("MUSIC_TIME_WIDGET"));
        addRubric(m_rubricsSelNone, edit->beatRecordWidget(), QStringLiteral("BEAT_RECORD_WIDGET"));
        addRubric(m_rubricsSelNone, edit->beatHelperWidget(), QStringLiteral("BEAT_HELPER_WIDGET"));
        addRubric(m_rubricsSelNone, edit->recogTuneKeyWidget(), QStringLiteral("RECOG_TUNE_KEY_WIDGET"));
        addRubric(m_rubricsSelNone, edit->recogSensitivityWidget(),
                  QStringLiteral("RECOG_SENSITIVITY_WIDGET"));
        addRubric(m_rubricsSelNone, edit->recogArrangeWidget(), QStringLiteral("RECOG_ARRANGE_WIDGET"));
        addRubric(m_rubricsSelNone, edit->recogQuantWidget(), QStringLiteral("RECOG_QUANT_WIDGET"));
        // The index becomes part of the key: two panels get VOICE_PARAMS_WIDGET_0 and
        // VOICE_PARAMS_WIDGET_1. Reordering the voice panels would therefore attach the keys to
        // different panels.
        const auto voicePanels = edit->voiceParamsWidgets();
        for (int i = 0; i < voicePanels.size(); ++i)
            addRubric(m_rubricsSelNone, voicePanels.at(i),
                      QStringLiteral("VOICE_PARAMS_WIDGET_%1").arg(i));
        addRubric(m_rubricsSelNone, edit->harmonyParamsWidget(),
                  QStringLiteral("HARMONY_PARAMS_WIDGET"));
        // A widget can have only one parent, so this page and the selection page each take a
        // raster panel of their own, with the keys ending in 1 and 2.
        addRubric(m_rubricsSelNone, edit->workRasterWidget(), QStringLiteral("WORK_RASTER_WIDGET_1"));
        addRubric(m_rubricsSelNone, edit->toneInputWidget(), QStringLiteral("TONE_INPUT_WIDGET"));
        addRubric(m_rubricsSelNone, edit->harmonyInputWidget(), QStringLiteral("HARMONY_INPUT_WIDGET"));
    }

    // The selection page: properties and actions of the marked objects.
    m_rubricsSel = dockwidgetedit::newRubricList();
    if (edit) {
        addRubric(m_rubricsSel, edit->beatMarkerPropsWidget(), QStringLiteral("BEAT_MARKER_PROPS_WIDGET"));
        addRubric(m_rubricsSel, edit->tonePropsVoiceWidget(), QStringLiteral("TONE_PROPS_VOICE_WIDGET"));
        addRubric(m_rubricsSel, edit->tonePropsTimeWidget(), QStringLiteral("TONE_PROPS_TIME_WIDGET"));
        addRubric(m_rubricsSel, edit->tonePropsPitchWidget(), QStringLiteral("TONE_PROPS_PITCH_WIDGET"));
        addRubric(m_rubricsSel, edit->tonePropsVelWidget(), QStringLiteral("TONE_PROPS_VEL_WIDGET"));
        addRubric(m_rubricsSel, edit->tonePropsActionWidget(), QStringLiteral("TONE_PROPS_ACTION_WIDGET"));
        addRubric(m_rubricsSel, edit->harmonyPropsWidget(), QStringLiteral("HARMONY_PROPS_WIDGET"));
        addRubric(m_rubricsSel, edit->harmonyActionWidget(), QStringLiteral("HARMONY_ACTION_WIDGET"));
        if (SelNoneTitleWidget* postEdit = edit->selNoneTitleWidget2()) {
            // This title goes in without addRubric(), so its parent has to be noted by hand, and
            // before the list takes the widget over.
            m_placed.append(qMakePair(QPointer<QWidget>(postEdit), QPointer<QWidget>(postEdit->parentWidget())));
            m_rubricsSel->addWidget(postEdit);
        }
        addRubric(m_rubricsSel, edit->workRasterWidget2(), QStringLiteral("WORK_RASTER_WIDGET_2"));
    }

    // The display-mode bar above the rubrics of the page without selection.
    DisplayManager* display = gui ? gui->displayManager() : nullptr;
    // The bar is made for this dock and not borrowed, so it is not entered in m_placed; the layout
    // below gives it to displayFrame and it is deleted with the page.
    if (display)
        m_displayModeBar = display->createDisplayModeBar(true, nullptr);
    auto* displayFrame = new QFrame;
    displayFrame->setObjectName(QStringLiteral("displayFrame"));
    auto* displayLayout = new QVBoxLayout(displayFrame);
    displayLayout->setContentsMargins(0, 0, 0, 0);
    if (m_displayModeBar)
        displayLayout->addWidget(m_displayModeBar);

    m_pageSelNone = new QWidget;
    m_pageSelNone->setObjectName(QStringLiteral("pageSelNone"));
    auto* selNoneLayout = new QVBoxLayout(m_pageSelNone);
    selNoneLayout->setContentsMargins(0, 0, 0, 0);
    selNoneLayout->setSpacing(0);
    if (SelNoneTitleWidget* title = edit ? edit->selNoneTitleWidget() : nullptr) {
        // QLayout::addWidget() reparents the title to the page, so parentWidget() must be read
        // first; afterwards it would return the page itself and the way back would be lost.
        m_placed.append(qMakePair(QPointer<QWidget>(title), QPointer<QWidget>(title->parentWidget())));
        selNoneLayout->addWidget(title);
    }
    selNoneLayout->addWidget(displayFrame);
    selNoneLayout->addWidget(m_rubricsSelNone);

    m_pageSel = new QWidget;
    m_pageSel->setObjectName(QStringLiteral("pageSel"));
    auto* selLayout = new QVBoxLayout(m_pageSel);
    selLayout->setContentsMargins(0, 0, 0, 0);
    selLayout->setSpacing(0);
    if (SelTitleWidget* title = edit ? edit->selTitleWidget() : nullptr) {
        m_placed.append(qMakePair(QPointer<QWidget>(title), QPointer<QWidget>(title->parentWidget())));
        selLayout->addWidget(title);
    }
    selLayout->addWidget(m_rubricsSel);

    m_pageStack = new VezEdaviv::SlidingStackedWidget(this);
    m_pageStack->setObjectName(QStringLiteral("pageStack"));
    m_pageStack->setSpeed(450);
    m_pageStack->setAnimation(QEasingCurve::InOutCubic);
    // The order of insertion must match the Page enum, because adapt() passes its values as
    // indices: PageSelNone is 0 and PageSel is 1.
    m_pageStack->addWidget(m_pageSelNone);
    m_pageStack->addWidget(m_pageSel);
    // A fixed horizontal policy holds the dock's content at the width of its size hint, while the
    // height may still grow and shrink.
    m_pageStack->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setWidget(m_pageStack);

    // Both calls come last because they use the page stack and the rubric lists created above.
    adapt();
    readSettings();
}

DockWidgetEdit::~DockWidgetEdit()
{
    // The panels belong to the edit manager: they go back to the widget it
    // made them in, which outlives the dock when the window goes first.
    for (const auto& placed : qAsConst(m_placed)) {
        // This has to happen before the base class destructor runs, since that deletes all
        // remaining children. The QPointers turn null when a panel or its former parent has
        // already been deleted, and such a pair is skipped.
        if (placed.first && placed.second)
            placed.first->setParent(placed.second);
    }
}

DisplayModeBar* DockWidgetEdit::displayModeBar() const
{
    // The member is kept as a plain QWidget pointer; the cast gives null when no bar was created.
    return qobject_cast<DisplayModeBar*>(m_displayModeBar);
}

// Moves a panel into a rubric list under the given key. A null panel is skipped, so callers may
// pass on whatever the edit manager returns.
void DockWidgetEdit::addRubric(VezEdaviv::RubricWidget* rubrics, QWidget* panel, const QString& key)
{
    if (!panel)
        return;
    // Noted before addRubric() below, while the panel still has its original parent.
    m_placed.append(qMakePair(QPointer<QWidget>(panel), QPointer<QWidget>(panel->parentWidget())));
    rubrics->addRubric(QString(), panel, false, QString(), key);
}

void DockWidgetEdit::on_wizardModeChanged()
{
    adapt();
}

void DockWidgetEdit::on_guiStateChanged()
{
    adapt();
}

void DockWidgetEdit::on_viewCreated(AbstractView* pView)
{
    // Views of other kinds have no selection that matters to the dock and are left unconnected.
    auto* view = qobject_cast<RecogView*>(pView);
    if (!view)
        return;
    connect(view, &RecogView::si_selectionChanged, this, &DockWidgetEdit::on_selectionChanged);
    connect(view, &RecogView::si_toneInsertingChanged, this, &DockWidgetEdit::on_toneInsertingChanged);
    connect(view, &RecogView::si_harmonyInsertingChanged, this, &DockWidgetEdit::on_harmonyInsertingChanged);
}

void DockWidgetEdit::on_currViewChanged()
{
    adapt();
}

void DockWidgetEdit::on_selectionChanged()
{
    adapt();
}

void DockWidgetEdit::on_toneInsertingChanged()
{
    adapt();
}

void DockWidgetEdit::on_harmonyInsertingChanged()
{
    adapt();
}

// Works out visibility and page from the current GUI state and view alone, so it may be called at
// any time and any number of times. Hiding takes effect at once, showing is deferred to the event
// loop.
void DockWidgetEdit::adapt()
{
    Gui* gui = Gui::instance();
    // Without a GUI object the assistant counts as running, which keeps the dock hidden.
    const bool wizard = gui ? gui->isWizardMode() : true;
    const GuiState state = gui ? gui->guiState() : GuiState();
    GuiDocManager* docs = gui ? gui->guiDocManager() : nullptr;
    auto* view = qobject_cast<RecogView*>(docs ? docs->currView() : nullptr);
    // Only a missing view ends the method here. If the dock is hidden because of the assistant or
    // its switch, the page is still chosen below, so it already fits when the dock reappears.
    if (wizard || !view || !state.dockEditVis) {
        hide();
        if (!view)
            return;
    } else {
        // Shown once the current event is handled; the state is asked again
        // then, so that a change in between is not overridden.
        QTimer::singleShot(0, this, [this]() {
            // The dock is the timer's context object, so the call is dropped if the dock is
            // destroyed before it is due.
            Gui* g = Gui::instance();
            GuiDocManager* d = g ? g->guiDocManager() : nullptr;
            if (g && !g->isWizardMode() && g->guiState().dockEditVis && d
                && qobject_cast<RecogView*>(d->currView()))
                show();
        });
    }
    const RecogSel sel = view->selection();
    // Inserting takes precedence over a selection: with three tones marked and tone insertion
    // switched on, the result is true and page 0 with the input panels is shown.
    const bool selNone = sel.isEmpty() || view->isToneInserting() || view->isHarmonyInserting();
    m_pageStack->slideInIdx(selNone ? PageSelNone : PageSel);
}

void DockWidgetEdit::readSettings()
{
    QSettings settings;
    readSettings(settings);
}

void DockWidgetEdit::writeSettings()
{
    QSettings settings;
    writeSettings(settings);
}

void DockWidgetEdit::readSettings(QSettings& settings)
{
    // Each beginGroup() needs its endGroup(), otherwise the caller's further accesses to the same
    // settings object would land in this group. A key that was never written gives an empty byte
    // array, which is passed on as it is.
    settings.beginGroup(dockwidgetedit::kSettingsGroup);
    m_rubricsSelNone->restoreState(settings.value(dockwidgetedit::kKeySelNone).toByteArray());
    m_rubricsSel->restoreState(settings.value(dockwidgetedit::kKeySel).toByteArray());
    settings.endGroup();
}

void DockWidgetEdit::writeSettings(QSettings& settings) const
{
    // Group and keys must be the same as in readSettings(), with each list stored under its own
    // key.
    settings.beginGroup(dockwidgetedit::kSettingsGroup);
    settings.setValue(dockwidgetedit::kKeySelNone, m_rubricsSelNone->saveState());
    settings.setValue(dockwidgetedit::kKeySel, m_rubricsSel->saveState());
    settings.endGroup();
}
