#pragma once

#include "rubric/RubricContentWidget.h"

#include <QPointer>

class HelpField;
class QLabel;
class QToolButton;
class QWidget;
class RecogDoc;
class RecogOpParamsDrag;
class RecogParams;
class RecogView;

namespace VezEdaviv {
class QSliderX;
class Switch;
} // namespace VezEdaviv

// Rubric panel "Empfindlichkeit" of the recognition mode: the general volume
// threshold (for instruments or, where the instrument set keeps singing
// apart, for singing), the details level and the recognition of unknown
// timbres. Every change is one undoable step "Empfindlichkeit"; a slider drag
// from press to release is one step.
class RecogSensitivityWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    explicit RecogSensitivityWidget(QWidget* parent = nullptr);
    ~RecogSensitivityWidget() override;

    // Shows the panel in display mode 1 of the view and refills it; hides it
    // otherwise. The change mask is not looked at.
    void updateGui(RecogView* view, int changeMask);

    // Whether the threshold slider edits the singing threshold.
    bool showsSinging() const { return m_showSinging; }

    // The volume-threshold slider: 0 .. 200 on a logarithmic scale from 0.02
    // to 50, ticks every 20, the centre tick at 100; a click sets the value.
    static void initVolThreshFSlider(VezEdaviv::QSliderX* slider);
    // The details slider: 0 .. 40, ticks every 10, the centre tick at 20.
    static void initDetailsSlider(VezEdaviv::QSliderX* slider);
    // The document's instrument set keeps a separate singing class.
    static bool hasSingingThreshold(const RecogDoc* doc);
    // The singing threshold of params when the document has one and
    // showSinging is set, else the instruments threshold.
    static double& volThreshFRef(const RecogDoc* doc, bool showSinging, RecogParams& params);
    // "Lautstärkeschwelle:" without a singing threshold, else the label of
    // the chosen kind.
    static QString volThreshFLabel(const RecogDoc* doc, bool showSinging);
    // Runs the threshold-kind menu ("Instrumente", "Gesang") below anchor and
    // stores the choice; closing it without a choice keeps it.
    static void execVolThreshFMenu(QWidget* anchor, bool& showSinging);

private slots:
    void on_buVolThreshF();
    void _on_slVolThreshF_value(int nValue);
    void _on_slVolThreshF_pressed();
    void _on_slVolThreshF_released();
    void _on_slSharpness_value(int nValue);
    void _on_slSharpness_pressed();
    void _on_slSharpness_released();
    void on_chkAnyTimbre(bool bChecked);

private:
    struct Form
    {
        QLabel* lbVolThreshF = nullptr;
        QToolButton* buVolThreshF = nullptr;
        HelpField* hfInfo = nullptr;
        VezEdaviv::QSliderX* slVolThreshF = nullptr;
        QLabel* label_4 = nullptr;
        QLabel* label_5 = nullptr;
        QLabel* label = nullptr;
        VezEdaviv::QSliderX* slSharpness = nullptr;
        QLabel* label_2 = nullptr;
        QLabel* label_3 = nullptr;
        QWidget* wiAnyTimbre = nullptr;
        VezEdaviv::Switch* chkAnyTimbre = nullptr;
        HelpField* hfAnyTimbre = nullptr;
    };
    void setupUi();
    void beginStep();
    void endStep();
    // One value change inside a step: the new parameters, the empty
    // selection, the status text (none when empty).
    void applyParams(const RecogParams& params, const QString& info);

    Form m_form;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
    bool m_showSinging = false;
    int m_stepDepth = 0;
    RecogOpParamsDrag* m_stepOp = nullptr;
};
