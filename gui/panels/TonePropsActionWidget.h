#pragma once

#include "rubric/RubricContentWidget.h"

#include <QPointer>

#include <memory>

class RecogDoc;
class RecogView;

// Side panel "Aktionen": delete, cut, copy, paste, join and quantise the
// marked tones, through the edit manager's actions. Shown while tones are
// marked.
class TonePropsActionWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    explicit TonePropsActionWidget(QWidget* parent = nullptr);
    ~TonePropsActionWidget() override;

    void updateGui(RecogView* view, int changeMask);

private:
    struct Form;
    std::unique_ptr<Form> m_form;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
};
