#pragma once

#include <QMetaType>

class CSerializer;
class QDataStream;
class QVariant;

// The state of a voice's settings panel, kept in the user data of the
// voice's VoiceValues and so stored with the project. A Qt meta type named
// "VoiceValuesUserData" with stream operators.
struct VoiceValuesUserData
{
    bool expanded = false; // the voice's panel is expanded

    bool operator==(const VoiceValuesUserData& other) const { return expanded == other.expanded; }
    bool operator!=(const VoiceValuesUserData& other) const { return !(*this == other); }

    // int32 version 1, then expanded as one signed byte (nonzero is true).
    // A newer version throws WrongVersionException.
    void serialize(CSerializer& ser);

    // The record held by a user-data variant: converted where Qt can convert
    // the value, else the default record.
    static VoiceValuesUserData fromVariant(const QVariant& value);

    // Registers the meta type and its stream operators (once; further calls
    // do nothing). Needed before a stored variant of this type is read.
    static void registerMetaType();
};

Q_DECLARE_METATYPE(VoiceValuesUserData)

// Stream form as in serialize. A newer stored version marks the stream
// damaged (ReadCorruptData) and leaves the record unchanged, since the
// variant reader of Qt cannot pass an exception on.
QDataStream& operator<<(QDataStream& stream, const VoiceValuesUserData& data);
QDataStream& operator>>(QDataStream& stream, VoiceValuesUserData& data);
