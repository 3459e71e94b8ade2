#pragma once

#include "rubric/RubricContentWidget.h"

#include <QPointer>

#include <memory>

class QRadioButton;
class RecogDoc;
class RecogView;

namespace VezEdaviv {
class ActionPushButton;
}

// Rubric panel "Eigenschaften" of the selected beat markers: whether they fix
// a bar line or any beat (through the edit manager's checkable actions, so
// that markers of both types leave both buttons unchecked), and a button
// that deletes them through the edit manager's delete action.
class BeatMarkerPropsWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    explicit BeatMarkerPropsWidget(QWidget* parent = nullptr);
    ~BeatMarkerPropsWidget() override;

    // Shown while the view's selection holds beat markers, hidden with other
    // objects selected; an empty selection or no view leaves the visibility
    // alone (the dock page is not shown then).
    void updateGui(RecogView* view, int changeMask = 0);

    QRadioButton* typeBarButton() const;
    QRadioButton* typeBeatButton() const;
    VezEdaviv::ActionPushButton* deleteButton() const;

public slots:
    void on_rbTypeBar();
    void on_rbTypeBeat();

private:
    struct Form;
    std::unique_ptr<Form> m_form;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
};
