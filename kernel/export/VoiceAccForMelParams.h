#pragma once

#include <QJsonValue>

class CSerializer;

// The settings of an accompaniment generated for the melody voice of a staff.
class VoiceAccForMelParams
{
public:
    VoiceAccForMelParams() = default;

    bool operator==(const VoiceAccForMelParams& other) const
    {
        return maxTones == other.maxTones && maxInterval == other.maxInterval &&
               onlyLongDur == other.onlyLongDur && onlyDurMin == other.onlyDurMin;
    }
    bool operator!=(const VoiceAccForMelParams& other) const { return !(*this == other); }

    // maxTones ^ maxInterval ^ onlyLongDur ^ onlyDurMin.
    unsigned int hash() const;

    // int32 version 1; maxTones, maxInterval int32, onlyLongDur bool,
    // onlyDurMin int32. Reading resets to the defaults first; a newer
    // version throws WrongVersionException.
    void serialize(CSerializer& ser);
    // Resets to the defaults, then takes each of "maxTones", "maxInterval",
    // "onlyLongDur", "onlyDurMin" that is present (numbers rounded).
    void readJson(const QJsonValue& value);
    QJsonValue toJson() const;

    int maxTones = 3;      // most simultaneous tones, melody included; below 2 switches it off
    int maxInterval = 9;   // widest distance in semitones below the highest melody tone
    bool onlyLongDur = true;
    int onlyDurMin = 8;    // shortest accompanied tone as a note-value denominator
};

inline unsigned int qHash(const VoiceAccForMelParams& params, unsigned int seed = 0)
{
    return params.hash() ^ seed;
}
