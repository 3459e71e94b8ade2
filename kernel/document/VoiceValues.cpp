/*
 * Holds the settings of one voice and converts them to and from JSON and the binary stream. Both
 * readers start from the defaults of the given pool, and both forms store the voice kind by name
 * instead of number. The active flag and pitch range exist twice, in the record and in ensRecog:
 * reading JSON copies them from the record into ensRecog, while old stream records fill them the
 * other way. The accompaniment pattern is a bare string here and is wrapped in VoiceAccParams
 * whenever it is read or written.
 */
#include "document/VoiceValues.h"

#include "document/VoiceValuesUserData.h"
#include "export/VoiceAccParams.h"
#include "serializer/SerializeWhole.h"
#include "tools/Tools.h"

#include <QJsonObject>

VoiceValues::VoiceValues()
    : acc(VoiceAccParams::defaultPattern())
{
}

VoiceValues::VoiceValues(int pool)
    : VoiceValues()
{
    ensRecog.setAllInstruments(pool);
}

bool VoiceValues::operator==(const VoiceValues& other) const
{
    // userData is left out, so two voices that differ only in the state of their settings panel
    // count as equal.
    return active == other.active && minPitch == other.minPitch && maxPitch == other.maxPitch &&
           type == other.type && ensRecog == other.ensRecog && ensQuant == other.ensQuant &&
           singingRecog == other.singingRecog && singingQuant == other.singingQuant && acc == other.acc &&
           accForMel == other.accForMel;
}

void VoiceValues::syncEnsRecog()
{
    ensRecog.active = active;
    ensRecog.minPitch = minPitch;
    ensRecog.maxPitch = maxPitch;
}

namespace {
// Indexed by the values of Type, so the order must follow the enum. The names are also what is
// stored, so changing one would keep existing data from being recognised.
const char* const voiceValuesTypeNames[] = { "ensemble", "singing", "acc", "accForMel" };
} // namespace

QString VoiceValues::typeName(int type)
{
    if (type < 0 || type > 3)
        return QString();
    return QLatin1String(voiceValuesTypeNames[type]);
}

int VoiceValues::typeFromName(const QString& name)
{
    // Compares exactly, including case. The result -1 lets a caller tell an unknown name from
    // Ensemble, which is 0.
    for (int type = 0; type < 4; ++type) {
        if (name == QLatin1String(voiceValuesTypeNames[type]))
            return type;
    }
    return -1;
}

QString VoiceValues::typeText(int type)
{
    switch (type) {
    case Ensemble:
        return tr("Ensemblestimme");
    case Singing:
        return tr("Gesangsstimme (veraltet)");
    case Acc:
        return tr("Begleitstimme");
    case AccForMel:
        return tr("Begleitstimme (für Melodie)");
    default:
        return QString();
    }
}

QVector<int> VoiceValues::typeOrder()
{
    // Singing comes last, in line with its text, which marks it as obsolete.
    return { Ensemble, Acc, AccForMel, Singing };
}

QJsonValue VoiceValues::toJson(int pool, bool withActive) const
{
    QJsonObject object;
    // When the key is left out, fromJson falls back to the default, which is active.
    if (withActive)
        object.insert(QStringLiteral("active"), active);
    object.insert(QStringLiteral("minPitch"), minPitch);
    object.insert(QStringLiteral("maxPitch"), maxPitch);
    object.insert(QStringLiteral("type"), typeName(type));
    object.insert(QStringLiteral("ensRecog"), ensRecog.toJson(pool, false, false));
    object.insert(QStringLiteral("ensQuant"), ensQuant.toJson());
    QJsonObject singing;
    singing.insert(QStringLiteral("volThreshF"), singingRecog.volThreshF);
    singing.insert(QStringLiteral("details"), singingRecog.details);
    singing.insert(QStringLiteral("oct"), singingRecog.oct);
    singing.insert(QStringLiteral("octNums"), singingRecog.octNums);
    object.insert(QStringLiteral("singingRecog"), singing);
    object.insert(QStringLiteral("singingQuant"), singingQuant.toJson());
    object.insert(QStringLiteral("acc"), VoiceAccParams(acc).toJson());
    object.insert(QStringLiteral("accForMel"), accForMel.toJson());
    return object;
}

void VoiceValues::fromJson(const QJsonValue& value, int pool)
{
    *this = VoiceValues(pool);
    const QJsonObject object = value.toObject();
    readJsonBool(object, QStringLiteral("active"), active);
    readJsonInt(object, QStringLiteral("minPitch"), minPitch);
    readJsonInt(object, QStringLiteral("maxPitch"), maxPitch);
    // A placeholder that matches no kind: if the key is missing, typeFromName gives -1 and the
    // default Ensemble stays. An unknown name in the data ends the same way.
    QString name = QStringLiteral("NOT_EXISTS");
    readJsonString(object, QStringLiteral("type"), name);
    const int named = typeFromName(name);
    if (named >= 0)
        type = named;
    ensRecog.readJson(object.value(QStringLiteral("ensRecog")), pool);
    ensQuant.fromJson(object.value(QStringLiteral("ensQuant")).toObject());
    // Must follow ensRecog.readJson, so that the record's own flag and range win over whatever the
    // nested object held.
    syncEnsRecog();
    singingRecog = VoiceSingingRecog();
    const QJsonObject singing = object.value(QStringLiteral("singingRecog")).toObject();
    readJsonDouble(singing, QStringLiteral("volThreshF"), singingRecog.volThreshF);
    readJsonInt(singing, QStringLiteral("details"), singingRecog.details);
    readJsonBool(singing, QStringLiteral("oct"), singingRecog.oct);
    readJsonInt(singing, QStringLiteral("octNums"), singingRecog.octNums);
    singingQuant.fromJson(object.value(QStringLiteral("singingQuant")).toObject());
    VoiceAccParams accParams;
    accParams.readJson(object.value(QStringLiteral("acc")));
    acc = accParams.pattern;
    accForMel.readJson(object.value(QStringLiteral("accForMel")));
}

void VoiceValues::serialize(CSerializer& ser, int pool)
{
    // userData is stored as a QVariant, and Qt can stream a custom type in it only once its stream
    // operators are registered.
    VoiceValuesUserData::registerMetaType();
    serializeWhole(ser, *this, VoiceValues(pool),
                   [pool](VoiceValues& r, CSerializer& s) { r.serializeFields(s, pool); });
}

void VoiceValues::serializeFields(CSerializer& ser, int pool)
{
    // Storing writes 4; reading replaces it with the stored number, which then selects the
    // branches below. The order of the calls is the stream format, so both directions must run
    // through the same sequence.
    int version = 4;
    ser.serVersion(version);
    if (version >= 2) {
        ser.serBool(active);
        ser.serInt32(minPitch);
        ser.serInt32(maxPitch);
        QString name = typeName(type);
        ser.serString32(name);
        if (!ser.isStoring())
            type = typeFromName(name);
    }
    ensRecog.serialize(ser, pool);
    ensQuant.serialize(ser);
    // Such records carry the flag and range only inside ensRecog, so they are taken from there,
    // which also keeps the two copies equal.
    if (version < 2) {
        active = ensRecog.active;
        minPitch = ensRecog.minPitch;
        maxPitch = ensRecog.maxPitch;
    }
    if (version >= 3) {
        if (version >= 4) {
            // The singing settings have a version of their own. If it is below 2, no fields follow
            // and the defaults set here remain.
            int singingVersion = 2;
            ser.serVersion(singingVersion);
            if (!ser.isStoring())
                singingRecog = VoiceSingingRecog();
            if (singingVersion >= 2) {
                ser.serDouble(singingRecog.volThreshF);
                ser.serInt32(singingRecog.details);
                ser.serBool(singingRecog.oct);
                ser.serInt32(singingRecog.octNums);
            }
        } else {
            // Version 3 has an EnsRecogValues record in this place. It is read and discarded only
            // to bring the stream to the start of singingQuant.
            EnsRecogValues dropped;
            dropped.serialize(ser, 0);
        }
        singingQuant.serialize(ser);
    }
    if (version >= 2) {
        VoiceAccParams accParams(acc);
        accParams.serialize(ser);
        acc = accParams.pattern;
        accForMel.serialize(ser);
    }
    ser.serVariant(userData);
}
