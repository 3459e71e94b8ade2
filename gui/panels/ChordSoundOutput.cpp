/*
 * Forwards the chord editor's voice and note calls to the score sound component, testing the
 * guarded pointer on each call because the component may be deleted earlier.
 */
#include "panels/ChordSoundOutput.h"

int ScoreSoundOutput::createVoice(const ScoreSoundSound& sound)
{
    if (!m_sound)
        return -1;
    ScoreSoundSound copy = sound;
    return m_sound->createVoice(copy, nullptr);
}

QString ScoreSoundOutput::errorText() const
{
    return m_sound ? m_sound->lastError() : QString();
}

QList<int> ScoreSoundOutput::playNotes(const QList<VezEdaviv::NoteRequest>& notes, int shift)
{
    if (!m_sound) {
        // Keeps the rule of one id per request: three requests give three times -1.
        QList<int> none;
        for (int i = 0; i < notes.size(); ++i)
            none.append(-1);
        return none;
    }
    return m_sound->playNotes(notes, shift);
}

void ScoreSoundOutput::stopNotes(const QList<int>& ids)
{
    if (m_sound)
        m_sound->stopNotes(ids);
}

void ScoreSoundOutput::deleteVoice(int voice)
{
    if (m_sound)
        m_sound->deleteVoice(voice);
}
