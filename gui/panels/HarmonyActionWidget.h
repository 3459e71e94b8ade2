#pragma once

#include "rubric/RubricContentWidget.h"

#include <QPointer>

#include <memory>

class RecogDoc;
class RecogView;

namespace VezEdaviv {
class ActionToolButton;
}

// Rubric panel "Aktionen" of marked harmonies: delete, cut, copy, paste and
// recognition from the tone carpet as buttons mirroring the edit manager's
// actions.
class HarmonyActionWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    explicit HarmonyActionWidget(QWidget* parent = nullptr);
    ~HarmonyActionWidget() override;

    void updateGui(RecogView* view);

private:
    struct Form;
    std::unique_ptr<Form> m_form;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
};
