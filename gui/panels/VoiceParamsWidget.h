#pragma once

#include "music/CQuantSettings.h"
#include "rubric/RubricContentWidget.h"

#include <QPointer>

class HelpField;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class QuantWidget;
class RecogDoc;
class RecogInstrSetWidget;
class RecogOpVoiceTabValuesDrag;
class RecogView;
class VoiceValues;

namespace VezEdaviv {
class QSliderX;
class QStackedWidgetX;
class Switch;
} // namespace VezEdaviv

// Rubric panel with the recognition settings of one voice of the
// transcription (its type, timbres, chords, octaves, character, threshold,
// quantisation, accompaniment), titled with the voice's name in its colour.
// The switch in the title bar turns the voice's recognition on or off. Every
// change is one undoable step; a slider drag from press to release is one
// step. Whether the panel is expanded travels with the voice's user data
// into the project and is no edit step.
class VoiceParamsWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    VoiceParamsWidget(int voiceIndex, QWidget* parent = nullptr);
    ~VoiceParamsWidget() override;

    int voiceIndex() const { return m_voiceIndex; }
    // The recognition switch in the title bar.
    VezEdaviv::Switch* activeSwitch() const { return m_chkActive; }
    // The instrument choice of the timbre menu.
    RecogInstrSetWidget* instrSetWidget() const { return m_instrSetWidget; }

    // Shown in display mode 1 while the voice exists; refilled when the
    // voice table changed (bit 16 of the change mask) or after being hidden.
    void updateGui(RecogView* view, int changeMask);

private slots:
    void on_rubricExpandedChanged(bool bExpanded);
    void on_chkActive(bool bChecked);
    void on_cbType();
    void on_buInstrSet();
    void on_instrChanged();
    void on_chordsChanged();
    void on_octChanged();
    void on_chkCharacter(bool bChecked);
    void _on_slCharactPerc_value(int nValue);
    void _on_slCharactPerc_pressed();
    void _on_slCharactPerc_released();
    void on_chkVolThreshF(bool bChecked);
    void _on_slVolThreshF_value(int nValue);
    void _on_slVolThreshF_pressed();
    void _on_slVolThreshF_released();
    void on_chkQuant(bool bChecked);
    void on_quantChanged(const CQuantSettings& quant);
    void on_chkAccLowerVoice(bool bChecked);
    void on_singingOctChanged();
    void on_chkSingingVolThreshF(bool bChecked);
    void _on_slSingingVolThreshF_value(int nValue);
    void _on_slSingingVolThreshF_pressed();
    void _on_slSingingVolThreshF_released();
    void on_chkSingingDetails(bool bChecked);
    void _on_slSingingDetails_value(int nValue);
    void _on_slSingingDetails_pressed();
    void _on_slSingingDetails_released();
    void on_chkSingingQuant(bool bChecked);
    void on_singingQuantChanged(const CQuantSettings& quant);
    void on_cbAccPreset();
    void on_accChanged();
    void on_accForMelChanged();

private:
    struct Form
    {
        QComboBox* cbType = nullptr;
        HelpField* hfType = nullptr;
        VezEdaviv::QStackedWidgetX* wiStack = nullptr;
        // ensemble page
        QLabel* lbInstrSet = nullptr;
        QPushButton* buInstrSet = nullptr;
        HelpField* hfInstrSet = nullptr;
        QComboBox* cbInstrGroup = nullptr;
        HelpField* hfInstrGroup = nullptr;
        VezEdaviv::Switch* chkChords = nullptr;
        QWidget* wiChordsContainer = nullptr;
        QSpinBox* spChordsMaxTones = nullptr;
        QComboBox* cbChordsMaxInterval = nullptr;
        VezEdaviv::Switch* chkChordsOnlyLongDur = nullptr;
        QComboBox* cbChordsOnlyDurMin = nullptr;
        QFrame* lineOct = nullptr;
        QFrame* frmOct = nullptr;
        VezEdaviv::Switch* chkOct = nullptr;
        QWidget* wiOctContainer = nullptr;
        QSpinBox* spOctNums = nullptr;
        QFrame* lineCharacter = nullptr;
        QFrame* frmCharacter = nullptr;
        VezEdaviv::Switch* chkCharacter = nullptr;
        HelpField* hfCharacter = nullptr;
        QWidget* wiCharacterContainer = nullptr;
        VezEdaviv::QSliderX* slCharactPerc = nullptr;
        QFrame* lineVolThreshF = nullptr;
        QFrame* frmVolThreshF = nullptr;
        VezEdaviv::Switch* chkVolThreshF = nullptr;
        QWidget* wiVolThreshFContainer = nullptr;
        VezEdaviv::QSliderX* slVolThreshF = nullptr;
        VezEdaviv::Switch* chkQuant = nullptr;
        QWidget* wiQuantContainer = nullptr;
        QuantWidget* wiQuant = nullptr;
        QFrame* lineAccLowerVoice = nullptr;
        QFrame* frmAccLowerVoice = nullptr;
        VezEdaviv::Switch* chkAccLowerVoice = nullptr;
        HelpField* hfAccLowerVoice = nullptr;
        // singing page
        VezEdaviv::Switch* chkSingingOct = nullptr;
        QWidget* wiSingingOctContainer = nullptr;
        QSpinBox* spSingingOctNums = nullptr;
        VezEdaviv::Switch* chkSingingVolThreshF = nullptr;
        QWidget* wiSingingVolThreshFContainer = nullptr;
        VezEdaviv::QSliderX* slSingingVolThreshF = nullptr;
        VezEdaviv::Switch* chkSingingDetails = nullptr;
        QWidget* wiSingingDetailsContainer = nullptr;
        VezEdaviv::QSliderX* slSingingDetails = nullptr;
        VezEdaviv::Switch* chkSingingQuant = nullptr;
        QWidget* wiSingingQuantContainer = nullptr;
        QuantWidget* wiSingingQuant = nullptr;
        // accompaniment pages
        QComboBox* cbAccPreset = nullptr;
        QLineEdit* edAccPattern = nullptr;
        HelpField* hfAcc = nullptr;
        QSpinBox* spAccForMelMaxTones = nullptr;
        QComboBox* cbAccForMelMaxInterval = nullptr;
        VezEdaviv::Switch* chkAccForMelOnlyLongDur = nullptr;
        QComboBox* cbAccForMelOnlyDurMin = nullptr;
    };
    void setupUi();
    QWidget* setupEnsemblePage();
    QWidget* setupSingingPage();
    QWidget* setupAccPage();
    QWidget* setupAccForMelPage();
    void setTexts();
    void makeConnections();
    void refill();

    // The voice's current record (valid only while it exists).
    bool hasVoice() const;
    VoiceValues currentValues() const;
    void beginStep();
    void applyValues(const VoiceValues& values);
    void endStep(const QString& text);
    // beginStep, applyValues, endStep.
    void fileValues(const VoiceValues& values, const QString& text);
    void showInfo(const QString& text);

    Form m_form;
    VezEdaviv::Switch* m_chkActive = nullptr;
    QWidget* m_instrMenu = nullptr;
    RecogInstrSetWidget* m_instrSetWidget = nullptr;
    int m_voiceIndex = 0;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
    int m_stepDepth = 0;
    RecogOpVoiceTabValuesDrag* m_stepOp = nullptr;
    bool m_dirty = false;
};
