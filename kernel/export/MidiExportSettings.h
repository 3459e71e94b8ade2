#pragma once

#include <QCoreApplication>
#include <QString>

class CSerializer;

// The user's choices for the MIDI export of a transcription's tones. Each
// transcription owns one record and stores it in its project file; fileName
// never carries the ".mid" suffix (stripMidiSuffix), midiFilePath adds it.
class MidiExportSettings
{
    Q_DECLARE_TR_FUNCTIONS(MidiExportSettings)
public:
    // fileName = the program's documents folder + "/XXX", format 1, 96 ticks
    // per quarter, no tuning, dynamic tempo, quantised, dynamic velocities.
    MidiExportSettings();

    bool operator==(const MidiExportSettings& other) const;
    bool operator!=(const MidiExportSettings& other) const { return !(*this == other); }

    // "MIDI-Dateien (*.mid)", translated.
    QString fileFilter() const;

    // int32 version 1 (a newer version throws WrongVersionException);
    // fileName, format and ticksPerQuarter as int32, then tuning,
    // tempoDynamic, quant and velDynamic as one byte each. Reading starts
    // from the defaults and takes the record over only when it was read
    // completely.
    void serialize(CSerializer& ser);

    QString fileName;          // target path without ".mid"
    int format = 1;            // 0: one track; 1: a tempo track and one track per voice
    int ticksPerQuarter = 96;
    bool tuning = false;       // write the standard-pitch offset as a channel tuning
    bool tempoDynamic = true;  // tempo follows the tempo map (else one average tempo)
    bool quant = true;         // tones at their quantised positions (else at their recorded times)
    bool velDynamic = true;    // velocities of the tones (else all 100)

private:
    void serializeFields(CSerializer& ser);
};

// The file a MIDI export writes: empty for an empty name, else name + ".mid".
QString midiFilePath(const QString& name);
// Removes one trailing ".mid" in any letter case from name.
void stripMidiSuffix(QString& name);
