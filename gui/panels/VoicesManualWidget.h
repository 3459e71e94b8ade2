#pragma once

#include "rubric/RubricContentWidget.h"

#include <QPointer>

class QGridLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class RecogDoc;
class RecogView;

// Rubric panel "Hinweise" below the voice setup: four hint lines on setting
// up voices and a button to the help page. Shown while a transcription view
// is current.
class VoicesManualWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    explicit VoicesManualWidget(QWidget* parent = nullptr);
    ~VoicesManualWidget() override;

    void updateGui(RecogView* view, int changeMask);

private slots:
    void on_buHelp();

private:
    struct Form
    {
        QVBoxLayout* verticalLayout = nullptr;
        QGridLayout* gridLayout = nullptr;
        QLabel* label = nullptr;
        QLabel* label_2 = nullptr;
        QLabel* label_3 = nullptr;
        QLabel* label_4 = nullptr;
        QLabel* label_5 = nullptr;
        QLabel* label_6 = nullptr;
        QLabel* label_8 = nullptr;
        QLabel* label_7 = nullptr;
        QToolButton* buHelp = nullptr;
    };
    void setupUi();
    void retranslateUi();

    Form m_form;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
};
