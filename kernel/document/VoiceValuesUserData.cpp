/*
 * Stores the state of a voice's settings panel and makes it usable inside a QVariant. The stream
 * operators wrap the QDataStream in a CSerializer and leave the format to serialize, which handles
 * both directions.
 */
#include "document/VoiceValuesUserData.h"

#include "serializer/CSerializer.h"

#include <QDataStream>
#include <QVariant>

void VoiceValuesUserData::serialize(CSerializer& ser)
{
    int version = 1;
    ser.serVersion(version);
    int expandedByte = expanded ? 1 : 0;
    ser.serInt8(expandedByte);
    if (!ser.isStoring())
        expanded = expandedByte != 0;
}

VoiceValuesUserData VoiceValuesUserData::fromVariant(const QVariant& value)
{
    if (value.canConvert<VoiceValuesUserData>())
        return value.value<VoiceValuesUserData>();
    return VoiceValuesUserData();
}

void VoiceValuesUserData::registerMetaType()
{
    // The initialiser of a function-local static runs once, so later calls cost next to nothing.
    static const bool registered = [] {
        qRegisterMetaType<VoiceValuesUserData>("VoiceValuesUserData");
        qRegisterMetaTypeStreamOperators<VoiceValuesUserData>("VoiceValuesUserData");
        return true;
    }();
    Q_UNUSED(registered);
}

QDataStream& operator<<(QDataStream& stream, const VoiceValuesUserData& data)
{
    CSerializer ser(stream, true, false);
    // serialize is not const because it also reads, so storing works on a copy.
    VoiceValuesUserData copy = data;
    copy.serialize(ser);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, VoiceValuesUserData& data)
{
    CSerializer ser(stream, false, false);
    // Read into a temporary first, so that data changes only after a complete read.
    VoiceValuesUserData read;
    try {
        read.serialize(ser);
    } catch (const WrongVersionException&) {
        ser.setReadCorrupt();
        return stream;
    }
    if (ser.isStreamOk())
        data = read;
    return stream;
}
