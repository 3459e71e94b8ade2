#pragma once

#include <QJsonValue>

class CSerializer;

// The recognition settings of one ensemble voice: its instruments and group,
// pitch range, own volume threshold and its chord, octave, character and
// accompaniment options. A plain value, held by each voice's VoiceValues.
class EnsRecogValues
{
public:
    EnsRecogValues() = default;

    // instrSet = all instruments of the pool.
    void setAllInstruments(int pool);

    // All sixteen fields equal; volThreshF by value.
    bool operator==(const EnsRecogValues& other) const;
    bool operator!=(const EnsRecogValues& other) const { return !(*this == other); }
    // XOR of every int and bool field and of qHash(volThreshF, 0).
    unsigned int hash() const;

    // Resets to the defaults with all instruments of the pool, then takes
    // every key present (the field names; "instrSet" as the mask text of the
    // pool). A value that is no object reads as an empty object.
    void readJson(const QJsonValue& value, int pool);
    // One object with the keys in field order; "active" only with withActive,
    // "minPitch" and "maxPitch" only with withPitchRange.
    QJsonValue toJson(int pool, bool withActive, bool withPitchRange) const;

    // Version 5 (fields of version 4 before those of version 3 in the
    // stream). Reading resets to the defaults with all instruments of the
    // pool first; a newer version throws WrongVersionException; a record
    // that the stream cannot deliver completely leaves this one unchanged and
    // the stream status not Ok.
    void serialize(CSerializer& ser, int pool);

    bool active = true;          // the voice's tones are kept
    int instrSet = 0;            // instrument mask over the pool
    int instrGroup = 0;          // voices with equal set and group are recognised together
    int minPitch = 21;
    int maxPitch = 108;
    double volThreshF = -1.0;    // negative: the transcription's factor
    bool chords = false;
    int chordsMaxTones = 3;
    int chordsMaxInterval = 9;
    bool chordsOnlyLongDur = true;
    int chordsOnlyDurMin = 8;
    bool oct = false;            // transpose by octNums octaves
    int octNums = 0;
    bool character = false;      // a group of its own, range cut by charactPerc
    int charactPerc = 0;
    bool accLowerVoice = false;  // lower accompaniment of its staff's melody voice

private:
    void serializeFields(CSerializer& ser, int pool);
};

inline unsigned int qHash(const EnsRecogValues& values, unsigned int seed = 0)
{
    return values.hash() ^ seed;
}
