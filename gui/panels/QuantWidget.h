#pragma once

#include "panels/CQuantGuiGroup.h"

#include <QWidget>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace VezEdaviv {
class Switch;
}

// Raster, smallest rest and the triplet switch of a quantisation value, kept
// consistent by its group; every change of the value is reported.
class QuantWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QuantWidget(QWidget* parent = nullptr);
    ~QuantWidget() override;

    // Shows the value (reported through si_quantChanged when it differs).
    void setQuant(const CQuantSettings& quant);
    CQuantGuiGroup* group() const { return m_group; }

signals:
    void si_quantChanged(const CQuantSettings& quant);

private:
    struct Form
    {
        QVBoxLayout* verticalLayout = nullptr;
        QGridLayout* gridLayout = nullptr;
        QLabel* lbRaster = nullptr;
        QComboBox* cbRaster = nullptr;
        QLabel* lbRest0 = nullptr;
        QComboBox* cbRest0 = nullptr;
        QHBoxLayout* horizontalLayout = nullptr;
        VezEdaviv::Switch* chkTriplet = nullptr;
    };
    void setupUi();
    void retranslateUi();

    Form m_form;
    CQuantGuiGroup* m_group = nullptr;
};
