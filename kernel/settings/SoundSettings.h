#pragma once

#include "edit/VoiceSel.h"

class CSerializer;

// What and how the transcription view plays: volumes, the balance between
// the recording and the synthesised tones, quantised or not, velocities, the
// voices that sound, beat clicks and the playback tempo. A plain value read
// by the sound manager.
class SoundSettings
{
public:
    SoundSettings() = default;

    bool operator==(const SoundSettings& o) const;
    bool operator!=(const SoundSettings& o) const { return !(*this == o); }

    // The two gains of the balance waveMidi: the recording plays at full gain
    // up to 50 and fades out to 100; the synthesised tones rise as the square
    // root from 0 up to 50 and play at full gain beyond. Returns recGain.
    double mixGains(double& recGain, double& synthGain) const;

    // Version 3. Reading starts from the defaults; fields that an older
    // version lacks keep them, and a short or damaged form leaves them whole
    // (stream status not Ok). A newer version throws WrongVersionException.
    void serialize(CSerializer& ser);

    double waveVolume = 0.7;      // volume of the recording
    double midiVolume = 1.0;      // volume of the synthesised tones
    double metronomeVolume = 1.0; // volume of the beat clicks
    int waveMidi = 100;           // balance in percent: 0 the recording only, 100 the synthesis only
    bool quantised = true;        // work on and play the quantised tones
    bool velocities = false;      // each tone with its own velocity
    VoiceSel playVoices;          // voices that sound
    bool beatClicks = true;       // beat clicks in display mode 0
    bool tappingBeats = false;    // beats are being recorded by tapping
    double tempo = 1.0;           // playback tempo factor
};
