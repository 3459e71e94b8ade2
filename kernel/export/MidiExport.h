#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include "export/MidiExportSettings.h"

class RecogDoc;

// Writes the recognised tones of a transcription as a standard MIDI file.
// Each voice becomes a track of its own after the tempo track (format 1) or
// shares the single track (format 0); the voice's sound gives channel,
// program, volume and pan; the beat table gives the time signature, the bar
// the file starts in and the tempo; the recognition result gives the key.
//
// A short-lived object: created with default settings, given the document's
// settings, run once. It reads the document and never changes it.
class MidiExport : public QObject
{
    Q_OBJECT
public:
    MidiExport();
    ~MidiExport() override;

    // Takes over the seven settings fields.
    void setSettings(const MidiExportSettings& settings);

    // Writes the file midiFilePath(fileName). On failure returns false with
    // the message in errorText and leaves no file written (an existing file
    // stays as it was).
    bool exportMidi(RecogDoc* doc, QString& errorText);

private:
    QString m_fileName;
    int m_format;
    int m_ticksPerQuarter;
    bool m_tuning;
    bool m_tempoDynamic;
    bool m_quant;
    bool m_velDynamic;
};

// Assigns a MIDI channel (0..15) to every voice from its instrument (General
// MIDI program) and preferred channel (0..15; anything else means none).
// Preferences are honoured as they are; the others get the lowest free
// channel, never index 9 (percussion), and share the channel of a voice of
// the same instrument only when channels run short. Returns false when a
// voice had to be put on index 15 for lack of channels. An empty list or
// lists of different lengths are fatal.
bool calcMidiChannels(const QVector<int>& instruments, const QVector<int>& preferred, QVector<int>& channels);
