#pragma once

#include "rubric/RubricContentWidget.h"

#include <QPointer>

class HelpField;
class QLabel;
class RecogDoc;
class RecogOpParamsDrag;
class RecogView;

namespace VezEdaviv {
class QSliderX;
}

// Rubric panel "Tonauswahl" of the neural recognition methods: four sliders
// weigh loud, high and low tones and line formation in the choice of the
// ensemble voices' tones. A slider drag from press to release is one undo
// step "Tonauswahl", a keyboard or wheel change a step of its own.
class RecogArrangeWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    explicit RecogArrangeWidget(QWidget* parent = nullptr);
    ~RecogArrangeWidget() override;

    // Shown in display mode 1 for the recognition methods 4 and 5 only.
    void updateGui(RecogView* view, int changeMask);

    // The sliders in the order loud, high, low tones, line formation.
    static constexpr int sliderCount = 4;
    VezEdaviv::QSliderX* slider(int index) const { return m_sliders[index]; }

private slots:
    void _on_slider_value(int nValue);
    void _on_slider_pressed();
    void _on_slider_released();

private:
    void setupUi();
    void beginDrag();
    void endDrag();

    VezEdaviv::QSliderX* m_sliders[sliderCount] = {};
    QLabel* m_labels[sliderCount] = {};
    HelpField* m_hfInfo = nullptr;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
    int m_dragCount = 0;
    RecogOpParamsDrag* m_dragOp = nullptr;
};
