#pragma once

#include "buttons/Switch.h"
#include "rubric/RubricContentWidget.h"

#include <QPointer>

#include <memory>

class HelpField;
class QSpinBox;
class RecogDoc;
class RecogOpHarmoniesParamsDrag;
class RecogView;

// Rubric panel "Harmonien" of the recognition mode: the switch in its title
// bar turns the harmony recognition on and off, the spin box sets how many
// harmonies the recognition places per bar. Each change is one undo step.
class HarmonyParamsWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    explicit HarmonyParamsWidget(QWidget* parent = nullptr);
    ~HarmonyParamsWidget() override;

    // Shown in display mode 1; the content is enabled only while the
    // harmony track is active. Showing files nothing.
    void updateGui(RecogView* view, int changeMask);

    VezEdaviv::Switch* activeSwitch() const { return m_swActive; }
    QSpinBox* harmoniesPerBarBox() const;

public slots:
    void on_chkActive(bool bOn);
    void on_spHarmoniesPerBar();

private:
    struct Form;
    std::unique_ptr<Form> m_form;
    QPointer<VezEdaviv::Switch> m_swActive;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
    int m_dragCount = 0;
    RecogOpHarmoniesParamsDrag* m_dragOp = nullptr;
};
