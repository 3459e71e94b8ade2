#pragma once

#include "rubric/RubricContentWidget.h"

#include <QPointer>

#include <memory>

class RecogDoc;
class RecogView;

// Side panel "Tonhöhe": the marked tones a semitone or an octave up or down
// and written flat or sharp, through the edit manager's actions. Shown
// while tones are marked.
class TonePropsPitchWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    explicit TonePropsPitchWidget(QWidget* parent = nullptr);
    ~TonePropsPitchWidget() override;

    void updateGui(RecogView* view, int changeMask);

private:
    struct Form;
    std::unique_ptr<Form> m_form;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
};
