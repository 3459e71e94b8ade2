#pragma once

#include "popup/PopupWidget.h"

#include <QPointer>

class HelpField;
class QGroupBox;
class RecogView;

namespace VezEdaviv {
class QSliderX;
class Switch;
}

// The tone boxes' popup of a transcription view: shown or not, intensity,
// shown only while the mouse moves, and the highlight of playing tones.
// Usable only in the recognition modes. Every change shows the faded
// overlays at full opacity at once.
class ShowTonesMenu : public VezEdaviv::PopupWidget
{
    Q_OBJECT
public:
    explicit ShowTonesMenu(QWidget* parent = nullptr);
    ~ShowTonesMenu() override;

    void setView(RecogView* view);

private slots:
    void on_grpMain(bool bOn);
    void on_slIntens(int nPos);
    void on_chkOnlyMouseMove(bool bOn);
    void on_chkBlobs(bool bOn);

private:
    void setupUi();
    void retranslateUi();

    static constexpr int intensityKind = 2;
    QGroupBox* m_grpMain = nullptr;
    VezEdaviv::QSliderX* m_slIntens = nullptr;
    HelpField* m_hfIntens = nullptr;
    VezEdaviv::Switch* m_chkOnlyMouseMove = nullptr;
    VezEdaviv::Switch* m_chkBlobs = nullptr;
    QPointer<RecogView> m_view;
};
