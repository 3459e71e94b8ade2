#pragma once

#include "popup/PopupWidget.h"

#include <QPointer>

class QGroupBox;
class QLabel;
class QSpinBox;
class RecogView;
class SoundView;

namespace VezEdaviv {
class VolumeSlider;
}

// The sound bar's popup for the volumes of the recording ("Original"), of
// the recognised tones ("Erkennung") and of the metronome. Recording and
// metronome volumes are amplitude factors shown as their square root in
// percent, the tones' volume linearly. It edits the bound transcription
// view's sound settings (no undo step); the sound bar binds it again when
// those settings change.
class VolumeMenu : public VezEdaviv::PopupWidget
{
    Q_OBJECT
public:
    explicit VolumeMenu(QWidget* parent = nullptr);
    ~VolumeMenu() override;

    // Disabled without a transcription view. The tones' row shows only in
    // the recognition modes, the metronome's only in the bar-line mode.
    void setView(QObject* view);

    // Percent shown for a volume factor, and the factor of a percent.
    static int rootPercent(double factor);
    static double rootFactor(int percent);

protected slots:
    void on_waveChanged(int nValue);
    void on_midiChanged(int nValue);
    void on_metronomeChanged(int nValue);

private:
    void setupUi();
    void retranslateUi();
    void addRow(int row, QLabel*& label, const char* labelName, VezEdaviv::VolumeSlider*& slider,
                const char* sliderName, QSpinBox*& spin, const char* spinName);
    template <typename Change>
    void change(Change fn);

    QGroupBox* m_group = nullptr;
    QLabel* m_label = nullptr;
    QLabel* m_lbMidi = nullptr;
    QLabel* m_lbMetronome = nullptr;
    VezEdaviv::VolumeSlider* m_slWave = nullptr;
    VezEdaviv::VolumeSlider* m_slMidi = nullptr;
    VezEdaviv::VolumeSlider* m_slMetronome = nullptr;
    QSpinBox* m_spWave = nullptr;
    QSpinBox* m_spMidi = nullptr;
    QSpinBox* m_spMetronome = nullptr;
    QPointer<QObject> m_object;
    QPointer<RecogView> m_recogView;
    QPointer<SoundView> m_soundView;
};
