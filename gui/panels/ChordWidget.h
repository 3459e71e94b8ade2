#pragma once

#include "base/ScoreSoundSound.h"
#include "music/CChord.h"

#include <QColor>
#include <QIcon>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <memory>

class CChordRecog;
class ChordSoundOutput;
class QComboBox;
class QEventLoop;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace VezEdaviv {
class Claviature;
class ScoreSound;
class TipHelpField;
}

// The chord editor: one chord (type, root, bass) edited through combo boxes,
// through a one-octave bass keyboard and a two-octave chord keyboard whose
// marked keys are recognised as a chord, and shown as the drawn chord symbol
// with its description. It plays the chord as an arpeggio, lighting the
// sounding keys with a fading highlight, and announces every change of the
// chord with si_chordChanged.
class ChordWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ChordWidget(QWidget* parent = nullptr);
    ~ChordWidget() override;

    void setChord(const CChord& chord);
    CChord chord() const { return m_chord; }
    CChord lastChord() const { return m_lastChord; }

    // 0: German tone names (H), otherwise international (B).
    void setNotation(char notation);
    char notation() const { return m_notation; }
    void setKey(int fifths);
    int key() const { return m_key; }
    void setMusicSigns(bool on);
    bool musicSigns() const { return m_musicSigns; }
    void setToneWhiteColor(const QColor& color);
    void setToneBlackColor(const QColor& color);
    void setRootWhiteColor(const QColor& color);
    void setRootBlackColor(const QColor& color);
    void setOctaveSepColor(const QColor& color);

    // The score sound component that plays the chord; null hides the play
    // button.
    void setScoreSound(VezEdaviv::ScoreSound* sound);
    VezEdaviv::ScoreSound* scoreSound() const { return m_scoreSound; }
    // Any other output for the notes (replaces the score sound component;
    // null hides the play button).
    void setSoundOutput(std::shared_ptr<ChordSoundOutput> output);
    void setSound(const ScoreSoundSound& sound);
    ScoreSoundSound sound() const { return m_sound; }
    void setStdPitch(double hz);
    double stdPitch() const { return m_stdPitch; }
    // Factor on the waits of the arpeggio (1: 0.5 s after the bass, 0.1 s
    // after each chord key, 0.5 s before the notes stop).
    void setPlayTimeScale(double factor) { m_playTimeScale = factor; }
    bool isPlaying() const { return m_playing; }

    void setHelpIcon(const QIcon& icon);
    void setChordHelpText(const QString& text);
    void setPlayToolTip(const QString& text);

    // Plays the chord when the play button is visible and enabled.
    void play();

    // The marked keys: bass key offset from C (-1 none), chord keys from
    // the chord keyboard's lowest C (24 keys).
    int bassKey() const { return m_bassKey; }
    QVector<bool> chordKeys() const { return m_chordKeys; }

signals:
    void si_chordChanged(const CChord& chord);

public slots:
    void on_chordBoxesChanged();
    void on_clav0KeyClicked(int nPitch, Qt::MouseButton button);
    void on_clav1KeyClicked(int nPitch, Qt::MouseButton button);
    void on_buPlay();
    void on_buDel();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Form;

    void keysFromChord();
    void chordFromKeys();
    void emitIfChanged();
    void updateColors();
    void updateBoxes();
    void afterKeyClick();
    QColor keyColor(int pitch, bool root, double litTime, double now) const;
    bool waitPlaying(double seconds);

    const int m_bassLowPitch = 36;
    const int m_chordLowPitch = 60;
    const int m_bassHighPitch = 47;
    const int m_chordHighPitch = 83;
    const int m_keyWidth = 10;
    const int m_slashWidth = 30;
    const int m_slashHeight = 15;
    const int m_symbolHeight = 25;
    const double m_fadeHalfLife = 0.3;
    CChord m_chord;
    char m_notation = 0;
    bool m_musicSigns = false;
    int m_key = 0;
    QColor m_toneWhiteColor = QColor(0, 200, 0, 128);
    QColor m_toneBlackColor = QColor(0, 200, 0, 220);
    QColor m_rootWhiteColor = QColor(255, 128, 0, 128);
    QColor m_rootBlackColor = QColor(255, 128, 0, 220);
    QColor m_octaveSepColor = QColor(0, 0, 255, 200);
    VezEdaviv::ScoreSound* m_scoreSound = nullptr;
    std::shared_ptr<ChordSoundOutput> m_output;
    ScoreSoundSound m_sound;
    double m_stdPitch = 440.0;
    std::unique_ptr<Form> m_form;
    VezEdaviv::Claviature* m_clavBass = nullptr;
    VezEdaviv::Claviature* m_clavChord = nullptr;
    int m_bassKey = -1;
    QVector<bool> m_chordKeys;
    double m_bassLitTime = -1;
    QVector<double> m_chordLitTimes;
    QTimer m_timer;
    CChord m_lastChord;
    std::unique_ptr<CChordRecog> m_recog;
    double m_playTimeScale = 1.0;
    bool m_playing = false;
    QEventLoop* m_waitLoop = nullptr;
};
