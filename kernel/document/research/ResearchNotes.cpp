/*
 * Shifts note lists in time and converts a document's recognised tones into reference notes. Both
 * work in seconds and keep the order of the notes.
 */
#include "document/research/ResearchNotes.h"

#include <algorithm>

#include "document/RecogDoc.h"
#include "document/RecogResult.h"
#include "document/VoiceTable.h"

void shiftNotes(QVector<MusicDatasetNote>& notes, double offset, double minLength)
{
    for (MusicDatasetNote& note : notes) {
        const double begin = std::max(0.0, note.begin + offset);
        // Measured from the clamped begin: a note from 0.3 to 0.5 moved by -1 with minLength 0.05
        // becomes 0 to 0.05.
        note.end = std::max(begin + minLength, note.end + offset);
        note.begin = begin;
    }
}

QVector<MusicDatasetNote> forsch_notesFromDoc(const RecogDoc& doc)
{
    QVector<MusicDatasetNote> notes;
    const QVector<ScoreSoundSound>& sounds = doc.voiceTable().voiceSounds();
    const QVector<QVector<RecogTone>>& voices = doc.result().tones;
    for (int v = 0; v < voices.size(); ++v) {
        // A voice without an entry in the sound table gets program 0.
        const int program = v < sounds.size() ? sounds.at(v).instr : 0;
        for (const RecogTone& tone : voices.at(v)) {
            MusicDatasetNote note;
            note.begin = doc.sampleToTime(tone.beginSample);
            note.end = doc.sampleToTime(tone.endSample);
            note.pitch = tone.pitch;
            note.velocity = tone.velocity;
            note.instrument = program;
            notes.append(note);
        }
    }
    return notes;
}
