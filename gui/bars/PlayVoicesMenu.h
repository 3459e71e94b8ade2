#pragma once

#include "popup/PopupWidget.h"

#include <QPointer>

class QGroupBox;
class QRadioButton;
class RecogDoc;
class RecogView;
class VoiceSelWidget;

// The sound bar's voice filter popup: which voices of the transcription
// sound as notes: all, only the cursor voice (the anchor voice of the view's
// selection) or a chosen set (one switch per voice, usable only in that
// mode; the chosen flags are kept while another mode is picked). It holds no
// filter of its own: it shows and writes the play-voices filter of the
// current view's sound settings.
class PlayVoicesMenu : public VezEdaviv::PopupWidget
{
    Q_OBJECT
public:
    explicit PlayVoicesMenu(QWidget* parent = nullptr);
    ~PlayVoicesMenu() override;

    // Shows the filter of a transcription view; disabled for anything else.
    void update(QObject* view);
    using QWidget::update;

    QRadioButton* allButton() const { return m_rbAll; }
    QRadioButton* singleButton() const { return m_rbSingle; }
    QRadioButton* customButton() const { return m_rbCustom; }
    VoiceSelWidget* voiceSelector() const { return m_wiCustomSel; }

protected slots:
    void on_rbAll();
    void on_rbSingle();
    void on_rbCustom();
    void on_wiCustomSel();

private:
    void setupUi();
    void retranslateUi();
    void setMode(int mode);

    QGroupBox* m_groupBox = nullptr;
    QRadioButton* m_rbAll = nullptr;
    QRadioButton* m_rbSingle = nullptr;
    QRadioButton* m_rbCustom = nullptr;
    VoiceSelWidget* m_wiCustomSel = nullptr;
    QPointer<RecogDoc> m_pDoc;
    QPointer<RecogView> m_pView;
};
