#pragma once

#include "rubric/RubricContentWidget.h"

#include <QPointer>

class HelpField;
class QComboBox;
class QGridLayout;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;
class QuantModeMenu;
class RecogDoc;
class RecogView;

namespace VezEdaviv {
class Switch;
}

// Rubric panel "Töne bearbeiten & eingeben": the work raster the tone
// boundaries snap to (note value and triplets) and the popup choosing
// between the quantised and the unquantised tones. Both are view settings;
// nothing here files an edit. One form sits on the no-selection page
// (display mode 2), the other on the selection page (tones selected); the
// selection form keeps its state while nothing is selected.
class WorkRasterWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    explicit WorkRasterWidget(bool bForSelection, QWidget* parent = nullptr);
    ~WorkRasterWidget() override;

    void updateGui(RecogView* view, int changeMask);

    bool isForSelection() const { return m_forSelection; }
    QuantModeMenu* quantMenu() const { return m_quantMenu; }
    QMenu* quantPopup() const { return m_quantPopup; }

private slots:
    void on_raster();
    void on_triplet(bool bOn);

private:
    struct Form
    {
        QVBoxLayout* verticalLayout = nullptr;
        QGridLayout* gridLayout = nullptr;
        QLabel* label = nullptr;
        QComboBox* cbRaster = nullptr;
        HelpField* hfWorkRaster = nullptr;
        VezEdaviv::Switch* chkTriplet = nullptr;
        QLabel* label_2 = nullptr;
        QToolButton* buQuantMode = nullptr;
        HelpField* hfQuantMode = nullptr;
    };
    void setupUi();
    void retranslateUi();

    const bool m_forSelection;
    Form m_form;
    QMenu* m_quantPopup = nullptr;
    QuantModeMenu* m_quantMenu = nullptr;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
};
