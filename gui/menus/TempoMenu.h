#pragma once

#include "popup/PopupWidget.h"

#include <QPointer>

class QLabel;
class QSpinBox;
class QToolButton;
class RecogView;
class SoundView;

namespace VezEdaviv {
class QSliderX;
}

// The sound bar's popup for the playback tempo, a factor of the recording's
// own tempo: a logarithmic slider from 1/8 to 8, a percentage spin box and a
// reset to 100 %. It edits the tempo of the bound transcription view's sound
// settings (no undo step); the sound bar binds it again when those settings
// change, which brings the controls back in step.
class TempoMenu : public VezEdaviv::PopupWidget
{
    Q_OBJECT
public:
    explicit TempoMenu(QWidget* parent = nullptr);
    ~TempoMenu() override;

    // Disabled without a transcription view.
    void setView(QObject* view);

    VezEdaviv::QSliderX* slider() const { return m_slTempo; }
    QSpinBox* spinBox() const { return m_spTempo; }
    QToolButton* resetButton() const { return m_buTempoReset; }

protected slots:
    void on_slTempo(int nValue);
    void on_spTempo(int nValue);
    void on_buTempoReset();

private:
    void setupUi();
    void retranslateUi();
    void setTempo(double factor);

    QLabel* m_label = nullptr;
    VezEdaviv::QSliderX* m_slTempo = nullptr;
    QSpinBox* m_spTempo = nullptr;
    QToolButton* m_buTempoReset = nullptr;
    QPointer<QObject> m_object;
    QPointer<RecogView> m_recogView;
    QPointer<SoundView> m_soundView;
};
