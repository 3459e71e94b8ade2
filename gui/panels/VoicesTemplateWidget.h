#pragma once

#include "rubric/RubricContentWidget.h"

#include <QPointer>

class RecogDoc;
class RecogView;
class VoiceTemplateWidget;

// Rubric panel "Vorlage wählen" above the voice setup: the ensemble template
// chooser. Shown while a transcription view is current; the chooser is
// refreshed only after a change of the voice table, after which the
// enclosing rubric list takes its new height.
class VoicesTemplateWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    explicit VoicesTemplateWidget(QWidget* parent = nullptr);
    ~VoicesTemplateWidget() override;

    void updateGui(RecogView* view, int changeMask);

    VoiceTemplateWidget* templateWidget() const { return m_templateWidget; }

private:
    VoiceTemplateWidget* m_templateWidget = nullptr;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
};
