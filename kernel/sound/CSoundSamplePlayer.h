#pragma once

#include "sound/CSoundSample.h"

#include <QList>
#include <QMap>
#include <QObject>

namespace VezEdaviv {
class ScoreSound;
}

// Keeps, for every voice, the notes that sound now and turns each new note
// set into note-off and note-on requests to the score-sound library, sending
// only the differences. Without a loaded library it still tracks the sets and
// emits every notification; no sound is made.
//
// Threads: lives and works in one thread (the note player's).
class CSoundSamplePlayer : public QObject
{
    Q_OBJECT
public:
    explicit CSoundSamplePlayer(VezEdaviv::ScoreSound* scoreSound);

    // Applies every voice's new note set (negative voices are skipped).
    void playVoices(const QList<int>& voices, const QList<CSoundSample>& sets);
    void play(int voice, const CSoundSample& notes);
    // An empty set for every voice that has one.
    void allNotesOff();

signals:
    void si_noteOn(int hVoice, int nNote, int nVel, int nUserData, double dUserData);
    void si_noteOff(int hVoice, int nNote);

private:
    VezEdaviv::ScoreSound* m_scoreSound = nullptr;
    QMap<int, QMap<int, int>> m_handles;   // voice -> pitch -> note id
    QMap<int, CSoundSample> m_current;
};
