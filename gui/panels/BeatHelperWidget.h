#pragma once

#include "rubric/RubricContentWidget.h"

#include <QPointer>

#include <memory>

class RecogDoc;
class RecogView;

namespace VezEdaviv {
class Switch;
}

// Rubric panel "Grafische Hilfen" of the bar-line display mode: switches for
// the musical accents and the tempo curve. Both are view settings, not edits
// of the document: no undo step is filed.
class BeatHelperWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    explicit BeatHelperWidget(QWidget* parent = nullptr);
    ~BeatHelperWidget() override;

    // As BeatManualWidget::updateGui; when shown, the switches follow the
    // view's settings.
    void updateGui(RecogView* view, int changeMask = 0);

    VezEdaviv::Switch* musicAccentsSwitch() const;
    VezEdaviv::Switch* tempoCurveSwitch() const;

public slots:
    void on_chkMusicAccents(bool checked);
    void on_chkTempoCurve(bool checked);

private:
    struct Form;
    std::unique_ptr<Form> m_form;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
};
