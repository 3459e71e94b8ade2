#pragma once

#include "popup/PopupWidget.h"

#include <QPointer>

class QRadioButton;
class RecogDoc;
class RecogView;
class VoiceSelWidget;

// The voice filter of a transcription view's tone boxes: all voices, only
// the voice of the tone cursor, or a chosen set (one switch per voice,
// usable only in that mode; the chosen flags are kept when another mode is
// picked). Usable only in the recognition modes with the tone boxes shown.
class ShowVoicesMenu : public VezEdaviv::PopupWidget
{
    Q_OBJECT
public:
    explicit ShowVoicesMenu(QWidget* parent = nullptr);
    ~ShowVoicesMenu() override;

    void setView(RecogView* view);
    VoiceSelWidget* voiceSelector() const { return m_wiCustomSel; }

private slots:
    void on_rbAll();
    void on_rbSingle();
    void on_rbCustom();
    void on_wiCustomSel();

private:
    void setupUi();
    void retranslateUi();
    void setMode(int mode);

    QRadioButton* m_rbAll = nullptr;
    QRadioButton* m_rbSingle = nullptr;
    QRadioButton* m_rbCustom = nullptr;
    VoiceSelWidget* m_wiCustomSel = nullptr;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
};
