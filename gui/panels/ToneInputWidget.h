#pragma once

#include "rubric/RubricContentWidget.h"

#include <QPointer>

class HelpField;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class RecogDoc;
class RecogView;

namespace VezEdaviv {
class ActionToolButton;
}

// Rubric panel "Töne eingeben" of the post-processing mode: the voice that
// receives new tones (the anchor voice of the view's selection) and mirrors
// of the edit manager's note-input actions (octave, duration, dot,
// accidental, paste), with a short guide to the three ways of entering tones
// and the keys currently assigned to note input.
class ToneInputWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    explicit ToneInputWidget(QWidget* parent = nullptr);
    ~ToneInputWidget() override;

    // Shown in display mode 2 of the view only. Of changeMask only the
    // voice-table bit (0x10) is read: the voice list is rebuilt after a change
    // of the voice table and whenever the panel comes back.
    void updateGui(RecogView* view, int changeMask);

private slots:
    void on_cbVoice(int nInd);
    void on_buConfigKeyboard();

private:
    struct Form
    {
        QVBoxLayout* verticalLayout = nullptr;
        QGridLayout* gridLayout = nullptr;
        QLabel* label_4 = nullptr;
        QHBoxLayout* horizontalLayout_7 = nullptr;
        QComboBox* cbVoice = nullptr;
        QLabel* label_3 = nullptr;
        QHBoxLayout* horizontalLayout_3 = nullptr;
        VezEdaviv::ActionToolButton* buOctM2 = nullptr;
        VezEdaviv::ActionToolButton* buOctM1 = nullptr;
        VezEdaviv::ActionToolButton* buOct0 = nullptr;
        VezEdaviv::ActionToolButton* buOct1 = nullptr;
        VezEdaviv::ActionToolButton* buOct2 = nullptr;
        HelpField* hfOct = nullptr;
        QFrame* line_2 = nullptr;
        QLabel* label = nullptr;
        QHBoxLayout* horizontalLayout = nullptr;
        VezEdaviv::ActionToolButton* buDur32 = nullptr;
        VezEdaviv::ActionToolButton* buDur16 = nullptr;
        VezEdaviv::ActionToolButton* buDur8 = nullptr;
        VezEdaviv::ActionToolButton* buDur4 = nullptr;
        VezEdaviv::ActionToolButton* buDur2 = nullptr;
        VezEdaviv::ActionToolButton* buDur1 = nullptr;
        VezEdaviv::ActionToolButton* buDot = nullptr;
        QLabel* label_2 = nullptr;
        QHBoxLayout* horizontalLayout_2 = nullptr;
        VezEdaviv::ActionToolButton* buAlterM1 = nullptr;
        VezEdaviv::ActionToolButton* buAlter0 = nullptr;
        VezEdaviv::ActionToolButton* buAlter1 = nullptr;
        QFrame* line = nullptr;
        QHBoxLayout* horizontalLayout_4 = nullptr;
        QLabel* label_5 = nullptr;
        QHBoxLayout* horizontalLayout_5 = nullptr;
        QLabel* label_7 = nullptr;
        QHBoxLayout* horizontalLayout_9 = nullptr;
        QLabel* label_8 = nullptr;
        HelpField* hfMouse = nullptr;
        QHBoxLayout* horizontalLayout_6 = nullptr;
        QLabel* lbInfoKeyboard = nullptr;
        QToolButton* buConfigKeyboard = nullptr;
        QHBoxLayout* horizontalLayout_8 = nullptr;
        QLabel* label_6 = nullptr;
        VezEdaviv::ActionToolButton* buPaste = nullptr;
    };
    void setupUi();
    void retranslateUi();
    void bindActions();

    Form m_form;
    QString m_keysTemplate;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
    bool m_needsRefill = true;
};
