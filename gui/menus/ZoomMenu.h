#pragma once

#include "popup/PopupWidget.h"

#include <QPointer>
#include <QVector>

class HelpField;
class QLabel;
class QSpinBox;
class QToolButton;
class RecogView;

namespace VezEdaviv {
class IconLabel;
class QSliderX;
}

// The zoom popup of a transcription view: buttons for fixed overall zooms
// and, per axis, a logarithmic slider and a percentage spin box. Axes the
// view hides have their rows hidden.
class ZoomMenu : public VezEdaviv::PopupWidget
{
    Q_OBJECT
public:
    static constexpr int kAxisCount = 4;

    explicit ZoomMenu(QWidget* parent = nullptr);
    ~ZoomMenu() override;

    // Disabled without a transcription view or with no axis visible.
    void setView(QObject* view);

    const QVector<QToolButton*>& buttons() const { return m_buttons; }
    const QVector<int>& percents() const { return m_percents; }
    VezEdaviv::QSliderX* axisSlider(int axis) const { return m_sliders.value(axis); }
    QSpinBox* axisSpinBox(int axis) const { return m_spins.value(axis); }

protected slots:
    void on_buZoom();
    void on_slAxis();
    void on_spAxis();

private:
    void setupUi();
    void retranslateUi();

    QVector<QToolButton*> m_buttons;
    QVector<int> m_percents;
    QVector<VezEdaviv::IconLabel*> m_icons;
    QVector<QLabel*> m_labels;
    QVector<VezEdaviv::QSliderX*> m_sliders;
    QVector<QSpinBox*> m_spins;
    HelpField* m_hfTotalZoom = nullptr;
    HelpField* m_hfAxes = nullptr;
    QPointer<QObject> m_object;
    QPointer<RecogView> m_recogView;
};
