#pragma once

#include "base/ScoreSoundSound.h"

#include <QMetaType>
#include <QString>

class QSettings;

// The sound manager's settings record (group "kernel/soundManager",
// sub-group "config"). Each key equals the field name.
struct SoundManagConfig
{
    QString waveOutDev;             // output device of the recording; empty = system default
    int waveOutBufLatMs = 200;
    int waveOutIFFTRate = 50;
    int waveOutPhaseCorrMode = 2;
    int waveOutPhaseCorrParam = 1;
    int waveOutLatMs = 200;
    QString midiOutDev;             // device that plays the recognised notes
    int midiOutLatMs = -1;
    int recordBeatsLatMs = 80;
    bool feedbackMouseEdit = true;  // sound feedback when tones are edited with the mouse
    bool feedbackMouseIns = false;  // ... entered with the mouse
    bool feedbackKeyboardEdit = true;
    bool feedbackKeyboardIns = true;
    ScoreSoundSound clavSound;      // on-screen keyboard
    ScoreSoundSound harmonySound;   // chord playback

    // Reads (write = false) or writes the record in sub-group group of
    // settings, whose component group is already open. Reading resets to the
    // defaults first. Writing stores a plain field only when it differs from
    // its default or its key exists, and a sound (as a sub-group of its own)
    // only when it differs from the default sound or its sub-group exists.
    void serialize(QSettings* settings, const QString& group, bool write);

    // The MIDI output latency in ms for the device in use: the stored one
    // when it is 0 or more, else 190 for the two software synthesisers of
    // the other operating system, 50 for every other device.
    int midiOutLatency(const QString& deviceInUse) const;

    bool operator==(const SoundManagConfig& other) const;
    bool operator!=(const SoundManagConfig& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(SoundManagConfig)
