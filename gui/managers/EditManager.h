#pragma once

#include "edit/EditInputState.h"
#include "settings/EditManagConfig.h"
#include "music/CFraction.h"
#include "sound/FeedbackTone.h"

#include <QLabel>
#include <QList>
#include <QProgressBar>
#include <QObject>
#include <QPointer>
#include <QVector>

class AbstractDoc;
class AbstractView;
class BeatHelperWidget;
class BeatManualWidget;
class BeatMarkerPropsWidget;
class BeatRecordWidget;
class HarmonyActionWidget;
class HarmonyInputWidget;
class HarmonyParamsWidget;
class HarmonyPropsWidget;
class HintScoreDiffWidget;
class MusicTimeWidget;
class QAction;
class QKeyEvent;
class QWidget;
class RecogArrangeWidget;
class RecogDoc;
class RecogQuantWidget;
class RecogSel;
class RecogSensitivityWidget;
class RecogTuneKeyWidget;
class RecogView;
class SelNoneTitleWidget;
class SelTitleWidget;
class ShiftKeyTracker;
class ToneInputWidget;
class TonePropsActionWidget;
class TonePropsPitchWidget;
class TonePropsTimeWidget;
class TonePropsVelWidget;
class TonePropsVoiceWidget;
class VoiceParamsWidget;
class VoicesEditWidget;
class VoicesManualWidget;
class VoicesTemplateWidget;
class VoicesTitleWidget;
class WorkRasterWidget;

// Owns the editing commands of the transcription views: one action per edit
// command and 30 voice-assignment actions, kept enabled, checked and labelled
// in step with the current transcription view, its selection and its
// document; each triggered action becomes one undoable edit of the document.
// Also owns the note-input state, the note-input key configuration, the hint
// labels and the recognition progress bar that the main window shows, and the
// place of the side panels of the docks.
//
// Other parts of the user interface create no edit actions of their own: they
// take the manager's actions by number (action) and place them.
class EditManager : public QObject
{
    Q_OBJECT
public:
    // Stores itself in owner (the GUI object's guarded pointer) first.
    explicit EditManager(QPointer<EditManager>* owner = nullptr);
    ~EditManager() override;

    enum ActionIndex {
        ActUndo = 0,
        ActUndoMenu = 1,
        ActRedo = 2,
        ActOpProtocol = 3,
        ActBeatMarkerBar = 4,
        ActBeatMarkerBeat = 5,
        ActToneUp = 6,
        ActToneDown = 7,
        ActToneOctUp = 8,
        ActToneOctDown = 9,
        ActToneAlterM1 = 10,
        ActToneAlter1 = 11,
        ActToneDur1 = 12, // 12 .. 17: 1/1 .. 1/32
        ActToneDur32 = 17,
        ActToneDot = 18,
        ActToneTriplet = 19,
        ActToneMakeHalf = 20,
        ActToneMakeDouble = 21,
        ActToneJoin = 22,
        ActToneQuant = 23,
        ActHarmonyRecog = 24,
        ActHarmonyPlay = 25,
        ActDelete = 26,
        ActBackspace = 27,
        ActCut = 28,
        ActCopy = 29,
        ActPaste = 30,
        ActSelectAll = 31,
        ActInputOctM2 = 32, // 32 .. 36: octave -2 .. +2
        ActInputOctP2 = 36,
        ActInputDur1 = 37, // 37 .. 42: 1/1 .. 1/32
        ActInputDur32 = 42,
        ActInputDot = 43,
        ActInputAlterM1 = 44,
        ActInputAlter0 = 45,
        ActInputAlter1 = 46,
        ActionCount = 47
    };
    static constexpr int voiceActionCount = 30;

    QAction* action(int index) const { return m_actions.value(index); }
    QList<QAction*> voiceActions() const { return m_voiceActions; }

    EditInputState inputState() const { return m_inputState; }
    void setInputState(const EditInputState& state);
    EditManagConfig config() const { return m_config; }
    void setConfig(const EditManagConfig& config);

    // Empties the selection of the current transcription view (Escape).
    void clearSelection();
    void setVoicesEditExpanded(bool expanded);

    // The hint widgets and the progress bar of the main window.
    QLabel* hintInvalidBeatsLabel() const { return m_hintInvalidBeatsLabel; }
    QLabel* hintInvalidTapsLabel() const { return m_hintInvalidTapsLabel; }
    QLabel* hintUnquantLabel() const { return m_hintUnquantLabel; }
    QProgressBar* recogProgressBar() const { return m_recogProgressBar; }
    // The side panels of the docks and the score-difference hint (null before
    // the panels are created; their hosts leave a null panel's place empty).
    HintScoreDiffWidget* hintScoreDiffWidget() const { return m_hintScoreDiffWidget; }
    VoicesTitleWidget* voicesTitleWidget() const { return m_voicesTitleWidget; }
    VoicesTemplateWidget* voicesTemplateWidget() const { return m_voicesTemplateWidget; }
    VoicesEditWidget* voicesEditWidget() const { return m_voicesEditWidget; }
    VoicesManualWidget* voicesManualWidget() const { return m_voicesManualWidget; }
    SelNoneTitleWidget* selNoneTitleWidget() const { return m_selNoneTitleWidget; }
    BeatManualWidget* beatManualWidget() const { return m_beatManualWidget; }
    MusicTimeWidget* musicTimeWidget() const { return m_musicTimeWidget; }
    BeatRecordWidget* beatRecordWidget() const { return m_beatRecordWidget; }
    BeatHelperWidget* beatHelperWidget() const { return m_beatHelperWidget; }
    RecogTuneKeyWidget* recogTuneKeyWidget() const { return m_recogTuneKeyWidget; }
    RecogSensitivityWidget* recogSensitivityWidget() const { return m_recogSensitivityWidget; }
    RecogArrangeWidget* recogArrangeWidget() const { return m_recogArrangeWidget; }
    RecogQuantWidget* recogQuantWidget() const { return m_recogQuantWidget; }
    QList<VoiceParamsWidget*> voiceParamsWidgets() const { return m_voiceParamsWidgets; }
    HarmonyParamsWidget* harmonyParamsWidget() const { return m_harmonyParamsWidget; }
    WorkRasterWidget* workRasterWidget() const { return m_workRasterWidget; }
    ToneInputWidget* toneInputWidget() const { return m_toneInputWidget; }
    HarmonyInputWidget* harmonyInputWidget() const { return m_harmonyInputWidget; }
    SelTitleWidget* selTitleWidget() const { return m_selTitleWidget; }
    BeatMarkerPropsWidget* beatMarkerPropsWidget() const { return m_beatMarkerPropsWidget; }
    TonePropsVoiceWidget* tonePropsVoiceWidget() const { return m_tonePropsVoiceWidget; }
    TonePropsTimeWidget* tonePropsTimeWidget() const { return m_tonePropsTimeWidget; }
    TonePropsPitchWidget* tonePropsPitchWidget() const { return m_tonePropsPitchWidget; }
    TonePropsVelWidget* tonePropsVelWidget() const { return m_tonePropsVelWidget; }
    TonePropsActionWidget* tonePropsActionWidget() const { return m_tonePropsActionWidget; }
    HarmonyPropsWidget* harmonyPropsWidget() const { return m_harmonyPropsWidget; }
    HarmonyActionWidget* harmonyActionWidget() const { return m_harmonyActionWidget; }
    SelNoneTitleWidget* selNoneTitleWidget2() const { return m_selNoneTitleWidget2; }
    WorkRasterWidget* workRasterWidget2() const { return m_workRasterWidget2; }

    // What the refreshes last found.
    AbstractView* currView() const;
    RecogView* currRecogView() const;
    RecogDoc* currRecogDoc() const;
    // Common base note value and duration factor of the selected tones
    // (-1/1: none), as the last updateActions found them.
    CFraction selToneBase() const { return m_selToneBase; }
    CFraction selToneFactor() const { return m_selToneFactor; }

    // Keyboard tone entry. The transcription view hands every key press and
    // release to these first. A press is consumed (true) when it enters or
    // removes a tone: an unmodified letter (Shift only chooses the octave) of
    // the input scale, in a view that can be edited, with no drag running
    // and nothing or tones selected. A release is never consumed. Both
    // refresh the octave shift of the Shift keys.
    bool handleKeyPress(QKeyEvent* e);
    bool handleKeyRelease(QKeyEvent* e);
    // Enters the tone of step k (0 = C .. 6 = B) of the note-input state at
    // the tone cursor of the current transcription view as one undo step:
    // it replaces the selected tones, joins a tone beginning at the cursor
    // as a chord note with its length, or removes a tone of the same pitch
    // beginning there. Outside the piece or the document's pitch range
    // nothing happens.
    void doToneInput(int k);
    // The tones the last entry sounded (or would have, with the feedback
    // switched off): the chord at the entry's position in its voice.
    QList<FeedbackTone> toneInputFeedback() const { return m_toneInputFeedback; }

    // How the Shift keys are followed: the tracker sees every key event of
    // the application (tests reach it here).
    ShiftKeyTracker* shiftKeyTracker() const { return m_shiftTracker; }

signals:
    void si_inputStateChanged(const EditInputState& state);
    void si_configChanged(const EditManagConfig& config);

public slots:
    void on_docCreated(AbstractDoc* pDoc);
    void on_docChanged(int nFlags);
    void on_docUndoRedoChanged();
    void on_docFinishingChanged(bool bFinishing);
    void on_docFinishingProgressChanged(double dProgress);
    void on_viewCreated(AbstractView* pView);
    void on_currViewChanged();
    void on_wizardModeChanged();
    void on_displayModeChanged();
    void on_viewSettingsChanged();
    void on_soundSettingsChanged();
    void on_selectionChanged();
    void on_toneEditSettingsChanged();
    void on_clipboardChanged();
    void on_soundStateChanged();

    void on_undo();
    void on_redo();
    void on_opProtocol();
    void on_beatMarkerBar();
    void on_beatMarkerBeat();
    void on_toneVoice();
    void on_toneUp();
    void on_toneDown();
    void on_toneOctUp();
    void on_toneOctDown();
    void on_toneAlterM1();
    void on_toneAlter1();
    void on_toneDur();
    void on_toneDot(bool bChecked);
    void on_toneTriplet(bool bChecked);
    void on_toneMakeHalf();
    void on_toneMakeDouble();
    void on_toneJoin();
    void on_toneQuant();
    void on_harmonyRecog();
    void on_harmonyPlay();
    void on_delete();
    void on_backspace();
    void on_cut();
    void on_copy();
    void on_paste();
    void on_selectAll();

    void on_inputOct();
    void on_inputDur();
    void on_inputDot();
    void on_inputAlter();

    void readSettings();
    void writeSettings();
    void createActions();
    void updateActions();
    void createWidgets();
    // flags: the document's change mask; -1 all, 0 none.
    void updateWidgets(int flags);
    void updateRecogProgressW();
    void updateCurrViewsDocs();
    // Sets the octave shift from the Shift keys held now.
    void updateEditInputShiftState();

private:
    friend class ShiftKeyTracker;
    // The octave shift for Shift held (or not) with the left key down (or
    // not); applied as updateEditInputShiftState does.
    void applyShift(bool shiftDown, bool leftDown);
    void updateDurationActions(bool quantised, bool canEdit);
    void updatePitchActions(bool canEdit);
    void afterInputChange();
    // Gives the edited selection back to the view.
    void setViewSelection(const RecogSel& sel, bool adapt, unsigned flags);
    void scaleDurations(CFraction factor, bool fromRunStart, const QString& text);
    void deleteForward(bool backward);
    bool editBlocked() const;
    // The tone-entry key index of a key press, or -1 when the press enters
    // no tone (the view, its selection and the key as handleKeyPress asks).
    int toneInputKey(QKeyEvent* e) const;
    // The octave shift after a key event.
    void updateShiftFromKey(QKeyEvent* e);

    QVector<QAction*> m_actions;
    QList<QAction*> m_voiceActions;
    EditInputState m_inputState;
    EditManagConfig m_config;
    QPointer<AbstractView> m_currView;
    QPointer<RecogView> m_currRecogView;
    QPointer<RecogDoc> m_currRecogDoc;
    CFraction m_selToneBase = CFraction(0, 1);
    CFraction m_selToneFactor = CFraction(0, 1);
    ShiftKeyTracker* m_shiftTracker = nullptr;
    QList<FeedbackTone> m_toneInputFeedback;

    // Widgets, in the order the docks and the main window list them.
    QWidget* m_widgetParent = nullptr;
    VoicesTitleWidget* m_voicesTitleWidget = nullptr;
    VoicesTemplateWidget* m_voicesTemplateWidget = nullptr;
    VoicesEditWidget* m_voicesEditWidget = nullptr;
    VoicesManualWidget* m_voicesManualWidget = nullptr;
    SelNoneTitleWidget* m_selNoneTitleWidget = nullptr;
    BeatManualWidget* m_beatManualWidget = nullptr;
    MusicTimeWidget* m_musicTimeWidget = nullptr;
    BeatRecordWidget* m_beatRecordWidget = nullptr;
    BeatHelperWidget* m_beatHelperWidget = nullptr;
    RecogTuneKeyWidget* m_recogTuneKeyWidget = nullptr;
    RecogSensitivityWidget* m_recogSensitivityWidget = nullptr;
    RecogArrangeWidget* m_recogArrangeWidget = nullptr;
    RecogQuantWidget* m_recogQuantWidget = nullptr;
    QList<VoiceParamsWidget*> m_voiceParamsWidgets;
    HarmonyParamsWidget* m_harmonyParamsWidget = nullptr;
    WorkRasterWidget* m_workRasterWidget = nullptr;
    ToneInputWidget* m_toneInputWidget = nullptr;
    HarmonyInputWidget* m_harmonyInputWidget = nullptr;
    SelTitleWidget* m_selTitleWidget = nullptr;
    BeatMarkerPropsWidget* m_beatMarkerPropsWidget = nullptr;
    TonePropsVoiceWidget* m_tonePropsVoiceWidget = nullptr;
    TonePropsTimeWidget* m_tonePropsTimeWidget = nullptr;
    TonePropsPitchWidget* m_tonePropsPitchWidget = nullptr;
    TonePropsVelWidget* m_tonePropsVelWidget = nullptr;
    TonePropsActionWidget* m_tonePropsActionWidget = nullptr;
    HarmonyPropsWidget* m_harmonyPropsWidget = nullptr;
    HarmonyActionWidget* m_harmonyActionWidget = nullptr;
    SelNoneTitleWidget* m_selNoneTitleWidget2 = nullptr;
    WorkRasterWidget* m_workRasterWidget2 = nullptr;
    // Guarded: the main window and the assistant take them over and may
    // delete them before the manager goes.
    QPointer<QLabel> m_hintInvalidBeatsLabel;
    QPointer<QLabel> m_hintInvalidTapsLabel;
    HintScoreDiffWidget* m_hintScoreDiffWidget = nullptr;
    QPointer<QLabel> m_hintUnquantLabel;
    QPointer<QProgressBar> m_recogProgressBar;
};
