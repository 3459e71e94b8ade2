#pragma once

#include "rubric/RubricContentWidget.h"

#include <QPointer>

#include <memory>

class QComboBox;
class QSpinBox;
class QToolButton;
class RecogDoc;
class RecogView;
class TempoRangeMenu;

// Rubric panel "Takt und Tempo" of the bar-line display mode: the time
// signature of the beat table (each change one undo step "Takt") and the
// tempo range, edited in the tempo-range popup that the button opens.
class MusicTimeWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    explicit MusicTimeWidget(QWidget* parent = nullptr);
    ~MusicTimeWidget() override;

    // view null: forgets document and view and hides; shown only in the
    // bar-line display mode, with the beat table's values. The change mask
    // is not looked at.
    void updateGui(RecogView* view, int changeMask = 0);

    QSpinBox* numeratorBox() const;
    QComboBox* denominatorBox() const;
    QToolButton* tempoRangeButton() const;
    TempoRangeMenu* tempoRangePopup() const { return m_tempoRangePopup; }
    QWidget* tempoRangeMenu() const { return m_tempoRangeMenu; }

public slots:
    void on_spTimeNum();
    void on_cbTimeDenom();

private:
    // Files the time signature of the boxes as one step "Takt".
    void applyMusicTime();

    struct Form;
    std::unique_ptr<Form> m_form;
    QWidget* m_tempoRangeMenu = nullptr;
    TempoRangeMenu* m_tempoRangePopup = nullptr;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
};
