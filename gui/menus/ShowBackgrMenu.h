#pragma once

#include "popup/PopupWidget.h"

#include <QPointer>

class HelpField;
class QGroupBox;
class QRadioButton;
class RecogView;

namespace VezEdaviv {
class QSliderX;
class Switch;
}

// The background layer's popup of a transcription view (tone carpet, or the
// spectrum in the spectrum mode): shown or not, intensity, grey or coloured
// by timbre with its legend, raw tones and onsets. It keeps no state: every
// control shows and writes the view's settings and intensity.
class ShowBackgrMenu : public VezEdaviv::PopupWidget
{
    Q_OBJECT
public:
    explicit ShowBackgrMenu(QWidget* parent = nullptr);
    ~ShowBackgrMenu() override;

    void setView(RecogView* view);

private slots:
    void on_grpMain(bool bOn);
    void on_slIntens(int nPos);
    void on_rbGray();
    void on_rbColors();
    void on_chkColLegend(bool bOn);
    void on_chkRawTones(bool bOn);
    void on_chkOnsets(bool bOn);

private:
    void setupUi();
    void retranslateUi();

    static constexpr int intensityKind = 0;
    QGroupBox* m_grpMain = nullptr;
    VezEdaviv::QSliderX* m_slIntens = nullptr;
    HelpField* m_hfIntens = nullptr;
    QWidget* m_wiCarpet = nullptr;
    QRadioButton* m_rbGray = nullptr;
    QRadioButton* m_rbColors = nullptr;
    VezEdaviv::Switch* m_chkColLegend = nullptr;
    VezEdaviv::Switch* m_chkRawTones = nullptr;
    VezEdaviv::Switch* m_chkOnsets = nullptr;
    QPointer<RecogView> m_view;
};
