#pragma once

#include "popup/PopupWidget.h"

#include <QPointer>

class QGroupBox;
class RecogView;

namespace VezEdaviv {
class QSliderX;
class Switch;
}

// The beat elements' popup of a transcription view: shown or not,
// intensity, bar numbers, bar lines, beat lines and whether the beat marks
// stay editable in every display mode. Shows and writes the view's settings.
class ShowBeatMenu : public VezEdaviv::PopupWidget
{
    Q_OBJECT
public:
    explicit ShowBeatMenu(QWidget* parent = nullptr);
    ~ShowBeatMenu() override;

    void setView(RecogView* view);

private slots:
    void on_grpMain(bool bOn);
    void on_slIntens(int nPos);
    void on_chkBarNumbers(bool bOn);
    void on_chkBarLines(bool bOn);
    void on_chkBeatLines(bool bOn);
    void on_chkAlways(bool bOn);

private:
    void setupUi();
    void retranslateUi();

    static constexpr int intensityKind = 1;
    QGroupBox* m_grpMain = nullptr;
    VezEdaviv::QSliderX* m_slIntens = nullptr;
    VezEdaviv::Switch* m_chkBarNumbers = nullptr;
    VezEdaviv::Switch* m_chkBarLines = nullptr;
    VezEdaviv::Switch* m_chkBeatLines = nullptr;
    VezEdaviv::Switch* m_chkAlways = nullptr;
    QPointer<RecogView> m_view;
};
