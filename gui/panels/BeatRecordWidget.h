#pragma once

#include "rubric/RubricContentWidget.h"

#include <QPointer>

#include <memory>

class RecogDoc;
class RecogView;

// Rubric panel "Taktschläge-Klopfen" of the bar-line display mode: the steps
// of tapping the beats with the sound bar's command (which files the tapped
// beats itself). Only instructions; shown only in the bar-line mode.
class BeatRecordWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    explicit BeatRecordWidget(QWidget* parent = nullptr);
    ~BeatRecordWidget() override;

    QSize sizeHint() const override;
    // As BeatManualWidget::updateGui.
    void updateGui(RecogView* view, int changeMask = 0);

private:
    struct Form;
    std::unique_ptr<Form> m_form;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
};
