#pragma once

#include "export/VoiceAccForMelParams.h"
#include "music/CQuantSettings.h"
#include "neural/EnsRecogValues.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <QVector>

class CSerializer;

// The recognition settings of a singing voice.
struct VoiceSingingRecog
{
    bool operator==(const VoiceSingingRecog& other) const
    {
        return volThreshF == other.volThreshF && details == other.details && oct == other.oct &&
               octNums == other.octNums;
    }
    bool operator!=(const VoiceSingingRecog& other) const { return !(*this == other); }

    double volThreshF = -1.0;
    int details = -1;
    bool oct = false;
    int octNums = 0;
};

// The per-voice record of the voice table: whether the voice is recognised,
// its pitch range, its kind and the settings of each kind. A plain value.
//
// Invariant: the active flag and pitch range of ensRecog equal the record's
// own after every change of them through this class (syncEnsRecog).
class VoiceValues
{
    Q_DECLARE_TR_FUNCTIONS(VoiceValues)
public:
    // The voice kinds (type).
    enum Type { Ensemble = 0, Singing = 1, Acc = 2, AccForMel = 3 };

    // The defaults; instrSet of ensRecog 0.
    VoiceValues();
    // The defaults with all instruments of the pool.
    explicit VoiceValues(int pool);

    // Every field except userData equal; doubles by value.
    bool operator==(const VoiceValues& other) const;
    bool operator!=(const VoiceValues& other) const { return !(*this == other); }

    // Copies active, minPitch and maxPitch into ensRecog.
    void syncEnsRecog();

    // "ensemble", "singing", "acc", "accForMel"; empty for other values.
    static QString typeName(int type);
    // The type of a name (exact), -1 when none.
    static int typeFromName(const QString& name);
    // The translated text of a type; empty for other values.
    static QString typeText(int type);
    // The order of choice lists: {0, 2, 3, 1}.
    static QVector<int> typeOrder();

    // One object; "active" only with withActive.
    QJsonValue toJson(int pool, bool withActive) const;
    // Resets to VoiceValues(pool), then takes every key present. A value that
    // is no object reads as an empty object; the record never fails to read.
    void fromJson(const QJsonValue& value, int pool);

    // Version 4; reading resets to VoiceValues(pool) first. A newer version
    // (of the record or a nested one) throws WrongVersionException; a record
    // that the stream cannot deliver completely leaves this one unchanged and
    // the stream status not Ok.
    void serialize(CSerializer& ser, int pool);

    bool active = true;
    int minPitch = 21;
    int maxPitch = 108;
    int type = Ensemble;
    EnsRecogValues ensRecog;
    CQuantSettings ensQuant = CQuantSettings(CQuantSettings::undefined);
    VoiceSingingRecog singingRecog;
    CQuantSettings singingQuant = CQuantSettings(CQuantSettings::undefined);
    QString acc;                    // accompaniment pattern (VoiceAccParams)
    VoiceAccForMelParams accForMel; // accompaniment for the melody of the staff
    QVariant userData;              // the settings panel's state (VoiceValuesUserData); opaque here

private:
    void serializeFields(CSerializer& ser, int pool);
};
