#pragma once

#include "bars/VoiceFilterPopup.h"

#include <QPointer>

class RecogView;

// The voice filter of a transcription view's tone boxes: all voices, only
// the voice of the tone cursor, or a chosen set. Usable only in the
// recognition modes with the tone boxes shown.
class ShowVoicesMenu : public VoiceFilterPopup
{
    Q_OBJECT
public:
    explicit ShowVoicesMenu(QWidget* parent = nullptr);
    ~ShowVoicesMenu() override;

    void setView(RecogView* view);

protected:
    void writeMode(int mode) override;
    void writeVoices(const QVector<bool>& voices) override;

private:
    QPointer<RecogView> m_view;
};
