/*
 * Connects documents, views, the clipboard, the sound manager and the assistant mode to the edit
 * actions and panels, and builds those panels and the hint widgets. Most incoming signals end in
 * updateActions and updateWidgets, which read the present state again instead of relying on the
 * signal's arguments. Both work on the current view and document that updateCurrViewsDocs stored,
 * so after a view change it has to run before them. Changes to the note-input state take the same
 * two refreshes and are then announced with si_inputStateChanged.
 */
#include "managers/EditManager.h"

#include "app/App.h"
#include "app/Kernel.h"
#include "document/AbstractDoc.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "edit/Clipboard.h"
#include "edit/RecogEditor.h"
#include "managers/GuiDocManager.h"
#include "managers/ShiftKeyTracker.h"
#include "panels/BeatHelperWidget.h"
#include "panels/BeatManualWidget.h"
#include "panels/BeatMarkerPropsWidget.h"
#include "panels/BeatRecordWidget.h"
#include "panels/HarmonyActionWidget.h"
#include "panels/HarmonyInputWidget.h"
#include "panels/HarmonyParamsWidget.h"
#include "panels/HarmonyPropsWidget.h"
#include "panels/HintScoreDiffWidget.h"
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
#include "panels/VoicesEditWidget.h"
#include "panels/VoicesManualWidget.h"
#include "panels/VoicesTemplateWidget.h"
#include "panels/VoicesTitleWidget.h"
#include "panels/WorkRasterWidget.h"
#include "shell/Gui.h"
#include "sound/SoundManager.h"
#include "tools/GuiTools.h"
#include "tools/SmallWidgets.h"
#include "views/AbstractView.h"
#include "views/RecogView.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QSettings>

#include <cmath>

namespace {
// readSettings and writeSettings share these two names. Renaming either one leaves configurations
// stored earlier unread.
const QString kEditManagerSettingsGroup = QStringLiteral("gui/editManager");
const QString kEditManagerConfigGroup = QStringLiteral("config");
} // namespace

// The order matters: settings, actions, widgets, connections, and the first full refresh last,
// when everything it touches exists. App, Kernel and Gui may each be null; the connections that
// depend on them are then left out.
EditManager::EditManager(QPointer<EditManager>* owner)
{
    // Set before anything else, so that code called from the rest of the constructor already finds
    // the manager through the owner's pointer, although it is only partly built.
    if (owner)
        *owner = this;
    readSettings();
    // The destructor does not save, so a changed configuration reaches the settings only when
    // writeSettings is called, here by this signal.
    if (App* app = App::instance())
        connect(app, &App::si_writeSettings, this, &EditManager::writeSettings);
    // Has to come before createWidgets, which takes a tool tip from m_actions[ActHarmonyPlay].
    createActions();
    createWidgets();

    Kernel* kernel = Kernel::instance();
    if (DocManager* dm = kernel ? kernel->docManager() : nullptr) {
        connect(dm, &DocManager::si_docCreated, this, &EditManager::on_docCreated);
        // Documents opened before the manager existed.
        for (AbstractDoc* doc : dm->docs())
            on_docCreated(doc);
    }
    Gui* gui = Gui::instance();
    if (GuiDocManager* docs = gui ? gui->guiDocManager() : nullptr) {
        connect(docs, &GuiDocManager::si_viewCreated, this, &EditManager::on_viewCreated);
        connect(docs, &GuiDocManager::si_currViewChanged, this, &EditManager::on_currViewChanged);
    }
    if (gui)
        connect(gui, &Gui::si_wizardModeChanged, this, &EditManager::on_wizardModeChanged);
    if (Clipboard* clipboard = kernel ? kernel->clipboard() : nullptr)
        connect(clipboard, &Clipboard::si_changed, this, &EditManager::on_clipboardChanged);
    if (SoundManager* sound = kernel ? kernel->soundManager() : nullptr)
        connect(sound, &SoundManager::si_soundStateChanged, this, &EditManager::on_soundStateChanged);

    m_shiftTracker = new ShiftKeyTracker(this);

    // Fills the view and document pointers first; both refreshes below would otherwise see no
    // view. The flags -1 make this a full refresh.
    updateCurrViewsDocs();
    updateActions();
    updateWidgets(-1);
}

// Deleting the tracker by hand also takes it out of the list of children, so the QObject
// destructor does not delete it a second time.
EditManager::~EditManager()
{
    // The widgets' host goes with the children; the tracker leaves the
    // application first.
    delete m_shiftTracker;
    m_shiftTracker = nullptr;
}

// Null when there is no current view, and also when that view was deleted after the last
// updateCurrViewsDocs, because the pointer is guarded.
AbstractView* EditManager::currView() const
{
    return m_currView.data();
}

// Also null while a view of another kind is current; currView then still answers that view.
RecogView* EditManager::currRecogView() const
{
    return m_currRecogView.data();
}

// The document as updateCurrViewsDocs found it through the transcription view; it is not asked for
// again here.
RecogDoc* EditManager::currRecogDoc() const
{
    return m_currRecogDoc.data();
}

// ---------------------------------------------------------------- settings

void EditManager::readSettings()
{
    // The values are read into a fresh object that then replaces m_config as a whole. Neither a
    // refresh nor si_configChanged follows, as the constructor calls this before there are
    // widgets.
    EditManagConfig config;
    QSettings settings;
    settings.beginGroup(kEditManagerSettingsGroup);
    config.serialize(settings, kEditManagerConfigGroup, false);
    settings.endGroup();
    m_config = config;
}

// The last argument of serialize gives the direction: true writes, while readSettings passes false
// to read.
void EditManager::writeSettings()
{
    QSettings settings;
    settings.beginGroup(kEditManagerSettingsGroup);
    m_config.serialize(settings, kEditManagerConfigGroup, true);
    settings.endGroup();
}

// ------------------------------------------------------- state and config

void EditManager::setInputState(const EditInputState& state)
{
    // There is no test for an equal state: each call refreshes and emits. A receiver of
    // si_inputStateChanged that calls setInputState unconditionally would therefore recurse
    // without end.
    m_inputState = state;
    updateActions();
    updateWidgets(0);
    emit si_inputStateChanged(m_inputState);
}

// leftRightShift is evaluated in applyShift, so changing it does not alter an octave shift already
// set until the Shift keys are looked at again.
void EditManager::setConfig(const EditManagConfig& config)
{
    m_config = config;
    updateWidgets(0);
    emit si_configChanged(m_config);
}

void EditManager::setVoicesEditExpanded(bool expanded)
{
    if (m_voicesEditWidget)
        m_voicesEditWidget->setEditorExpanded(expanded);
}

void EditManager::clearSelection()
{
    if (!m_currRecogView)
        return;
    // A local selection is emptied and handed over through setSelection, so the view itself
    // carries out the change.
    RecogSel sel = m_currRecogView->selection();
    sel.clear();
    m_currRecogView->setSelection(sel, false, RecogView::SelDefault);
}

void EditManager::updateEditInputShiftState()
{
    // The modifier flag tells only that some Shift key is held; which side it is comes from the
    // tracker. Without a tracker the key counts as not left, which gives a shift of +1.
    const bool shift = queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    applyShift(shift, m_shiftTracker ? m_shiftTracker->isLeftShiftDown() : false);
}

// With leftRightShift on, a held left key gives -1, even if the right one is held too, and the
// right key alone gives +1. With it off, either key gives +1. No Shift gives 0.
void EditManager::applyShift(bool shiftDown, bool leftDown)
{
    int shift = 0;
    if (shiftDown)
        shift = m_config.leftRightShift && leftDown ? -1 : 1;
    // Key events that leave the shift as it was end here, without a refresh of all panels and
    // without a signal.
    if (shift == m_inputState.shiftOctave)
        return;
    m_inputState.shiftOctave = shift;
    updateActions();
    updateWidgets(0);
    emit si_inputStateChanged(m_inputState);
}

// Shared end of the input slots. They call it even when they changed nothing, so the actions are
// brought back in line with m_inputState after any click.
void EditManager::afterInputChange()
{
    updateActions();
    updateWidgets(0);
    emit si_inputStateChanged(m_inputState);
    // Directly connected receivers have run by now and may have changed the state again; this
    // second pass makes the actions follow it.
    updateActions();
}

void EditManager::on_inputOct()
{
    const int i = m_actions.indexOf(qobject_cast<QAction*>(sender()));
    // The index is turned into an octave from -2 to +2: action 32 gives -2, 34 gives 0 and 36
    // gives +2. Any other index leaves the octave alone.
    if (i >= ActInputOctM2 && i <= ActInputOctP2)
        m_inputState.octave = i - ActInputOctM2 - 2;
    afterInputChange();
}

void EditManager::on_inputDur()
{
    const int i = m_actions.indexOf(qobject_cast<QAction*>(sender()));
    // The note value is the denominator, a power of two: action 37 gives 1 << 0 = 1 for a whole
    // note, 39 gives 4 for a quarter and 42 gives 32.
    if (i >= ActInputDur1 && i <= ActInputDur32)
        m_inputState.noteValue = 1 << (i - ActInputDur1);
    afterInputChange();
}

void EditManager::on_inputDot()
{
    // Takes over the action's check mark instead of flipping the stored value, so the state
    // follows what the button shows. QAction toggles before it emits triggered, so the mark is
    // already the new one.
    if (sender() == m_actions.value(ActInputDot))
        m_inputState.dotted = m_actions[ActInputDot]->isChecked();
    afterInputChange();
}

void EditManager::on_inputAlter()
{
    const int i = m_actions.indexOf(qobject_cast<QAction*>(sender()));
    // Counted from the middle action: 44 gives -1, 45 gives 0 and 46 gives +1.
    if (i >= ActInputAlterM1 && i <= ActInputAlter1)
        m_inputState.alteration = i - ActInputAlter0;
    afterInputChange();
}

// ------------------------------------------------------- view and document

void EditManager::updateCurrViewsDocs()
{
    Gui* gui = Gui::instance();
    GuiDocManager* docs = gui ? gui->guiDocManager() : nullptr;
    // A null passes down the chain: no view means no transcription view, and that means no
    // document. With a view of another kind only m_currView is set. Nothing is refreshed here; the
    // callers do that.
    m_currView = qobject_cast<AbstractView*>(docs ? docs->currView() : nullptr);
    m_currRecogView = qobject_cast<RecogView*>(m_currView.data());
    m_currRecogDoc = m_currRecogView ? m_currRecogView->recogDoc() : nullptr;
}

void EditManager::on_docCreated(AbstractDoc* pDoc)
{
    if (!pDoc)
        return;
    // Unique, because a document can arrive both from the constructor's loop and from
    // si_docCreated. A doubled connection would run every refresh twice.
    connect(pDoc, &AbstractDoc::si_changed, this, &EditManager::on_docChanged, Qt::UniqueConnection);
    auto* recog = qobject_cast<RecogDoc*>(pDoc);
    RecogEditor* editor = recog ? recog->editor() : nullptr;
    // Documents of other kinds, and transcriptions without an editor, report only their changes;
    // there is no undo state or recognition progress to follow.
    if (!editor)
        return;
    connect(editor, &RecogEditor::si_undoRedoChanged, this, &EditManager::on_docUndoRedoChanged,
            Qt::UniqueConnection);
    connect(editor, &RecogEditor::si_finishingChanged, this, &EditManager::on_docFinishingChanged,
            Qt::UniqueConnection);
    connect(editor, &RecogEditor::si_finishingProgressChanged, this, &EditManager::on_docFinishingProgressChanged,
            Qt::UniqueConnection);
}

void EditManager::on_docChanged(int nFlags)
{
    updateActions();
    // The change mask is passed on only when a RecogDoc sent it. For any other sender the panels
    // get 0, a refresh without change bits.
    updateWidgets(qobject_cast<RecogDoc*>(sender()) ? nFlags : 0);
}

void EditManager::on_docUndoRedoChanged()
{
    updateActions();
}

void EditManager::on_clipboardChanged()
{
    updateActions();
}

// The argument is not needed, because updateWidgets ends in updateRecogProgressW, which asks the
// current document's editor itself.
void EditManager::on_docFinishingChanged(bool)
{
    updateActions();
    updateWidgets(0);
}

void EditManager::on_wizardModeChanged()
{
    updateActions();
    updateWidgets(0);
}

// Like the slots after it that pass 0, this reacts to a change outside the document's content, so
// the panels get no change bits.
void EditManager::on_displayModeChanged()
{
    updateActions();
    updateWidgets(0);
}

void EditManager::on_viewSettingsChanged()
{
    updateActions();
    updateWidgets(0);
}

void EditManager::on_soundSettingsChanged()
{
    updateActions();
    updateWidgets(0);
}

void EditManager::on_selectionChanged()
{
    updateActions();
    updateWidgets(0);
}

void EditManager::on_toneEditSettingsChanged()
{
    updateActions();
    updateWidgets(0);
}

void EditManager::on_soundStateChanged()
{
    updateActions();
    updateWidgets(0);
}

// Touches only the bar, which spares the panels a refresh at each progress report. The value is
// ignored because the sender may belong to a document that is not current; the bar shows the
// current one.
void EditManager::on_docFinishingProgressChanged(double)
{
    updateRecogProgressW();
}

void EditManager::on_viewCreated(AbstractView* pView)
{
    auto* view = qobject_cast<RecogView*>(pView);
    if (!view)
        return;
    // These connections are not unique, so this slot must run only once per view. Views stay
    // connected while they are not current; the refreshes still show the current one.
    connect(view, &RecogView::si_displayModeChanged, this, &EditManager::on_displayModeChanged);
    connect(view, &RecogView::si_viewSettingsChanged, this, &EditManager::on_viewSettingsChanged);
    connect(view, &RecogView::si_soundSettingsChanged, this, &EditManager::on_soundSettingsChanged);
    connect(view, &RecogView::si_selectionChanged, this, &EditManager::on_selectionChanged);
    connect(view, &RecogView::si_toneEditSettingsChanged, this, &EditManager::on_toneEditSettingsChanged);
}

void EditManager::on_currViewChanged()
{
    updateCurrViewsDocs();
    updateActions();
    // All flags are set because the panels may now face a different document, for which no earlier
    // change mask holds.
    updateWidgets(-1);
}

// ------------------------------------------------------------------ widgets

void EditManager::createWidgets()
{
    // The manager is no QWidget and cannot be the parent of widgets, so this host holds them until
    // the docks and the main window place them.
    m_widgetParent = hostedWidget(this);
    // The side panels of the voices and edit docks (titles, beat, metre,
    // recognition, voice and harmony parameters, work raster, tone and
    // harmony input, properties) take their places here, in the docks'
    // order, once they are built; until then their getters answer null.

    // Voice template and hints, the edit dock's no-selection title,
    // quantisation, work raster and tone input, the selection title, the
    // tone property panels and the post-edit forms.
    m_voicesTitleWidget = new VoicesTitleWidget(m_widgetParent);
    m_voicesTemplateWidget = new VoicesTemplateWidget(m_widgetParent);
    m_voicesEditWidget = new VoicesEditWidget(m_widgetParent);
    // Needs both panels, so it must stay below their construction.
    m_voicesEditWidget->setFriendWidget(m_voicesTemplateWidget);
    m_voicesManualWidget = new VoicesManualWidget(m_widgetParent);
    m_selNoneTitleWidget = new SelNoneTitleWidget(false, m_widgetParent);
    m_recogSensitivityWidget = new RecogSensitivityWidget(m_widgetParent);
    m_recogArrangeWidget = new RecogArrangeWidget(m_widgetParent);
    m_recogQuantWidget = new RecogQuantWidget(m_widgetParent);
    // One recognition panel per voice for the voices 0 to 29; further voices
    // have none.
    for (int i = 0; i < voiceActionCount; ++i)
        m_voiceParamsWidgets.append(new VoiceParamsWidget(i, m_widgetParent));
    m_workRasterWidget = new WorkRasterWidget(false, m_widgetParent);
    m_toneInputWidget = new ToneInputWidget(m_widgetParent);
    m_selTitleWidget = new SelTitleWidget(m_widgetParent);
    m_tonePropsVoiceWidget = new TonePropsVoiceWidget(m_widgetParent);
    m_tonePropsTimeWidget = new TonePropsTimeWidget(m_widgetParent);
    m_tonePropsPitchWidget = new TonePropsPitchWidget(m_widgetParent);
    m_tonePropsVelWidget = new TonePropsVelWidget(m_widgetParent);
    m_tonePropsActionWidget = new TonePropsActionWidget(m_widgetParent);
    // Second instances of the title and the work raster, built with true instead of false.
    // updateWidgets refreshes them separately, and this title gets the transcription view where
    // the first one gets any current view.
    m_selNoneTitleWidget2 = new SelNoneTitleWidget(true, m_widgetParent);
    m_workRasterWidget2 = new WorkRasterWidget(true, m_widgetParent);

    // Tuning and key, the harmony parameters and hints, the chord of marked
    // harmonies and their actions.
    m_recogTuneKeyWidget = new RecogTuneKeyWidget(m_widgetParent);
    m_harmonyParamsWidget = new HarmonyParamsWidget(m_widgetParent);
    m_harmonyInputWidget = new HarmonyInputWidget(m_widgetParent);
    m_harmonyPropsWidget = new HarmonyPropsWidget(m_widgetParent);
    // Taken over once; a later change of the action's tool tip does not reach the panel by this
    // call.
    m_harmonyPropsWidget->setPlayToolTip(m_actions[ActHarmonyPlay]->toolTip());
    m_harmonyActionWidget = new HarmonyActionWidget(m_widgetParent);

    // The beat panels and the time-signature and tempo panel of the
    // bar-line mode, and the properties of the selected beat markers.
    m_beatManualWidget = new BeatManualWidget(m_widgetParent);
    m_musicTimeWidget = new MusicTimeWidget(m_widgetParent);
    m_beatRecordWidget = new BeatRecordWidget(m_widgetParent);
    m_beatHelperWidget = new BeatHelperWidget(m_widgetParent);
    m_beatMarkerPropsWidget = new BeatMarkerPropsWidget(m_widgetParent);

    m_hintInvalidBeatsLabel = new QLabel(
        tr("Die Schlagmarken passen nicht zum Tempobereich. Bitte Marken oder Tempobereich korrigieren."),
        m_widgetParent);
    m_hintInvalidBeatsLabel->setObjectName(QStringLiteral("hintInvalidBeatWidget"));
    m_hintInvalidTapsLabel = new QLabel(
        tr("Die Klopfer passen nicht zum Tempobereich. Bitte Klopfer oder Tempobereich korrigieren."),
        m_widgetParent);
    // The same object name as the label above, so one style sheet rule covers both, but a search
    // by name cannot tell them apart.
    m_hintInvalidTapsLabel->setObjectName(QStringLiteral("hintInvalidBeatWidget"));
    m_hintInvalidTapsLabel->setWordWrap(true);
    m_hintScoreDiffWidget = new HintScoreDiffWidget(m_widgetParent);
    m_hintScoreDiffWidget->hide();
    m_hintUnquantLabel =
        new QLabel(tr("Sie sehen, hören und bearbeiten die <b>unquantisierten</b> Töne."), m_widgetParent);
    m_hintUnquantLabel->setObjectName(QStringLiteral("hintUnquantWidget"));
    m_recogProgressBar = new QProgressBar(m_widgetParent);
    m_recogProgressBar->setObjectName(QStringLiteral("recogProgressBar"));
    // updateRecogProgressW scales by maximum(), so the range can be changed here alone as long as
    // it starts at 0.
    m_recogProgressBar->setRange(0, 100);
    // Without a placeholder such as %p the bar shows this fixed text and no percentage.
    m_recogProgressBar->setFormat(tr("Erkennung läuft..."));
    const QFontMetrics metrics(m_recogProgressBar->font());
    // Sized to the text: its width in the present font plus 5 pixels, and one line high. The size
    // is fixed, so a later font change does not adjust it.
    m_recogProgressBar->setFixedSize(metrics.horizontalAdvance(m_recogProgressBar->format()) + 5,
                                     metrics.height());
}

// The view may be null, and the panels are called all the same, so each updateGui has to cope with
// a null view. The null tests on the panels allow a call before createWidgets has run.
void EditManager::updateWidgets(int flags)
{
    // 1. The side panels are refreshed here, in their order, once they exist.
    RecogView* view = m_currRecogView;
    RecogDoc* doc = m_currRecogDoc;

    // Voice template and hints, the edit dock's no-selection title,
    // quantisation, work raster and tone input, the selection title, the
    // tone property panels and the post-edit forms.
    if (m_voicesTitleWidget)
        m_voicesTitleWidget->updateGui(view);
    if (m_voicesTemplateWidget)
        m_voicesTemplateWidget->updateGui(view, flags);
    if (m_voicesEditWidget)
        m_voicesEditWidget->updateGui(view, flags);
    if (m_voicesManualWidget)
        m_voicesManualWidget->updateGui(view, flags);
    if (m_selNoneTitleWidget)
        m_selNoneTitleWidget->updateGui(m_currView);
    if (m_recogSensitivityWidget)
        m_recogSensitivityWidget->updateGui(view, flags);
    if (m_recogArrangeWidget)
        m_recogArrangeWidget->updateGui(view, flags);
    if (m_recogQuantWidget)
        m_recogQuantWidget->updateGui(view, flags);
    // qAsConst keeps the loop from detaching the list, which would copy it while a caller of
    // voiceParamsWidgets still shares it.
    for (VoiceParamsWidget* panel : qAsConst(m_voiceParamsWidgets))
        panel->updateGui(view, flags);
    if (m_workRasterWidget)
        m_workRasterWidget->updateGui(view, flags);
    if (m_toneInputWidget)
        m_toneInputWidget->updateGui(view, flags);
    if (m_selTitleWidget)
        m_selTitleWidget->updateGui(m_currView);
    if (m_tonePropsVoiceWidget)
        m_tonePropsVoiceWidget->updateGui(view, flags);
    if (m_tonePropsTimeWidget)
        m_tonePropsTimeWidget->updateGui(view, flags);
    if (m_tonePropsPitchWidget)
        m_tonePropsPitchWidget->updateGui(view, flags);
    if (m_tonePropsVelWidget)
        m_tonePropsVelWidget->updateGui(view, flags);
    if (m_tonePropsActionWidget)
        m_tonePropsActionWidget->updateGui(view, flags);
    if (m_selNoneTitleWidget2)
        m_selNoneTitleWidget2->updateGui(view);
    if (m_workRasterWidget2)
        m_workRasterWidget2->updateGui(view, flags);
    if (m_recogTuneKeyWidget)
        m_recogTuneKeyWidget->updateGui(view, flags);
    if (m_harmonyParamsWidget)
        m_harmonyParamsWidget->updateGui(view, flags);
    if (m_harmonyInputWidget)
        m_harmonyInputWidget->updateGui(view, flags);
    if (m_harmonyPropsWidget)
        m_harmonyPropsWidget->updateGui(view, flags);
    if (m_harmonyActionWidget)
        m_harmonyActionWidget->updateGui(view);
    if (m_beatManualWidget)
        m_beatManualWidget->updateGui(view, flags);
    if (m_musicTimeWidget)
        m_musicTimeWidget->updateGui(view, flags);
    if (m_beatRecordWidget)
        m_beatRecordWidget->updateGui(view, flags);
    if (m_beatHelperWidget)
        m_beatHelperWidget->updateGui(view, flags);
    if (m_beatMarkerPropsWidget)
        m_beatMarkerPropsWidget->updateGui(view, flags);

    // 2. Beat markers or taps that do not fit the tempo range.
    const bool invalidBeats = view && doc && doc->beatTable().beatState < 2;
    // Both labels follow the same condition: a beatState of 0 or 1 shows them, 2 or more hides
    // them, and so does a missing view or document.
    if (m_hintInvalidBeatsLabel)
        m_hintInvalidBeatsLabel->setVisible(invalidBeats);
    if (m_hintInvalidTapsLabel)
        m_hintInvalidTapsLabel->setVisible(invalidBeats);

    // 3. Tone boxes that differ from the score, while the quantised tones
    // are shown and heard.
    const bool recogMode = view && view->isRecogDisplayMode();
    // Also false without a view. The hint for unquantised tones therefore tests recogMode as well,
    // or it would appear with no view open.
    const bool quantised = view && view->soundSettings().quantised;
    if (m_hintScoreDiffWidget) {
        // The order of the tests protects the accesses: recogMode implies a view, and doc is
        // tested before its result is used. The comparison with the score comes last and runs only
        // if all else holds. As quantised is required, this hint and the one for unquantised tones
        // never show together.
        const bool scoreDiff = recogMode && quantised && doc && view->viewSettings().showTones
            && doc->result().differsFromScore();
        m_hintScoreDiffWidget->setVisible(scoreDiff);
        // The widget is given the view only when it is to be shown; while hidden it is not told
        // about view changes.
        if (scoreDiff)
            m_hintScoreDiffWidget->setView(view);
    }

    // 4. Unquantised tones.
    if (m_hintUnquantLabel)
        m_hintUnquantLabel->setVisible(recogMode && !quantised);

    // 5.
    updateRecogProgressW();
}

void EditManager::updateRecogProgressW()
{
    // The pointer is guarded because a host may have deleted the bar, and progress signals can
    // still arrive after that.
    if (!m_recogProgressBar)
        return;
    RecogEditor* editor = m_currRecogDoc ? m_currRecogDoc->editor() : nullptr;
    // Without a transcription document or its editor the bar is hidden and keeps its last value.
    m_recogProgressBar->setVisible(editor && editor->isFinishing());
    // Turns the fraction into a whole step, rounded to the nearest: with a maximum of 100, 0.426
    // gives floor(43.1) = 43 and 0.424 gives floor(42.9) = 42.
    if (editor)
        m_recogProgressBar->setValue(int(std::floor(editor->finishingProgress() * m_recogProgressBar->maximum() + 0.5)));
}
