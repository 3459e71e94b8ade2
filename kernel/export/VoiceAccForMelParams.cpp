/*
 * Moves the settings between memory, a versioned binary stream and a JSON object, and hashes them;
 * both readers start from the defaults, so a value left out of the JSON does not keep its earlier
 * setting.
 */
#include "export/VoiceAccForMelParams.h"

#include "serializer/CSerializer.h"
#include "tools/Tools.h"

#include <QJsonObject>

unsigned int VoiceAccForMelParams::hash() const
{
    // XOR ignores order, so swapping maxTones and maxInterval gives the same hash, while equal
    // settings hash alike. The defaults give 3 ^ 9 ^ 1 ^ 8 = 3.
    return static_cast<unsigned int>(maxTones ^ maxInterval ^ int(onlyLongDur) ^ onlyDurMin);
}

void VoiceAccForMelParams::serialize(CSerializer& ser)
{
    int version = 1;
    ser.serVersion(version);
    // The reset waits for the version check, so a version that throws leaves the object untouched.
    if (!ser.isStoring())
        *this = VoiceAccForMelParams();
    ser.serInt32(maxTones);
    ser.serInt32(maxInterval);
    ser.serBool(onlyLongDur);
    ser.serInt32(onlyDurMin);
}

void VoiceAccForMelParams::readJson(const QJsonValue& value)
{
    *this = VoiceAccForMelParams();
    const QJsonObject object = value.toObject();
    readJsonInt(object, QStringLiteral("maxTones"), maxTones);
    readJsonInt(object, QStringLiteral("maxInterval"), maxInterval);
    readJsonBool(object, QStringLiteral("onlyLongDur"), onlyLongDur);
    readJsonInt(object, QStringLiteral("onlyDurMin"), onlyDurMin);
}

QJsonValue VoiceAccForMelParams::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("maxTones"), maxTones);
    object.insert(QStringLiteral("maxInterval"), maxInterval);
    object.insert(QStringLiteral("onlyLongDur"), onlyLongDur);
    object.insert(QStringLiteral("onlyDurMin"), onlyDurMin);
    return object;
}
