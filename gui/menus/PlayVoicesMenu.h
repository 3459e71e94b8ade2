#pragma once

#include "bars/VoiceFilterPopup.h"

#include <QPointer>

class RecogView;

// The sound bar's voice filter popup: which voices of the transcription
// sound as notes: all, only the cursor voice (the anchor voice of the view's
// selection) or a chosen set. It shows and writes the play-voices filter of
// the current view's sound settings.
class PlayVoicesMenu : public VoiceFilterPopup
{
    Q_OBJECT
public:
    explicit PlayVoicesMenu(QWidget* parent = nullptr);
    ~PlayVoicesMenu() override;

    // Shows the filter of a transcription view; disabled for anything else.
    void update(QObject* view);
    using QWidget::update;

protected:
    void writeMode(int mode) override;
    void writeVoices(const QVector<bool>& voices) override;

private:
    QPointer<RecogView> m_pView;
};
