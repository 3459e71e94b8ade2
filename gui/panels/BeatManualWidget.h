#pragma once

#include "rubric/RubricContentWidget.h"

#include <QPointer>

#include <memory>

class HelpField;
class RecogDoc;
class RecogView;

// Rubric panel "Anleitung" of the bar-line display mode: how to get correct
// bar lines and beats (time signature, tempo range, beat markers), with the
// full instructions behind a help field. Shown only in the bar-line mode.
class BeatManualWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    explicit BeatManualWidget(QWidget* parent = nullptr);
    ~BeatManualWidget() override;

    QSize sizeHint() const override;
    // view null: forgets document and view and hides; else shown exactly in
    // the bar-line display mode. The change mask is not looked at.
    void updateGui(RecogView* view, int changeMask = 0);

    HelpField* infoField() const;

private:
    struct Form;
    std::unique_ptr<Form> m_form;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
};
