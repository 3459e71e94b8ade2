#pragma once

#include <QString>
#include <QVector>

#include "document/research/MusicDatasetNote.h"

class CSerializer;

// Reader of a dataset folder of the research mode (the synthesised "Synth_"
// and the other "Div_" datasets); its sub-folders are the parts of the
// dataset, for example "Lakh1-FluidR3" or "Pop909-2". Also reads and writes
// the program's own note files (".tones") and turns standard MIDI files into
// reference notes.
//
// The file operations take an optional error text: without it a failure is
// fatal, with it the message is stored there and the result is empty (or
// false).
class MusicDataset
{
public:
    explicit MusicDataset(const QString& rootDir);

    const QString& rootDir() const { return m_rootDir; }

    // root + "/" + name; the caller checks the name.
    QString dirForID(const QString& subDir) const;

    // Reads a note file: int32 file version (not evaluated), then the list.
    static QVector<MusicDatasetNote> loadNoteFile(const QString& path, QString* error = nullptr);
    // Writes a note file beside the old one and replaces it when complete.
    static bool saveNoteFile(const QString& path, const QVector<MusicDatasetNote>& notes,
                             QString* error = nullptr);
    // The notes of a standard MIDI file in the order of their note-ons.
    // Channel 10 is skipped; with sustain, a note released while the pedal of
    // its track and channel is down ends when the pedal goes up. Track
    // instruments, when given, must have one entry per track; an entry in
    // 0..127 overrides the channel's program for the notes of its track.
    static QVector<MusicDatasetNote> readNotesFromMidiFile(const QString& path, bool sustain,
                                                           const QVector<int>* trackInstruments,
                                                           QString* error = nullptr);
    // The note list both ways (the body of a note file).
    static void serializeNotes(CSerializer& ser, QVector<MusicDatasetNote>& notes);

private:
    QString m_rootDir;
};
