#pragma once

#include "panels/CQuantGuiGroup.h"
#include "rubric/RubricContentWidget.h"

#include <QPointer>

class HelpField;
class QHBoxLayout;
class QVBoxLayout;
class QuantWidget;
class RecogDoc;
class RecogView;

namespace VezEdaviv {
class Switch;
}

// Rubric panel "Quantisierung" of the recognition mode: its switch turns the
// view's quantised tones on and off, its quantisation controls edit the
// document's quantisation as one undoable step.
class RecogQuantWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    explicit RecogQuantWidget(QWidget* parent = nullptr);
    ~RecogQuantWidget() override;

    // Shows the panel in display mode 1 of the view with the view's and the
    // document's state; hides it otherwise. Showing files nothing.
    void updateGui(RecogView* view, int changeMask);

private slots:
    void on_quantActive(bool bActive);
    void on_quantChanged(const CQuantSettings& quant);

private:
    struct Form
    {
        QVBoxLayout* verticalLayout = nullptr;
        QHBoxLayout* horizontalLayout = nullptr;
        VezEdaviv::Switch* chkActive = nullptr;
        HelpField* hfInfo = nullptr;
        QHBoxLayout* horizontalLayout_2 = nullptr;
        QuantWidget* wiQuant = nullptr;
    };
    void setupUi();
    void retranslateUi();

    Form m_form;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
};
