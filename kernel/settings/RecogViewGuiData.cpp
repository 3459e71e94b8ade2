/*
 * Carries a view's presentation record through one routine for both directions, which calls the
 * serializers of the nested settings in between. The stream operators wrap that routine, and the
 * registration makes them known to Qt, so a variant holding the record can be saved and loaded.
 * The order of the calls is the stored format: changing it needs a new version number and a branch
 * for the older ones.
 */
#include "settings/RecogViewGuiData.h"

#include "serializer/CSerializer.h"

#include <QByteArray>
#include <QDataStream>
#include <QVariant>

bool RecogViewGuiData::operator==(const RecogViewGuiData& o) const
{
    return valid == o.valid && wizardKnown == o.wizardKnown && wizardMode == o.wizardMode
        && displayMode == o.displayMode && lastAudioEditMode == o.lastAudioEditMode && zooms == o.zooms
        && intensities == o.intensities && viewSettings == o.viewSettings && soundSettings == o.soundSettings
        && selection == o.selection && toneEditSettings == o.toneEditSettings
        && mainRowStretch == o.mainRowStretch && scoreRowStretch == o.scoreRowStretch
        && scrollPositions == o.scrollPositions && introPlayed == o.introPlayed;
}

void RecogViewGuiData::serialize(CSerializer& ser)
{
    // Reading fills the local d, and the object is reset before the first read, so an early return
    // or an exception leaves it at the defaults rather than half filled.
    RecogViewGuiData d = ser.isStoring() ? *this : RecogViewGuiData();
    if (!ser.isStoring())
        *this = d;
    int version = 4;
    ser.serVersion(version);
    ser.serBool(d.valid);
    if (ser.isStoring()) {
        // Stored as true whatever the member holds.
        bool known = true;
        ser.serBool(known);
    } else {
        ser.serBool(d.wizardKnown);
    }
    // Version 1 has no byte for the mode: it is the inverse of the flag just read, so 0 there
    // means the assistant view was active.
    if (version >= 2)
        ser.serBool(d.wizardMode);
    else
        d.wizardMode = !d.wizardKnown;
    ser.serInt32(d.displayMode);
    ser.serInt32(d.lastAudioEditMode);
    // Once a count is refused the rest of the bytes means nothing: reading
    // stops there and the default record stays.
    const auto damaged = [&ser] { return !ser.isStoring() && !ser.isStreamOk(); };
    ser.serVector(d.zooms);
    ser.serVector(d.intensities);
    if (damaged())
        return;
    d.viewSettings.serialize(ser);
    if (damaged())
        return;
    d.soundSettings.serialize(ser);
    if (damaged())
        return;
    d.selection.serialize(ser);
    if (damaged())
        return;
    d.toneEditSettings.serialize(ser);
    // Older records hold a byte array here; it must be read and dropped, or the stretches below
    // would be taken from its bytes.
    if (version < 4) {
        QByteArray dropped;
        ser.serByteArray(dropped);
    }
    ser.serInt32(d.mainRowStretch);
    ser.serInt32(d.scoreRowStretch);
    ser.serVector(d.scrollPositions);
    // Records without this flag count as having played the introduction, unlike a new record.
    if (version >= 3)
        ser.serBool(d.introPlayed);
    else
        d.introPlayed = true;
    if (ser.isStoring() || !ser.isStreamOk())
        return;
    // The renumbering must come before the check below: a version 3 record with mode 3 becomes 2
    // and stays, while 4 becomes 3 and then 1.
    if (version < 4)
        d.displayMode = d.displayMode == 0 ? 1 : d.displayMode - 1;
    if (d.displayMode == 3 || d.displayMode == 4)
        d.displayMode = 1;
    *this = d;
}

RecogViewGuiData RecogViewGuiData::fromVariant(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<RecogViewGuiData>())
        return value.value<RecogViewGuiData>();
    return RecogViewGuiData();
}

void RecogViewGuiData::registerMetaType()
{
    // The initialiser of a local static runs once, even when several threads make the first call
    // together.
    static const bool registered = [] {
        qRegisterMetaType<RecogViewGuiData>("RecogViewGuiData");
        qRegisterMetaTypeStreamOperators<RecogViewGuiData>("RecogViewGuiData");
        return true;
    }();
    Q_UNUSED(registered);
}

QDataStream& operator<<(QDataStream& stream, const RecogViewGuiData& data)
{
    CSerializer ser(stream, true, false);
    // The copy is needed because serialize also reads and so is not const.
    RecogViewGuiData copy = data;
    copy.serialize(ser);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, RecogViewGuiData& data)
{
    CSerializer ser(stream, false, false);
    try {
        data.serialize(ser);
    } catch (const WrongVersionException&) {
        data = RecogViewGuiData();
        stream.setStatus(QDataStream::ReadCorruptData);
    }
    return stream;
}
