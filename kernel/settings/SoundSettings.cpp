/*
 * Compares the playback options, derives the mixing gains and stores or reads the record. Both
 * directions share one serialize path that works on a copy, so a failed read leaves no half-filled
 * object.
 */
#include "settings/SoundSettings.h"

#include "serializer/CSerializer.h"

#include <cmath>

bool SoundSettings::operator==(const SoundSettings& o) const
{
    return waveVolume == o.waveVolume && midiVolume == o.midiVolume && metronomeVolume == o.metronomeVolume
        && waveMidi == o.waveMidi && quantised == o.quantised && velocities == o.velocities
        && playVoices == o.playVoices && beatClicks == o.beatClicks && tappingBeats == o.tappingBeats
        && tempo == o.tempo;
}

double SoundSettings::mixGains(double& recGain, double& synthGain) const
{
    // waveMidi 25 gives recGain 1 and synthGain sqrt(0.5), about 0.71; 75 gives recGain 0.5 and
    // synthGain 1; at 50 both are 1.
    const double a = waveMidi / 100.0;
    recGain = a <= 0.5 ? 1.0 : 1.0 - 2.0 * (a - 0.5);
    synthGain = std::sqrt(a >= 0.5 ? 1.0 : 2.0 * a);
    return recGain;
}

void SoundSettings::serialize(CSerializer& ser)
{
    SoundSettings s = ser.isStoring() ? *this : SoundSettings();
    // The defaults go in before serVersion can throw; the values read replace them only at the
    // end.
    if (!ser.isStoring())
        *this = s;
    int version = 3;
    ser.serVersion(version);
    ser.serDouble(s.waveVolume);
    ser.serDouble(s.midiVolume);
    ser.serDouble(s.metronomeVolume);
    ser.serInt32(s.waveMidi);
    ser.serBool(s.quantised);
    if (version >= 2)
        ser.serBool(s.velocities);
    if (version >= 3) {
        s.playVoices.serialize(ser);
        if (!ser.isStoring() && !ser.isStreamOk())
            return;
    }
    ser.serBool(s.beatClicks);
    ser.serBool(s.tappingBeats);
    ser.serDouble(s.tempo);
    if (!ser.isStoring() && ser.isStreamOk())
        *this = s;
}
