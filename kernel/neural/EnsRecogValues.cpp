/*
 * Keeps one voice's recognition settings comparable, hashable and storable in two forms, JSON and
 * a versioned binary stream. Both readers start from the defaults with the pool's full instrument
 * mask, so whatever a source lacks keeps a usable value. The instrument mask has meaning only
 * together with its pool, which is why the reading and writing methods take the pool as an
 * argument. A new field has to be added to the comparison, the hash, both JSON methods and, under
 * a higher version number, the end of the binary record.
 */
#include "neural/EnsRecogValues.h"

#include "recog/RecogInstrPool.h"
#include "serializer/SerializeWhole.h"
#include "tools/Tools.h"

#include <QHash>
#include <QJsonObject>

void EnsRecogValues::setAllInstruments(int pool)
{
    instrSet = allInstrMask(pool);
}

bool EnsRecogValues::operator==(const EnsRecogValues& other) const
{
    return active == other.active && instrSet == other.instrSet && instrGroup == other.instrGroup &&
           minPitch == other.minPitch && maxPitch == other.maxPitch && volThreshF == other.volThreshF &&
           chords == other.chords && chordsMaxTones == other.chordsMaxTones &&
           chordsMaxInterval == other.chordsMaxInterval && chordsOnlyLongDur == other.chordsOnlyLongDur &&
           chordsOnlyDurMin == other.chordsOnlyDurMin && oct == other.oct && octNums == other.octNums &&
           character == other.character && charactPerc == other.charactPerc &&
           accLowerVoice == other.accLowerVoice;
}

// Equal settings give equal hashes, but the reverse does not hold, since XOR ignores which field a
// number came from. A pitch range of 21 to 108 contributes 21 ^ 108 = 121, and so would the
// swapped pair. Containers therefore still depend on operator== to tell entries apart.
unsigned int EnsRecogValues::hash() const
{
    const int ints = int(active) ^ instrSet ^ instrGroup ^ minPitch ^ maxPitch ^ int(chords) ^ chordsMaxTones ^
                     chordsMaxInterval ^ int(chordsOnlyLongDur) ^ chordsOnlyDurMin ^ int(oct) ^ octNums ^
                     int(character) ^ charactPerc ^ int(accLowerVoice);
    return static_cast<unsigned int>(ints) ^ qHash(volThreshF, 0);
}

void EnsRecogValues::readJson(const QJsonValue& value, int pool)
{
    *this = EnsRecogValues();
    setAllInstruments(pool);
    const QJsonObject object = value.toObject();
    readJsonBool(object, QStringLiteral("active"), active);
    // The marker separates a missing key from a present but empty text. With the key missing, the
    // full mask set above stays; an empty text is still converted by instrMaskFromString.
    const QString notExists = QStringLiteral("NOT_EXISTS");
    QString setText = notExists;
    readJsonString(object, QStringLiteral("instrSet"), setText);
    if (setText != notExists)
        instrSet = instrMaskFromString(pool, setText);
    readJsonInt(object, QStringLiteral("instrGroup"), instrGroup);
    readJsonInt(object, QStringLiteral("minPitch"), minPitch);
    readJsonInt(object, QStringLiteral("maxPitch"), maxPitch);
    readJsonDouble(object, QStringLiteral("volThreshF"), volThreshF);
    readJsonBool(object, QStringLiteral("chords"), chords);
    readJsonInt(object, QStringLiteral("chordsMaxTones"), chordsMaxTones);
    readJsonInt(object, QStringLiteral("chordsMaxInterval"), chordsMaxInterval);
    readJsonBool(object, QStringLiteral("chordsOnlyLongDur"), chordsOnlyLongDur);
    readJsonInt(object, QStringLiteral("chordsOnlyDurMin"), chordsOnlyDurMin);
    readJsonBool(object, QStringLiteral("oct"), oct);
    readJsonInt(object, QStringLiteral("octNums"), octNums);
    readJsonBool(object, QStringLiteral("character"), character);
    readJsonInt(object, QStringLiteral("charactPerc"), charactPerc);
    readJsonBool(object, QStringLiteral("accLowerVoice"), accLowerVoice);
}

QJsonValue EnsRecogValues::toJson(int pool, bool withActive, bool withPitchRange) const
{
    QJsonObject object;
    // A reader of an object without this key gets the default, true, so an inactive voice written
    // this way comes back active.
    if (withActive)
        object.insert(QStringLiteral("active"), active);
    object.insert(QStringLiteral("instrSet"), instrMaskToString(pool, instrSet));
    object.insert(QStringLiteral("instrGroup"), instrGroup);
    // Without these two keys readJson falls back to the range 21 to 108, so a caller that leaves
    // them out must keep the range elsewhere.
    if (withPitchRange) {
        object.insert(QStringLiteral("minPitch"), minPitch);
        object.insert(QStringLiteral("maxPitch"), maxPitch);
    }
    object.insert(QStringLiteral("volThreshF"), volThreshF);
    object.insert(QStringLiteral("chords"), chords);
    object.insert(QStringLiteral("chordsMaxTones"), chordsMaxTones);
    object.insert(QStringLiteral("chordsMaxInterval"), chordsMaxInterval);
    object.insert(QStringLiteral("chordsOnlyLongDur"), chordsOnlyLongDur);
    object.insert(QStringLiteral("chordsOnlyDurMin"), chordsOnlyDurMin);
    object.insert(QStringLiteral("oct"), oct);
    object.insert(QStringLiteral("octNums"), octNums);
    object.insert(QStringLiteral("character"), character);
    object.insert(QStringLiteral("charactPerc"), charactPerc);
    object.insert(QStringLiteral("accLowerVoice"), accLowerVoice);
    return object;
}

void EnsRecogValues::serialize(CSerializer& ser, int pool)
{
    // The starting record for reading: fields that an older stream version does not contain keep
    // the values set here.
    EnsRecogValues fresh;
    fresh.setAllInstruments(pool);
    // The field routine works on the record handed to it, not on this one, so an incomplete read
    // can be dropped without touching the current settings. The pool is captured because the
    // callback receives just the record and the serializer.
    serializeWhole(ser, *this, fresh, [pool](EnsRecogValues& r, CSerializer& s) { r.serializeFields(s, pool); });
}

void EnsRecogValues::serializeFields(CSerializer& ser, int pool)
{
    // When writing, 5 goes into the stream; when reading, the stored number replaces it and steers
    // the branches below. The order of the calls is the file format and must not change.
    int version = 5;
    ser.serVersion(version);
    ser.serBool(active);
    if (version != 1) {
        ser.serInstrMask(pool, instrSet);
        ser.serInt32(instrGroup);
    } else {
        // Version 1 holds a single integer in this place. It is consumed to keep the stream
        // position right, and the mask and group stay at their starting values.
        int dropped = 0;
        ser.serInt32(dropped);
    }
    ser.serInt32(minPitch);
    ser.serInt32(maxPitch);
    ser.serDouble(volThreshF);
    ser.serBool(chords);
    ser.serInt32(chordsMaxTones);
    ser.serInt32(chordsMaxInterval);
    ser.serBool(chordsOnlyLongDur);
    ser.serInt32(chordsOnlyDurMin);
    // Fields of version 4 precede those of version 3. A version 3 record thus goes from
    // chordsOnlyDurMin straight to character, while a version 4 record has oct and octNums in
    // between.
    if (version >= 4) {
        ser.serBool(oct);
        ser.serInt32(octNums);
    }
    if (version >= 3) {
        ser.serBool(character);
        ser.serInt32(charactPerc);
    }
    if (version >= 5)
        ser.serBool(accLowerVoice);
}
