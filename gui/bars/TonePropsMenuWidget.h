#pragma once

#include "popup/PopupWidget.h"

#include <memory>

// One row of tool buttons that set the duration of the selected tones:
// whole to 1/32, dotted and triplet. Each button mirrors one duration
// action of the edit manager (enabled, checked, icon, text without its
// mnemonic, tool tip) and a click triggers it; the popup has no logic of its
// own. The context menu of the transcription view embeds one for selected
// tones.
class TonePropsMenuWidget : public VezEdaviv::PopupWidget
{
    Q_OBJECT
public:
    explicit TonePropsMenuWidget(QWidget* parent = nullptr);
    ~TonePropsMenuWidget() override;

private:
    struct Form;
    void setupUi();

    std::unique_ptr<Form> m_form;
};
