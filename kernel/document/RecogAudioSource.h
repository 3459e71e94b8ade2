#pragma once

#include "recog/RecogInstrSet.h"

#include <QString>

class CSerializer;

// Which audio file a transcription was made from and what it contained.
struct RecogAudioFile
{
    bool operator==(const RecogAudioFile& other) const;
    bool operator!=(const RecogAudioFile& other) const { return !(*this == other); }

    QString fileName;  // without folder
    QString folder;    // absolute folder when the file was assigned
    QString relFolder; // folder relative to the project file's folder; empty when there is none
    QString checksum;  // MD5 of the file's bytes, hexadecimal
    int channels = 0;
    int sampleCount = 0; // per channel
    int sampleRate = 0;
    RecogInstrSet instrSet; // instrument set of the recognition
};

// How the spectrum of a transcription was computed.
struct RecogSpecSettings
{
    bool operator==(const RecogSpecSettings& other) const;
    bool operator!=(const RecogSpecSettings& other) const { return !(*this == other); }

    int firstSample = 0; // analysed range of wave samples
    int lastSample = 0;
    // Two-channel handling: 1 selects spectrum mode 3 for a stereo file and
    // clears the instrument set's singing flag (RecogAudioSource::instrSet).
    int stereoMode = 0;
    int specChannels = 1;
    double windowLength = 0.1; // FFT window in seconds
    double specRate = 100.0;   // spectrum samples per second
    double maxFrequency = 10000.0;
    int specSampleCount = 0; // set by the spectrum computation
    int freqCount = 0;
    int method = 5; // recognition method; records before block version 2 read 3
};

// The audio source record of a transcription: its audio file and spectrum
// settings, kept by the document and stored in the project file in place of
// the audio itself.
class RecogAudioSource
{
public:
    bool operator==(const RecogAudioSource& other) const
    {
        return valid == other.valid && file == other.file && spec == other.spec;
    }
    bool operator!=(const RecogAudioSource& other) const { return !(*this == other); }

    // The default set while the record is not valid; otherwise the stored set,
    // its singing flag cleared when the stereo mode is 1.
    RecogInstrSet instrSet() const;

    // fileName and folder of the audio path; relFolder is the folder part of
    // the audio path relative to the project file's folder when that is a
    // relative path ("." for the same folder), else empty; empty without a
    // project path.
    static void setAudioFileRef(RecogAudioFile& file, const QString& audioPath, const QString& projectPath);

    // Version 1; valid; the file block (version 2: the strings, the ints and
    // the instrument set record; version 1 only the set's singing flag); the
    // spectrum block (version 2; the method from version 2 on, else 3).
    // Reading a newer version throws WrongVersionException; a record that the
    // stream cannot deliver completely leaves this one unchanged and the
    // stream status not Ok.
    void serialize(CSerializer& ser);

    bool valid = false;
    RecogAudioFile file;
    RecogSpecSettings spec;

private:
    void serializeFields(CSerializer& ser);
};
