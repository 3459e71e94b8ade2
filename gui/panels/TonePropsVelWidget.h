#pragma once

#include "rubric/RubricContentWidget.h"

#include <QPointer>

#include <memory>

class RecogDoc;
class RecogView;

// Side panel "Anschlag": the velocity of the marked tones; the field takes
// arithmetic in x, each tone's own velocity, and files one undo step.
// Shown while tones are marked.
class TonePropsVelWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    explicit TonePropsVelWidget(QWidget* parent = nullptr);
    ~TonePropsVelWidget() override;

    void updateGui(RecogView* view, int changeMask);

protected slots:
    void on_edVel();

private:
    struct Form;
    std::unique_ptr<Form> m_form;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
};
