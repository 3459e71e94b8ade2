#pragma once

#include <QJsonValue>
#include <QString>

class CSerializer;

// The accompaniment settings of one voice: the rhythm pattern in the pattern
// language of the accompaniment generator. The voice values keep the pattern
// as a plain string; this record gives it its JSON object and stored form.
class VoiceAccParams
{
public:
    VoiceAccParams() = default;
    explicit VoiceAccParams(const QString& pattern) : pattern(pattern) {}

    // "NUM=BASS,D=1/8,1,2,3,4,3,2".
    static QString defaultPattern();

    bool operator==(const VoiceAccParams& other) const { return pattern == other.pattern; }
    bool operator!=(const VoiceAccParams& other) const { return !(*this == other); }

    // int32 version 1, then the pattern (serString32). Reading resets the
    // pattern to the default first; a newer version throws
    // WrongVersionException.
    void serialize(CSerializer& ser);
    // Resets to the default, then takes the string under "pattern" when the
    // value is an object holding that key.
    void readJson(const QJsonValue& value);
    // {"pattern": pattern}.
    QJsonValue toJson() const;

    QString pattern = defaultPattern();
};

unsigned int qHash(const VoiceAccParams& params, unsigned int seed = 0);
