#pragma once

#include "popup/PopupWidget.h"

#include <QPointer>
#include <QVector>

class HelpField;
class QLabel;
class RecogView;

namespace VezEdaviv {
class IconLabel;
class QSliderX;
}

// The intensity (brightness) popup of a transcription view: one slider each
// for the background (tone carpet or spectrum), the tone boxes and the beat
// elements. A layer that is switched off keeps its slider, disabled.
class IntensityMenu : public VezEdaviv::PopupWidget
{
    Q_OBJECT
public:
    explicit IntensityMenu(QWidget* parent = nullptr);
    ~IntensityMenu() override;

    // Disabled without a transcription view.
    void setView(QObject* view);

    // The slider of an intensity kind (RecogView::IntensityKind).
    VezEdaviv::QSliderX* slider(int kind) const { return m_sliders.value(kind); }

protected slots:
    void on_slider(int nValue);

private:
    void setupUi();
    void retranslateUi();

    QVector<VezEdaviv::QSliderX*> m_sliders;
    VezEdaviv::IconLabel* m_icBackgr = nullptr;
    VezEdaviv::IconLabel* m_icTones = nullptr;
    VezEdaviv::IconLabel* m_icBeat = nullptr;
    QLabel* m_lbBackgr = nullptr;
    QLabel* m_lbTones = nullptr;
    QLabel* m_lbBeat = nullptr;
    HelpField* m_hfBackgr = nullptr;
    HelpField* m_hfTones = nullptr;
    QPointer<RecogView> m_view;
};
