#pragma once

#include "base/ScoreSoundSound.h"
#include "frontend/ScoreSound.h"

#include <QList>
#include <QPointer>
#include <QString>

// Where the chord editor sends the notes it plays: a voice is made for an
// instrument sound, notes start on it and stop by their ids, the voice is
// released at the end. The program plays through the score sound component
// (ScoreSoundOutput); anything else that plays or records notes can stand in.
class ChordSoundOutput
{
public:
    virtual ~ChordSoundOutput() = default;
    // A voice handle >= 0, or -1 (errorText says why).
    virtual int createVoice(const ScoreSoundSound& sound) = 0;
    virtual QString errorText() const = 0;
    // One note id per request; shift in thousandths of a semitone.
    virtual QList<int> playNotes(const QList<VezEdaviv::NoteRequest>& notes, int shift) = 0;
    virtual void stopNotes(const QList<int>& ids) = 0;
    virtual void deleteVoice(int voice) = 0;
};

// The score sound component as the chord editor's output. A component that
// goes away makes voices fail and ignores the rest.
class ScoreSoundOutput : public ChordSoundOutput
{
public:
    explicit ScoreSoundOutput(VezEdaviv::ScoreSound* sound) : m_sound(sound) {}

    VezEdaviv::ScoreSound* scoreSound() const { return m_sound; }

    int createVoice(const ScoreSoundSound& sound) override;
    QString errorText() const override;
    QList<int> playNotes(const QList<VezEdaviv::NoteRequest>& notes, int shift) override;
    void stopNotes(const QList<int>& ids) override;
    void deleteVoice(int voice) override;

private:
    QPointer<VezEdaviv::ScoreSound> m_sound;
};
