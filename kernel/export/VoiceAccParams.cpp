/*
 * Stores the pattern string in a versioned binary stream or under one JSON key, with the default
 * pattern put in place before either kind of read.
 */
#include "export/VoiceAccParams.h"

#include "serializer/CSerializer.h"
#include "tools/Tools.h"

#include <QHash>
#include <QJsonObject>

QString VoiceAccParams::defaultPattern()
{
    return QStringLiteral("NUM=BASS,D=1/8,1,2,3,4,3,2");
}

void VoiceAccParams::serialize(CSerializer& ser)
{
    int version = 1;
    ser.serVersion(version);
    if (!ser.isStoring())
        pattern = defaultPattern();
    ser.serString32(pattern);
}

void VoiceAccParams::readJson(const QJsonValue& value)
{
    // Setting the default first covers a value that is no object, since toObject() then yields an
    // empty object without the key.
    pattern = defaultPattern();
    readJsonString(value.toObject(), QStringLiteral("pattern"), pattern);
}

QJsonValue VoiceAccParams::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("pattern"), pattern);
    return object;
}

unsigned int qHash(const VoiceAccParams& params, unsigned int seed)
{
    // Hashes the one field that operator== compares, so equal records share a hash.
    return qHash(params.pattern, seed);
}
