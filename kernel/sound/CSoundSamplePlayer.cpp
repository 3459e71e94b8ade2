/*
 * Compares each voice's new note set with the one sounding and sends the library just the
 * difference. play() and allNotesOff() both go through playVoices(), which stops old notes, starts
 * new ones, records their ids in m_handles and then replaces the sets in m_current.
 */
#include "sound/CSoundSamplePlayer.h"

#include "frontend/ScoreSound.h"

#include <climits>

CSoundSamplePlayer::CSoundSamplePlayer(VezEdaviv::ScoreSound* scoreSound)
    : QObject(nullptr)
    , m_scoreSound(scoreSound)
{
}

void CSoundSamplePlayer::playVoices(const QList<int>& voices, const QList<CSoundSample>& sets)
{
    const int n = std::min(voices.size(), sets.size());

    QList<int> offs;
    for (int i = 0; i < n; ++i) {
        const int v = voices[i];
        if (v < 0)
            continue;
        const CSoundSample& old = m_current[v];
        for (const CSoundSample::Note& note : old.notes) {
            // Pitch and identity decide: a note that stays in the set sounds on even if its
            // velocity changed, while the same pitch with a new identity is stopped here and
            // started again below.
            if (sets[i].contains(note))
                continue;
            const int id = m_handles[v].value(note.pitch, -1);
            // A note the library never started has nothing to stop.
            if (id >= 0)
                offs.append(id);
            emit si_noteOff(v, note.pitch);
        }
    }
    // Stopping comes first, as a restarted pitch overwrites its entry in m_handles.
    if (m_scoreSound && !offs.isEmpty())
        m_scoreSound->stopNotes(offs);

    QList<VezEdaviv::NoteRequest> requests;
    QList<int> requestVoice;
    for (int i = 0; i < n; ++i) {
        const int v = voices[i];
        if (v < 0)
            continue;
        const CSoundSample& old = m_current[v];
        for (const CSoundSample::Note& note : sets[i].notes) {
            if (old.contains(note))
                continue;
            requests.append(VezEdaviv::NoteRequest{ v, note.pitch, note.velocity, note.fine });
            requestVoice.append(v);
            emit si_noteOn(v, note.pitch, note.velocity, note.userInt, note.userDouble);
        }
    }
    if (!requests.isEmpty()) {
        const QList<int> ids = m_scoreSound ? m_scoreSound->playNotes(requests, INT_MIN) : QList<int>();
        // A request without an id is stored as -1, which the stop pass skips.
        for (int k = 0; k < requests.size(); ++k)
            m_handles[requestVoice[k]][requests[k].pitch] = k < ids.size() ? ids[k] : -1;
    }

    // Both passes compare against the old sets, so these are replaced last.
    for (int i = 0; i < n; ++i)
        if (voices[i] >= 0)
            m_current[voices[i]] = sets[i];
}

void CSoundSamplePlayer::play(int voice, const CSoundSample& notes)
{
    playVoices({ voice }, { notes });
}

void CSoundSamplePlayer::allNotesOff()
{
    const QList<int> voices = m_current.keys();
    QList<CSoundSample> empty;
    for (int i = 0; i < voices.size(); ++i)
        empty.append(CSoundSample());
    playVoices(voices, empty);
}
