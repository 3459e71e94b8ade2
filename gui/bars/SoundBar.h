#pragma once

#include <QToolBar>

class AbstractView;
class PlayVoicesMenu;
class QMenu;
class RecogView;
class SoundManager;
class SoundSlider;
class SoundTimeLabel;
class TempoMenu;
class VolumeMenu;

namespace VezEdaviv {
class VolumeSlider;
}

// The main window's playback tool bar: starts and stops playback, the mouse
// mode and the beat recording, rewinds, chooses what is heard (the
// recording, the recognised notes or a mix of both, quantised or not, with
// or without their own velocities), filters the voices and opens the tempo
// and volume popups; a time slider and a time label show the play position.
//
// The bar keeps no playback state of its own: every choice about what is
// heard goes into the current transcription view's sound settings; when the
// view announces them, the bar hands them, adjusted to the view's display
// mode and the assistant mode, to the sound manager. Every update reads the
// sound manager and the current view.
class SoundBar : public QToolBar
{
    Q_OBJECT
public:
    SoundBar();
    ~SoundBar() override;

    // 0 start/stop, 1 the mouse mode; null otherwise. The views trigger them
    // on a double click and on a middle-button release.
    QAction* playAction(int which) const;

    // The start-up check for the default soundfont: unless the hint is
    // switched off or the tones already sound from it, asks whether to use
    // it and acts on the answer.
    void checkSoundfont();

    SoundSlider* timeSlider() const { return m_slTime; }
    SoundTimeLabel* timeLabel() const { return m_lbTime; }
    VezEdaviv::VolumeSlider* mixer() const { return m_slWaveMidi; }
    PlayVoicesMenu* playVoicesMenu() const { return m_pPlayVoicesMenu; }
    TempoMenu* tempoMenu() const { return m_pTempoMenu; }
    VolumeMenu* volumeMenu() const { return m_pVolumeMenu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

protected slots:
    void on_wizardModeChanged();
    void on_viewCreated(AbstractView* pView);
    void on_currViewChanged();
    void on_viewDisplayModeChanged();
    void on_viewSoundSettingsChanged();
    void on_viewSelectionChanged();
    void on_docChanged(int nFlags);
    void on_soundStateChanged();
    void on_playCursorChanged();
    void on_totalDurChanged();
    void on_actPlay();
    void on_actRecordBeats();
    void on_actMouse();
    void on_actRewind();
    void on_actRewindLastPlay();
    void on_actWave();
    void on_actMidi();
    void on_actMidiNotQuant();
    void on_actMidiQuant();
    void on_actMidiVel(bool bOn);
    void on_actPlayVoices();
    void on_actTempo();
    void on_actVolume();
    void on_slTimeChanged(double dTime);
    void on_slTimePressed(bool bDown);
    void on_slWaveMidiChanged(int nValue);

private:
    void createWidgets();
    void createActions();
    void fillToolBar();
    void updateActions();
    void updateTimeDisplay();
    void updatePosition();
    void applyViewSoundSettings();
    void moveCursorIntoView();
    void clearEditSelection();
    void setCursorFollowed(double first, double then);
    void updateCurrVoice();
    // Switches the playback state; a refusal is shown with the sound
    // manager's reason.
    bool switchSoundState(int state);
    RecogView* view() const;
    bool isWizardMode() const;

    SoundManager* m_pSoundManager = nullptr;
    QAction* m_actPlay = nullptr;
    QAction* m_actRecordBeats = nullptr;
    QAction* m_actMouse = nullptr;
    QAction* m_actRewind = nullptr;
    QAction* m_actRewindLastPlay = nullptr;
    QAction* m_actWave = nullptr;
    QAction* m_actMidi = nullptr;
    QAction* m_actMidiMenu = nullptr;
    QAction* m_actMidiNotQuant = nullptr;
    QAction* m_actMidiQuant = nullptr;
    QAction* m_actMidiVel = nullptr;
    QAction* m_actPlayVoices = nullptr;
    QAction* m_actTempo = nullptr;
    QAction* m_actVolume = nullptr;
    SoundSlider* m_slTime = nullptr;
    SoundTimeLabel* m_lbTime = nullptr;
    VezEdaviv::VolumeSlider* m_slWaveMidi = nullptr;
    QAction* m_actWaveMidi = nullptr;
    QMenu* m_menuPlayVoices = nullptr;
    PlayVoicesMenu* m_pPlayVoicesMenu = nullptr;
    QMenu* m_menuTempo = nullptr;
    TempoMenu* m_pTempoMenu = nullptr;
    QMenu* m_menuVolume = nullptr;
    VolumeMenu* m_pVolumeMenu = nullptr;
    QMenu* m_menuMidi = nullptr;
    QAction* m_sep1 = nullptr;
    QAction* m_sep2 = nullptr;
    QAction* m_sep3 = nullptr;
    // The sound manager's state when the time slider was pressed; -1 while
    // it is not held down.
    int m_nHeldState = -1;
    // A moved tool tip is being shown (the filter lets it through).
    bool m_bMovingTip = false;
};
